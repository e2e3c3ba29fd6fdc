/*
 * Tests points against the half-spaces of a region's facets: a point is inside when normal . p +
 * constant is at most a slack for every facet. Contains allocates the answers and leaves the work
 * to ContainsInto, which writes one byte per point into the caller's buffer.
 */
#include <cmath>
#include <cstddef>
#include "geometry/region_contains.h"
#include "geometry/region_scale.h"
#include "quorvel/region_measures.h"

namespace quorvel {

namespace detail {

void ContainsInto(const Region& region, const float* points, std::size_t count, double tolerance,
                  unsigned char* inside) {
    if (!region.Computed() || points == nullptr) {
        // The buffer is filled even without a computed region, so no entry keeps an old value.
        for (std::size_t i = 0; i < count; ++i) inside[i] = 0;
        return;
    }
    const auto d = static_cast<std::size_t>(region.dimension);
    // The tolerance is relative: 0.001 on data spanning 20 gives a slack of 0.02. DataSpread scans
    // all points, hence one call before the loop.
    const double slack = tolerance * detail::DataSpread(region);
    const std::size_t facets = region.FacetCount();
    for (std::size_t i = 0; i < count; ++i) {
        const float* p = points + i * d;
        bool in = true;
        if (facets == 0) {
            // A single-point region: the point itself, within the slack.
            for (std::size_t j = 0; j < d && in; ++j) {
                in = std::fabs(static_cast<double>(p[j]) - static_cast<double>(region.mean[j])) <= slack;
            }
        }
        for (std::size_t f = 0; f < facets && in; ++f) {
            const float* normal = region.normals.data() + f * d;
            // Positive means beyond the facet: normal (1, 0), constant -2 and point (3, 0) give 1.
            double value = region.constants[f];
            for (std::size_t j = 0; j < d; ++j) value += static_cast<double>(normal[j]) * static_cast<double>(p[j]);
            // Written so that a NaN coordinate counts as outside.
            in = value <= slack;
        }
        inside[i] = in ? 1 : 0;
    }
}

}  // namespace detail

std::vector<unsigned char> Contains(const Region& region, const float* points, std::size_t count, double tolerance) {
    std::vector<unsigned char> inside(count, 0);
    if (count > 0) detail::ContainsInto(region, points, count, tolerance, inside.data());
    return inside;
}

}  // namespace quorvel
