#include "depth/centred_cloud.h"

#include <algorithm>
#include <cmath>

namespace quorvel::depth {

double SpreadScale(const float* data, int dataCount, int dimension) {
    double spread = 0.0;
    for (int j = 0; j < dimension; ++j) {
        double low = data[j];
        double high = data[j];
        for (int i = 1; i < dataCount; ++i) {
            const double v = data[static_cast<std::size_t>(i) * dimension + j];
            low = std::min(low, v);
            high = std::max(high, v);
        }
        spread = std::max(spread, high - low);
    }
    if (!(spread > 0.0) || !std::isfinite(spread)) return 1.0;
    int exponent = 0;
    std::frexp(spread, &exponent);  // spread = f * 2^exponent, 0.5 <= f < 1
    return std::ldexp(1.0, exponent);
}

void CentreOn(const float* data, int dataCount, int dimension, const float* x, double scale, CentredCloud& cloud) {
    cloud.count = dataCount;
    cloud.dimension = dimension;
    cloud.data = data;
    cloud.x = x;
    cloud.z.resize(static_cast<std::size_t>(dataCount) * dimension);
    const double inverse = 1.0 / scale;  // a power of two: exact
    for (int i = 0; i < dataCount; ++i) {
        const float* p = data + static_cast<std::size_t>(i) * dimension;
        double* out = cloud.z.data() + static_cast<std::size_t>(i) * dimension;
        for (int j = 0; j < dimension; ++j) {
            out[j] = (static_cast<double>(p[j]) - static_cast<double>(x[j])) * inverse;
        }
    }
}

}  // namespace quorvel::depth
