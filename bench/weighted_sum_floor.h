#pragma once
// The benchmark's floor: the least a weighted sum of the data can cost, the
// denominator of the R_floor ratios. The points of non-zero weight are laid
// out contiguously in an order's positions, a column per coordinate, and
// summed with several vector accumulators; the positions of zero weight,
// which a weighted sum need not visit, are left out.
#include <vector>
#include "quorvel/point.h"

namespace qbench {

class WeightedSumFloor {
public:
    // The sum of weights[i] * points[order[i]] over the positions i of
    // non-zero weight, laid out once here.
    WeightedSumFloor(const std::vector<Point>& points, const std::vector<float>& weights, const std::vector<int>& order,
                     int dimension);

    // The sum into x (dimension values).
    void SumInto(float* x) const;

    int Dimension() const { return dimension; }

private:
    int dimension;
    std::size_t padded = 0;      // terms rounded up to the vector width
    std::vector<float> weights;  // of the weighted positions, zero-padded
    std::vector<float> columns;  // coordinate k of term j at k * padded + j
};

}  // namespace qbench
