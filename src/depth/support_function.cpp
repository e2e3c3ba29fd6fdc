#include "depth/support_function.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel::depth {

namespace {
constexpr double kUnit = std::numeric_limits<double>::epsilon() / 2;

// The bound gamma_k = k u / (1 - k u) of Higham on k roundings.
double Gamma(double k) { return k * kUnit / (1.0 - k * kUnit); }

// Sorts by insertion while that moves few entries (the order of a nearby
// direction is nearly sorted), else with std::sort. Both order by value, then
// index, so the result is the same.
void SortNearlySorted(std::vector<std::pair<double, int>>& values) {
    const std::size_t n = values.size();
    std::size_t budget = 8 * n;
    for (std::size_t k = 1; k < n; ++k) {
        const std::pair<double, int> entry = values[k];
        std::size_t j = k;
        while (j > 0 && entry < values[j - 1]) {
            values[j] = values[j - 1];
            --j;
            if (--budget == 0) {
                values[j] = entry;
                std::sort(values.begin(), values.end());
                return;
            }
        }
        values[j] = entry;
    }
}
}  // namespace

void ProjectAndSort(const CentredCloud& cloud, const double* u, SortedProjections& projections) {
    const int d = cloud.dimension;
    const auto n = static_cast<std::size_t>(cloud.count);
    std::vector<std::pair<double, int>>& values = projections.values;
    // The order of the last direction, where there is one, is the start.
    if (values.size() != n) {
        values.resize(n);
        for (std::size_t k = 0; k < n; ++k) values[k].second = static_cast<int>(k);
    }
    double largest = 0.0;
    for (std::pair<double, int>& entry : values) {
        double magnitude = 0.0;
        entry.first = Projection(u, cloud.Row(entry.second), d, magnitude);
        largest = std::max(largest, magnitude);
    }
    // d roundings of the sum, and one of each centred coordinate.
    projections.error = Gamma(d + 1) * largest;
    SortNearlySorted(values);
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
