/*
 * Sorts a list of facet indices by identity, then rebuilds the region's parallel arrays in that
 * order. Sorting indices rather than the arrays keeps each facet's normal, constant, flag and
 * vertices together. The region is changed only by the moves at the end, once every new array is
 * complete.
 */
#include "driver/facet_order.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace quorvel::detail {

void SortRegionFacets(Region& region, const std::vector<FaceIdentity>& identities) {
    const std::size_t count = region.FacetCount();
    if (identities.size() != count || count < 2) return;
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const FaceIdentity& x = identities[a];
        const FaceIdentity& y = identities[b];
        // The high part decides and low only breaks ties: (1, 9) comes before (2, 0).
        return x.high != y.high ? x.high < y.high : x.low < y.low;
    });
    const auto d = static_cast<std::size_t>(region.dimension);
    // Vertices are reordered only when there is one offset per facet plus the closing one;
    // otherwise both vertex arrays stay untouched.
    const bool withVertices = region.vertexStarts.size() == count + 1;
    std::vector<float> normals;
    std::vector<float> constants;
    std::vector<unsigned char> polygonal;
    std::vector<std::size_t> vertexStarts;
    std::vector<float> vertices;
    normals.reserve(region.normals.size());
    constants.reserve(count);
    polygonal.reserve(count);
    vertices.reserve(region.vertices.size());
    if (withVertices) {
        vertexStarts.reserve(count + 1);
        vertexStarts.push_back(0);
    }
    for (const std::size_t i : order) {
        normals.insert(normals.end(), region.normals.begin() + static_cast<std::ptrdiff_t>(i * d),
                       region.normals.begin() + static_cast<std::ptrdiff_t>((i + 1) * d));
        constants.push_back(region.constants[i]);
        if (i < region.polygonal.size()) polygonal.push_back(region.polygonal[i]);
        if (!withVertices) continue;
        // Offsets count vertices, not floats: with d = 3, offsets 4 and 7 copy floats 12 to 20.
        vertices.insert(vertices.end(), region.vertices.begin() + static_cast<std::ptrdiff_t>(region.vertexStarts[i] * d),
                        region.vertices.begin() + static_cast<std::ptrdiff_t>(region.vertexStarts[i + 1] * d));
        // Rebuilt as a running total, since facets differ in size: swapping facets of 3 and 4
        // vertices turns 0, 3, 7 into 0, 4, 7.
        vertexStarts.push_back(vertices.size() / d);
    }
    region.normals = std::move(normals);
    region.constants = std::move(constants);
    region.polygonal = std::move(polygonal);
    if (withVertices) {
        region.vertexStarts = std::move(vertexStarts);
        region.vertices = std::move(vertices);
    }
}

}  // namespace quorvel::detail
