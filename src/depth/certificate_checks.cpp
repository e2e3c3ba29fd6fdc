#include "depth/certificate_checks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include "depth/support_function.h"

namespace quorvel::depth {

namespace {
constexpr double kUnit = std::numeric_limits<double>::epsilon() / 2;
double Gamma(double k) { return k * kUnit / (1.0 - k * kUnit); }
}  // namespace

bool InsideHolds(const CentredCloud& cloud, const std::vector<double>& weights, const std::vector<double>& lambda,
                 double tolerance, double* residual) {
    const auto n = static_cast<std::size_t>(cloud.count);
    if (lambda.size() != n || weights.size() != n) return false;
    double total = 0.0;
    for (const double l : lambda) {
        if (!(l >= 0.0) || !std::isfinite(l)) return false;
        total += l;
    }
    if (std::fabs(total - 1.0) > Gamma(static_cast<double>(n) + 4.0) * 16.0) return false;

    // Majorisation: the k largest lambdas sum to at most the k largest
    // weights, for every k, up to the rounding of both (each formed from n
    // terms and a division by their sum: relative 8 gamma_(n+8)).
    std::vector<double> l = lambda;
    std::vector<double> w = weights;
    std::sort(l.begin(), l.end(), std::greater<double>());
    std::sort(w.begin(), w.end(), std::greater<double>());
    const double slack = 8.0 * Gamma(static_cast<double>(n) + 8.0);
    double lambdaSum = 0.0;
    double weightSum = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        lambdaSum += l[k];
        weightSum += w[k];
        if (lambdaSum > weightSum + slack * (lambdaSum + weightSum)) return false;
    }

    const int d = cloud.dimension;
    double largest = 0.0;
    for (int j = 0; j < d; ++j) {
        double sum = 0.0;
        double magnitude = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            if (lambda[i] == 0.0) continue;
            const double term = lambda[i] * cloud.Row(static_cast<int>(i))[j];
            sum += term;
            magnitude += std::fabs(term);
        }
        const double bound = std::fabs(sum) + Gamma(static_cast<double>(n) + 1.0) * magnitude;
        largest = std::max(largest, bound);
    }
    if (residual != nullptr) *residual = largest;
    return largest <= tolerance;
}

bool OutsideHolds(const CentredCloud& cloud, const std::vector<double>& weights, const std::vector<double>& u) {
    if (u.size() != static_cast<std::size_t>(cloud.dimension) ||
        weights.size() != static_cast<std::size_t>(cloud.count)) {
        return false;
    }
    for (const double c : u) {
        if (!std::isfinite(c)) return false;
    }
    SortedProjections projections;
    ProjectAndSort(cloud, u.data(), projections);
    const BoundedValue h = WeightedSum(projections, weights);
    return std::isfinite(h.value) && h.value + h.error < 0.0;
}

double ZonoidUpperBound(const CentredCloud& cloud, const std::vector<double>& u) {
    const int d = cloud.dimension;
    double sum = 0.0;
    double errors = 0.0;
    for (int i = 0; i < cloud.count; ++i) {
        double size = 0.0;
        const double p = Projection(u.data(), cloud.Row(i), d, size);
        // 1 - p rounds once more; max(0, .) moves no value by more than
        // that error.
        const double term = 1.0 - p;
        const double error = Gamma(d + 1.0) * (1.0 + size);
        if (term + error > 0.0) {
            sum += std::max(term, 0.0);
            errors += error;
        }
    }
    if (!std::isfinite(sum)) return std::numeric_limits<double>::infinity();
    return sum + errors + Gamma(cloud.count + 1.0) * sum;
}

}  // namespace quorvel::depth
