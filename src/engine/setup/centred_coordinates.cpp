#include <algorithm>
#include <cmath>
#include "engine/setup/process_ag.h"

void ProcessAg::PrepareCentredCoordinates() {
    const auto d = static_cast<std::size_t>(dimension);
    const std::size_t n = points.size();
    preciseMean.assign(d, 0.0);
    for (const Point& p : points) {
        for (std::size_t k = 0; k < d; ++k) preciseMean[k] += static_cast<double>(p.coordinates[k]);
    }
    for (double& m : preciseMean) m /= static_cast<double>(n == 0 ? 1 : n);
    // The spread: the largest distance of a coordinate from its mean. Each
    // difference is formed in double, so coordinates near the float limit
    // do not overflow.
    double spread = 0.0;
    for (const Point& p : points) {
        for (std::size_t k = 0; k < d; ++k) {
            spread = std::max(spread, std::fabs(static_cast<double>(p.coordinates[k]) - preciseMean[k]));
        }
    }
    preciseScale = spread > 0.0 && std::isfinite(spread) ? spread : 1.0;
    centredCoordinates.resize(n * d);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < d; ++k) {
            centredCoordinates[i * d + k] =
                (static_cast<double>(points[i].coordinates[k]) - preciseMean[k]) / preciseScale;
        }
    }
}

void ProcessAg::PreciseExtremePoint(const std::vector<int>& order, double* x) const {
    const auto d = static_cast<std::size_t>(dimension);
    for (std::size_t k = 0; k < d; ++k) x[k] = 0.0;
    double weightSum = 0.0;
    for (int i : weightedPositions) {
        const double w = weights[i];
        const double* p = centredCoordinates.data() + static_cast<std::size_t>(order[i]) * d;
        for (std::size_t k = 0; k < d; ++k) x[k] += w * p[k];
        weightSum += w;
    }
    // The weights are meant to sum to 1, but in single precision their sum
    // is off by some ulps per weight, which at an offset moves the region
    // (n = 10,000 equal weights at 1000: by 0.06): they are divided by their
    // sum in double, so that the point is a weighted mean of the points.
    const double toMean = weightSum > 0.0 ? 1.0 / weightSum : 1.0;
    for (std::size_t k = 0; k < d; ++k) x[k] = preciseMean[k] + preciseScale * (x[k] * toMean);
}
