/*
 * Files every facet vertex of a region under its grid cell, so that a lookup compares only the
 * vertices in the cells around a point. The entries are positions in the region's facet lists, and
 * the region is held by reference: it must outlive the index and keep its facets unchanged. Both
 * queries read the coordinates back through those positions.
 */
#include "support/vertex_index.h"

#include <algorithm>
#include <cmath>

namespace qtest {

namespace {

bool Within(const Coordinates& a, const Coordinates& b, double radius) {
    // Negated so that a NaN difference counts as not within.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!(std::fabs(a[i] - b[i]) <= radius)) return false;
    return true;
}

}  // namespace

VertexIndex::VertexIndex(const Region& region, double radius)
    : region_(region), radius_(radius), cellSize_(2.0 * radius) {
    for (std::size_t f = 0; f < region.facets.size(); ++f)
        for (std::size_t k = 0; k < region.facets[f].vertices.size(); ++k)
            cells_[Cell(region.facets[f].vertices[k])].push_back({f, k});
}

std::vector<long long> VertexIndex::Cell(const Coordinates& x) const {
    std::vector<long long> key;
    key.reserve(x.size());
    // The radius must be positive, since the cell size divides here. With radius 0.5, -0.3 goes to
    // cell -1 and 0.3 to cell 0.
    for (double c : x) key.push_back(static_cast<long long>(std::floor(c / cellSize_)));
    return key;
}

std::vector<std::size_t> VertexIndex::FacetsNear(const Coordinates& x) const {
    // A vertex within the radius lies in the cell of x or in a neighbouring
    // one, since the cells are twice the radius wide.
    std::vector<std::size_t> facets;
    const std::vector<long long> centre = Cell(x);
    std::vector<long long> key = centre;
    const std::size_t d = centre.size();
    std::vector<int> offset(d, -1);
    for (;;) {
        for (std::size_t i = 0; i < d; ++i) key[i] = centre[i] + offset[i];
        const auto found = cells_.find(key);
        if (found != cells_.end())
            for (const Entry& e : found->second)
                if (Within(region_.facets[e.facet].vertices[e.vertex], x, radius_)) facets.push_back(e.facet);
        // Counts through the 3^d offsets like an odometer: in the plane (1, -1) is followed by
        // (-1, 0), and (1, 1) ends the loop.
        std::size_t i = 0;
        while (i < d && offset[i] == 1) offset[i++] = -1;
        if (i == d) break;
        ++offset[i];
    }
    // A facet with several vertices near x was added once for each.
    std::sort(facets.begin(), facets.end());
    facets.erase(std::unique(facets.begin(), facets.end()), facets.end());
    return facets;
}

std::vector<Coordinates> VertexIndex::DistinctVertices() const {
    std::vector<Coordinates> distinct;
    for (const auto& cell : cells_) {
        std::vector<const Coordinates*> kept;
        for (const Entry& e : cell.second) {
            const Coordinates& v = region_.facets[e.facet].vertices[e.vertex];
            bool seen = false;
            // Compared with kept vertices only: at radius 1, the values 0, 0.8, 1.6 in that order
            // leave 0 and 1.6.
            for (const Coordinates* k : kept) seen = seen || Within(*k, v, radius_);
            if (!seen) kept.push_back(&v);
        }
        for (const Coordinates* k : kept) distinct.push_back(*k);
    }
    return distinct;
}

}  // namespace qtest
