#pragma once
// The support function of a region in one direction, in double, with a
// bound on its rounding: h(u) = sum_k w_k p_(k), the weights (ascending)
// times the data's projections on u sorted ascending.
#include <utility>
#include <vector>
#include "depth/centred_cloud.h"

namespace quorvel::depth {

// <u, z> over d coordinates, and in `magnitude` the sum of the terms'
// absolute values, which bounds its rounding (gamma_d times it).
inline double Projection(const double* u, const double* z, int d, double& magnitude) {
    double p = 0.0;
    magnitude = 0.0;
    for (int j = 0; j < d; ++j) {
        const double term = u[j] * z[j];
        p += term;
        magnitude += term < 0.0 ? -term : term;
    }
    return p;
}

// The projections of the centred data on u, sorted ascending, with their
// data indices, and the largest rounding error of any one projection.
struct SortedProjections {
    std::vector<std::pair<double, int>> values;
    double error = 0.0;
};

// Projects the data on u and sorts (by value, then index). Projections
// already holding an order of this cloud's points start from it, which is
// fast where it was the order of a nearby direction; the result is the same.
void ProjectAndSort(const CentredCloud& cloud, const double* u, SortedProjections& projections);

struct BoundedValue {
    double value = 0.0;
    double error = 0.0;  // |value - exact| <= error
};

// sum_k weights[k] * projections.values[k].first, weights ascending, with
// its rounding bound (the projections' errors included; sorting moves no
// value by more than the largest of them).
BoundedValue WeightedSum(const SortedProjections& projections, const std::vector<double>& weights);

}  // namespace quorvel::depth
