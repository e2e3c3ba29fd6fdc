#include "driver/offset_hint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iomanip>
#include <sstream>

namespace quorvel::detail {

namespace {

// Below this many representable steps across a column's range, single
// precision rounds the data too coarsely for their differences to count.
constexpr double kFewestSteps = 4096.0;

}  // namespace

std::string OffsetHint(const float* points, int pointCount, int dimension) {
    if (points == nullptr || pointCount < 2 || dimension < 1) return "";
    const auto n = static_cast<std::size_t>(pointCount);
    const auto d = static_cast<std::size_t>(dimension);
    for (std::size_t j = 0; j < d; ++j) {
        float low = points[j];
        float high = points[j];
        for (std::size_t i = 1; i < n; ++i) {
            low = std::min(low, points[i * d + j]);
            high = std::max(high, points[i * d + j]);
        }
        const float magnitude = std::max(std::fabs(low), std::fabs(high));
        if (!(magnitude > 0.0f) || !std::isfinite(magnitude)) continue;
        const double step = std::nextafter(magnitude, INFINITY) - magnitude;
        const double spread = static_cast<double>(high) - static_cast<double>(low);
        if (spread >= kFewestSteps * step) continue;
        std::ostringstream hint;
        hint << " Column " << j + 1 << " holds values near " << std::setprecision(3) << magnitude
             << " that span only " << spread << ", and single precision spaces numbers of that size " << step
             << " apart: subtract an offset (e.g. the column's minimum) from it before computing.";
        return hint.str();
    }
    return "";
}

}  // namespace quorvel::detail
