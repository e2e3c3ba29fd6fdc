#include "engine/setup/copies.h"

#include <algorithm>
#include <cmath>
#include <numeric>

std::vector<int> FirstCopies(const std::vector<Point>& points) {
    std::vector<int> byRow(points.size());
    std::iota(byRow.begin(), byRow.end(), 0);
    // Rows compared as their coordinates' values; a stable sort keeps the
    // copies of one row in index order, so the first of each run is its
    // smallest index.
    std::stable_sort(byRow.begin(), byRow.end(),
                     [&](int a, int b) { return points[a].coordinates < points[b].coordinates; });
    std::vector<int> first(points.size());
    for (std::size_t i = 0; i < byRow.size(); ++i) {
        const int p = byRow[i];
        const bool copy = i > 0 && points[byRow[i - 1]].coordinates == points[p].coordinates;
        first[static_cast<std::size_t>(p)] = copy ? first[static_cast<std::size_t>(byRow[i - 1])] : p;
    }
    return first;
}

bool HasRepeatedRows(const std::vector<Point>& points) {
    for (const Point& p : points)
        for (float x : p.coordinates)
            if (!std::isfinite(x)) return false;
    const std::vector<int> first = FirstCopies(points);
    for (std::size_t i = 0; i < first.size(); ++i)
        if (first[i] != static_cast<int>(i)) return true;
    return false;
}
