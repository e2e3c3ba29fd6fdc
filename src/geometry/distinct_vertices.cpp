#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <numeric>
#include "quorvel/region_measures.h"

namespace quorvel {

namespace {

// Two entries of one corner, computed from two facets, differ only by the
// rounding of their float sums: a few units in the last place of the
// largest coordinate. Entries farther apart are different corners.
constexpr double kSameCornerUlps = 64.0;

double LargestMagnitude(const std::vector<float>& values) {
    double largest = 0.0;
    for (const float x : values) largest = std::max(largest, std::fabs(static_cast<double>(x)));
    return largest;
}

}  // namespace

DistinctVertexTable DistinctVertices(const Region& region) {
    DistinctVertexTable table;
    if (!region.Computed() || region.dimension < 1) return table;
    table.dimension = region.dimension;
    const auto d = static_cast<std::size_t>(region.dimension);
    const std::size_t entries = region.VertexCount();
    constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
    table.entryIndex.assign(entries, kUnset);
    if (entries == 0) return table;

    const double radius = kSameCornerUlps * FLT_EPSILON * LargestMagnitude(region.vertices);
    std::vector<std::size_t> facetOf(entries, 0);
    for (std::size_t f = 0; f + 1 < region.vertexStarts.size(); ++f) {
        for (std::size_t e = region.vertexStarts[f]; e < region.vertexStarts[f + 1] && e < entries; ++e) facetOf[e] = f;
    }
    const float* v = region.vertices.data();
    std::vector<std::size_t> order(entries);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return v[a * d] < v[b * d] || (v[a * d] == v[b * d] && a < b);
    });

    // Sweep along the first coordinate. Each distinct vertex keeps the
    // coordinates of its first entry, so merging never chains; the distinct
    // vertices are made in ascending first coordinate, so those that can
    // match an entry are the last ones. The corners of one facet are
    // distinct, so an entry never joins a vertex its facet already has.
    // Whether an entry of the facet owning entries [first, last) already has vertex k.
    auto facetHas = [&](std::size_t first, std::size_t last, std::size_t k) {
        for (std::size_t i = first; i < last; ++i) {
            if (table.entryIndex[i] == k) return true;
        }
        return false;
    };
    for (const std::size_t e : order) {
        const float* p = v + e * d;
        const std::size_t facet = facetOf[e];
        std::size_t best = table.Count();
        double bestDistance = 0.0;
        for (std::size_t k = table.Count(); k-- > 0;) {
            const float* q = table.coordinates.data() + k * d;
            if (static_cast<double>(p[0]) - static_cast<double>(q[0]) > radius) break;
            double distance = 0.0;
            for (std::size_t j = 0; j < d; ++j) {
                distance = std::max(distance, std::fabs(static_cast<double>(p[j]) - static_cast<double>(q[j])));
            }
            if (distance > radius || (best != table.Count() && distance >= bestDistance)) continue;
            if (facetHas(region.vertexStarts[facet], region.vertexStarts[facet + 1], k)) continue;
            best = k;
            bestDistance = distance;
        }
        if (best == table.Count()) table.coordinates.insert(table.coordinates.end(), p, p + d);
        table.entryIndex[e] = best;
    }
    return table;
}

}  // namespace quorvel
