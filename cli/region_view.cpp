/*
 * Converts a region into the shape the viewer page draws, by feeding a ViewRegionBuilder either
 * one point or a series of facets. One function starts from the library's region, the other from a
 * finished polygon.
 */
#include "region_view.h"

namespace quorvel_cli {

ViewRegion ViewOfRegion(const quorvel::Region& region, const std::string& label, const std::string& detail) {
    ViewRegionBuilder builder(region.dimension);
    if (region.outcome == QUORVEL_SINGLE_POINT || region.FacetCount() == 0) {
        // With no mean available nothing is added, and the view stays empty.
        if (!region.mean.empty()) builder.AddSinglePoint(region.mean.data());
    }
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        const quorvel::FacetView facet = region.FacetAt(i);
        builder.AddFacet(facet.vertices, facet.vertexCount);
    }
    return builder.Take(label, detail);
}

ViewRegion ViewOfPolygon(const std::vector<std::array<double, 2>>& corners, const std::string& label,
                         const std::string& detail) {
    ViewRegionBuilder builder(2);
    std::vector<float> flat;
    for (const auto& corner : corners) {
        flat.push_back(static_cast<float>(corner[0]));
        flat.push_back(static_cast<float>(corner[1]));
    }
    if (corners.size() == 1) {
        builder.AddSinglePoint(flat.data());
    } else if (!corners.empty()) {
        // The whole polygon goes in as one facet, so its corners must already be in order around
        // it.
        builder.AddFacet(flat.data(), corners.size());
    }
    return builder.Take(label, detail);
}

}  // namespace quorvel_cli
