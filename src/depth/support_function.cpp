#include "depth/support_function.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel::depth {

namespace {
constexpr double kUnit = std::numeric_limits<double>::epsilon() / 2;

// The bound gamma_k = k u / (1 - k u) of Higham on k roundings.
double Gamma(double k) { return k * kUnit / (1.0 - k * kUnit); }
}  // namespace

void ProjectAndSort(const CentredCloud& cloud, const double* u, SortedProjections& projections) {
    const int d = cloud.dimension;
    projections.values.resize(static_cast<std::size_t>(cloud.count));
    double largest = 0.0;
    for (int i = 0; i < cloud.count; ++i) {
        double magnitude = 0.0;
        const double p = Projection(u, cloud.Row(i), d, magnitude);
        largest = std::max(largest, magnitude);
        projections.values[static_cast<std::size_t>(i)] = {p, i};
    }
    projections.error = Gamma(d) * largest;
    std::sort(projections.values.begin(), projections.values.end());
}

BoundedValue WeightedSum(const SortedProjections& projections, const std::vector<double>& weights) {
    BoundedValue sum;
    double weightTotal = 0.0;
    double magnitude = 0.0;
    const std::size_t n = weights.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (weights[k] == 0.0) continue;
        const double term = weights[k] * projections.values[k].first;
        sum.value += term;
        magnitude += std::fabs(term);
        weightTotal += weights[k];
    }
    sum.error = Gamma(static_cast<double>(n) + 2.0) * magnitude + projections.error * weightTotal * (1.0 + Gamma(n));
    return sum;
}

}  // namespace quorvel::depth
