/*
 * Finds the widest coordinate range of a region's points, the unit in which ContainsInto reads its
 * tolerance.
 */
#include "geometry/region_scale.h"

#include <algorithm>
#include <cstddef>

namespace quorvel::detail {

double DataSpread(const Region& region) {
    const std::size_t count = region.PointCount();
    if (count == 0) return 1.0;
    const auto d = static_cast<std::size_t>(region.dimension);
    double spread = 0.0;
    for (std::size_t j = 0; j < d; ++j) {
        double low = region.sortedPoints[j];
        double high = low;
        for (std::size_t i = 1; i < count; ++i) {
            const double x = region.sortedPoints[i * d + j];
            low = std::min(low, x);
            high = std::max(high, x);
        }
        spread = std::max(spread, high - low);
    }
    // Points (0, 5) and (3, 6) have ranges 3 and 1, so 3; coinciding points give 1, which keeps a
    // relative tolerance from becoming zero.
    return spread > 0.0 ? spread : 1.0;
}

}  // namespace quorvel::detail
