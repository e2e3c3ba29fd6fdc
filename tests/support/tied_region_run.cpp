#include "support/tied_region_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/setup/process_ag.h"
#include "support/engine_region.h"

namespace qtest {

TiedRun ComputeTiedRegionInMemory(const DataSet& data) {
    const int n = static_cast<int>(data.points.size());
    std::vector<float> weights;
    // Only "general" passes its weights on; for other notions the engine receives an empty list.
    if (data.notion == "general") weights = data.weights;
    ProcessAg engine(data.notion, data.alpha, data.dimension, n, ToLibraryPoints(data.points), weights,
                     /*useGlobals=*/false);
    engine.compactFacets = true;
    // The clock starts after the engine is built and stops before the facets are copied, so the
    // seconds cover the computation only.
    const auto started = std::chrono::steady_clock::now();
    const int outcome = engine.ComputeTiedRegion();
    TiedRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.region.dimension = data.dimension;
    run.region.outcome = outcome;
    for (const Facet& facet : engine.ReleaseFacets()) {
        RegionFacet copy;
        copy.normal.assign(facet.normal.coordinates.begin(), facet.normal.coordinates.end());
        copy.constant = facet.absoluteMember;
        for (const ExtremePoint& v : facet.vertices)
            copy.vertices.emplace_back(v.coordinates.begin(), v.coordinates.end());
        run.region.facets.push_back(std::move(copy));
    }
    return run;
}

// The order of the projections changes only at directions orthogonal to a difference of two
// points. Between neighbouring critical angles SupportPoint therefore stays the same, and one
// sample in the middle yields the corner. Points need two coordinates; if they all coincide there
// are no angles and the result is empty.
std::vector<Coordinates> PlaneRegionCorners(const PointList& points, const std::vector<double>& weights) {
    const double pi = std::acos(-1.0);
    std::vector<double> angles;
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const double dx = static_cast<double>(points[j][0]) - points[i][0];
            const double dy = static_cast<double>(points[j][1]) - points[i][1];
            // Coinciding points tie in every direction and give no critical angle. A difference of
            // (1, 0) gives pi/2 and -pi/2, the latter stored as 3 pi/2.
            if (dx == 0.0 && dy == 0.0) continue;
            // The two directions orthogonal to the difference.
            for (double a : {std::atan2(dx, -dy), std::atan2(-dx, dy)}) angles.push_back(a < 0 ? a + 2 * pi : a);
        }
    }
    std::sort(angles.begin(), angles.end());
    std::vector<double> distinct;
    for (double a : angles)
        if (distinct.empty() || a - distinct.back() > 1e-12) distinct.push_back(a);
    // Angles just above 0 and just below 2 pi are the same direction, which the comparison of
    // sorted neighbours cannot notice.
    if (distinct.size() > 1 && distinct.front() + 2 * pi - distinct.back() <= 1e-12) distinct.pop_back();
    std::vector<Coordinates> corners;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        // The last sector wraps round to the first angle. For points (0, 0) and (1, 0) with
        // weights 0.25 and 0.75, the middles pi and 2 pi give corners at x = 0.25 and x = 0.75.
        const double next = i + 1 < distinct.size() ? distinct[i + 1] : distinct.front() + 2 * pi;
        const double middle = 0.5 * (distinct[i] + next);
        const Coordinates x = SupportPoint(points, weights, {std::cos(middle), std::sin(middle)});
        const double quantum = 1e-9 * std::max(1.0, MaxAbsCoordinate(points));
        auto same = [&](const Coordinates& a, const Coordinates& b) {
            return std::fabs(a[0] - b[0]) <= quantum && std::fabs(a[1] - b[1]) <= quantum;
        };
        // Swapping two points of equal weight moves nothing, so neighbouring sectors can share a
        // corner; the next line does the same for the last and the first.
        if (corners.empty() || !same(corners.back(), x)) corners.push_back(x);
        if (corners.size() > 1 && same(corners.front(), corners.back())) corners.pop_back();
    }
    return corners;
}

bool ReadCsvColumns(const std::string& path, const std::vector<int>& columns, PointList* points) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    // The first line is taken as a header and dropped; a file without one gives false.
    if (!std::getline(in, line)) return false;
    points->clear();
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // All cells are converted, so one that does not start with a number makes std::stof throw
        // even if its column was not asked for.
        std::vector<float> row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) row.push_back(std::stof(cell));
        std::vector<float> chosen;
        // Columns count from 0 and keep the order of the request; at() throws when a row is too
        // short.
        for (int c : columns) chosen.push_back(row.at(static_cast<std::size_t>(c)));
        points->push_back(std::move(chosen));
    }
    return true;
}

DataSet RealTable(const std::string& file, const std::vector<int>& columns, const std::string& notion, float alpha) {
    DataSet data;
    data.notion = notion;
    data.alpha = alpha;
    data.dimension = static_cast<int>(columns.size());
    EXPECT_TRUE(ReadCsvColumns(std::string(QUORVEL_SOURCE_DIR) + "/tests/data/real/" + file, columns, &data.points))
        << file;
    return data;
}

}  // namespace qtest
