#include "support/point_cloud.h"

#include <cmath>
#include <random>

namespace qtest {

PointList RandomCloud(std::uint32_t seed, int n, int d) {
    std::mt19937 generator(seed);
    PointList points(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(d)));
    for (auto& point : points) {
        for (auto& x : point) {
            // mt19937 yields the same 32-bit sequence everywhere; the modulo and
            // the division by 1000 are exact and portable.
            const int milli = static_cast<int>(generator() % 20001u) - 10000;
            x = static_cast<float>(milli) / 1000.0f;
        }
    }
    return points;
}

PointList Resample(std::uint32_t seed, int n, int d) {
    const PointList cloud = RandomCloud(seed, n, d);
    std::mt19937 draw(seed + 1);
    std::uniform_int_distribution<int> index(0, n - 1);
    PointList points;
    for (int i = 0; i < n; ++i) points.push_back(cloud[static_cast<std::size_t>(index(draw))]);
    return points;
}

std::vector<float> RandomIncreasingWeights(std::uint32_t seed, int n) {
    std::mt19937 generator(seed);
    std::vector<float> weights;
    weights.reserve(static_cast<std::size_t>(n));
    int hundredths = 0;
    for (int i = 0; i < n; ++i) {
        // The added 1 keeps the steps positive: draws of 0 and 99 give sums 1 and 101, so weights
        // 0.01 and 1.01.
        hundredths += 1 + static_cast<int>(generator() % 100u);
        weights.push_back(static_cast<float>(hundredths) / 100.0f);
    }
    return weights;
}

double MaxAbsCoordinate(const PointList& points) {
    double largest = 0.0;
    // std::fmax returns its other argument when one is NaN, so a NaN coordinate leaves the maximum
    // as it was.
    for (const auto& point : points)
        for (float x : point) largest = std::fmax(largest, std::fabs(static_cast<double>(x)));
    return largest;
}

}  // namespace qtest
