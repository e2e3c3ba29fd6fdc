#pragma once
// The double-precision extreme point of an order (ProcessAg::
// PreciseExtremePoint) without its sequential sum, where that gives the same
// floats.
//
// The sequential sum over m weighted positions is a chain of m dependent
// additions, and along a facet's corners it is formed again for every corner.
// Here the sum is formed with independent accumulators, or updated by the
// exchange that leads from one order to the next, and carries a bound on its
// distance from the sequential sum of the same order: both lie within
// gamma(m + 1) * sum |w p| of the exact sum, and an update adds its own
// rounding. The mapping to the data's units (mean + scale * sum / weight
// sum), the rounding to float and the hyperplane constant are monotone in
// each input, so when both ends of the bound give the same float, the
// sequential sum gives it too. Otherwise (about once in a million sums, or
// for a zero result, whose sign the bound cannot tell) the caller takes the
// sequential sum.
#include <cstddef>
#include <vector>

class ProcessAg;

class CheckedSum {
public:
    // Dimensions above this are left to the sequential sum.
    static constexpr int kLargestDimension = 8;

    // Whether a sum from scratch here costs less than the sequential sum:
    // with many weighted positions, where the sequential sum's chain of
    // additions is long. (Updated by exchanges it always does.)
    static bool Pays(const ProcessAg& engine);
    static constexpr std::size_t kFewestPayingTerms = 64;

    // The sum of an order's weighted points from scratch; false when the
    // engine has no double-precision points, the dimension is above
    // kLargestDimension or a term is not finite (the caller then takes the
    // sequential sum for this order and the ones reached from it).
    bool Start(const ProcessAg& engine, const std::vector<int>& order);
    // The sum after the points at positions a and b, `pointA` and `pointB`
    // before the exchange, change places.
    void Exchange(const ProcessAg& engine, int a, int b, int pointA, int pointB);
    // The float coordinates of the extreme point, as PreciseExtremePoint
    // and a rounding to float give them; false when the bound cannot tell.
    bool Round(const ProcessAg& engine, float* out);
    // The same, with the hyperplane constant of a facet of normal `normal`
    // through it (minus normal . x, summed in double over the point in
    // double before its rounding, as ProcessAg::StoreFacet forms it).
    bool RoundWithConstant(const ProcessAg& engine, const float* normal, float* out, float* constant);

private:
    // The ends of the mapped coordinates into low and high.
    bool MappedEnds(const ProcessAg& engine);

    static constexpr std::size_t kRoom = kLargestDimension;
    double sum[kRoom] = {};        // the running sum, per coordinate
    double error[kRoom] = {};      // its bound on the distance from the exact sum
    double magnitude[kRoom] = {};  // an upper bound on sum |w p|, per coordinate
    double weightSum = 0.0;
    double weightError = 0.0;
    std::size_t terms = 0;
    bool valid = false;
    // The ends of the mapped coordinates (mean + scale * sum / weight sum).
    double low[kRoom] = {};
    double high[kRoom] = {};
};
