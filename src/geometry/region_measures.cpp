#include <cstddef>
#include <optional>
#include "geometry/corner_incidence.h"
#include "geometry/distinct_vertices.h"
#include "geometry/facet_measure.h"
#include "geometry/pulling_triangulation.h"
#include "geometry/tie_measure.h"
#include "quorvel/region_measures.h"

namespace quorvel {

namespace {

// The region is the union of the cones from its mean over its facets: the
// cone over facet f has height h = normal . (centroid - mean), volume
// h * area / d and its centroid d / (d + 1) of the way from the mean to the
// facet's centroid. With signed heights this holds for any apex. In four
// or more dimensions the facets are measured from the tie groups of their
// vertices where the region records them, else through the region's face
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

    std::vector<double> moment(d, 0.0);
    const double toCentroid = static_cast<double>(d) / static_cast<double>(d + 1);
    // A facet's height above the mean is taken at its centroid, from its
    // corners: the constant is one float of the size of the coordinates,
    // whose rounding at an offset can be a good share of the region's size.
    const auto addCone = [&](const FacetView& facet, double area, const std::vector<double>& centroid) {
        double height = 0.0;
        if (facet.vertexCount > 0) {
            for (std::size_t j = 0; j < d; ++j) height += static_cast<double>(facet.normal[j]) * (centroid[j] - centre[j]);
        } else {
            height = -static_cast<double>(facet.constant);
            for (std::size_t j = 0; j < d; ++j) height -= static_cast<double>(facet.normal[j]) * centre[j];
        }
        const double cone = height * area / static_cast<double>(d);
        measures.surface += area;
        measures.volume += cone;
        for (std::size_t j = 0; j < d; ++j) moment[j] += cone * (centre[j] + toCentroid * (centroid[j] - centre[j]));
    };

    // In four or more dimensions the facets' areas come in closed form from
    // the tie groups their vertices were built from, when the region has
    // them, and each facet's centroid is the mean of its vertices.
    if (d >= 4) {
        detail::TieMeasurer ties(region);
        if (ties.Usable()) {
            std::vector<double> centroid(d);
            for (std::size_t f = 0; f < facets; ++f) {
                const FacetView facet = region.FacetAt(f);
                std::fill(centroid.begin(), centroid.end(), 0.0);
                for (std::size_t v = 0; v < facet.vertexCount; ++v) {
                    for (std::size_t j = 0; j < d; ++j) centroid[j] += facet.vertices[v * d + j];
                }
                for (double& x : centroid) x /= static_cast<double>(facet.vertexCount);
                addCone(facet, ties.Area(f), centroid);
            }
            if (measures.volume > 0.0) {
                for (std::size_t j = 0; j < d; ++j) measures.barycenter[j] = moment[j] / measures.volume;
            }
            return measures;
        }
    }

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
    for (std::size_t f = 0; f < facets; ++f) {
        const FacetView facet = region.FacetAt(f);
        const detail::FacetMeasure& measure =
            lattice ? measurer.Measure(facet.normal, facet.constant, facet.vertices, facet.vertexCount, *lattice, f)
                    : measurer.Measure(facet.normal, facet.constant, facet.vertices, facet.vertexCount);
        addCone(facet, measure.area, measure.centroid);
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
