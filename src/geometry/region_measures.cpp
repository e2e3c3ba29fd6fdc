#include <cstddef>
#include <optional>
#include "geometry/corner_incidence.h"
#include "geometry/distinct_vertices.h"
#include "geometry/facet_measure.h"
#include "geometry/pulling_triangulation.h"
#include "quorvel/region_measures.h"

namespace quorvel {

namespace {

// The region is the union of the cones from its mean over its facets: the
// cone over facet f has height h = -(normal . mean + constant), volume
// h * area / d and its centroid d / (d + 1) of the way from the mean to the
// facet's centroid. With signed heights this holds for any apex. In four
// or more dimensions the facets are measured through the region's face
// lattice, from its distinct vertices.
RegionMeasures Measure(const Region& region, const DistinctVertexTable* table) {
    RegionMeasures measures;
    if (!region.Computed() || region.dimension < 1) return measures;
    const auto d = static_cast<std::size_t>(region.dimension);
    std::vector<double> centre(region.mean.begin(), region.mean.end());
    centre.resize(d, 0.0);
    measures.barycenter = centre;
    const std::size_t facets = region.FacetCount();
    if (facets == 0) return measures;

    std::optional<detail::CornerIncidence> incidence;
    std::optional<detail::PullingTriangulation> lattice;
    if (d >= 4) {
        if (table == nullptr || table->entryIndex.size() != region.VertexCount()) {
            // The corners as the table has them, without the table: the
            // incidences number them in the same order either way.
            const detail::EntryCorners merged = detail::MergeEntries(region);
            incidence.emplace(merged.corner, merged.Count(), region.vertexStarts);
        } else {
            incidence.emplace(*table, region.vertexStarts);
        }
        lattice.emplace(*incidence);
    }

    detail::FacetMeasurer measurer(region.dimension);
    std::vector<double> moment(d, 0.0);
    const double toCentroid = static_cast<double>(d) / static_cast<double>(d + 1);
    for (std::size_t f = 0; f < facets; ++f) {
        const FacetView facet = region.FacetAt(f);
        const detail::FacetMeasure& measure =
            lattice ? measurer.Measure(facet.normal, facet.constant, facet.vertices, facet.vertexCount, *lattice, f)
                    : measurer.Measure(facet.normal, facet.constant, facet.vertices, facet.vertexCount);
        double height = -static_cast<double>(facet.constant);
        for (std::size_t j = 0; j < d; ++j) height -= static_cast<double>(facet.normal[j]) * centre[j];
        const double cone = height * measure.area / static_cast<double>(d);
        measures.surface += measure.area;
        measures.volume += cone;
        for (std::size_t j = 0; j < d; ++j) {
            moment[j] += cone * (centre[j] + toCentroid * (measure.centroid[j] - centre[j]));
        }
    }
    if (measures.volume > 0.0) {
        for (std::size_t j = 0; j < d; ++j) measures.barycenter[j] = moment[j] / measures.volume;
    }
    return measures;
}

}  // namespace

RegionMeasures MeasureRegion(const Region& region) { return Measure(region, nullptr); }

RegionMeasures MeasureRegion(const Region& region, const DistinctVertexTable& table) { return Measure(region, &table); }

}  // namespace quorvel
