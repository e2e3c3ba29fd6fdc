#pragma once
// Whether a query point lies in the convex hull of given support points of a
// region, decided in exact integer arithmetic on the data as given: the
// floats of the data and of the point are exact binary fractions, so their
// differences scaled by a common power of two are integers, and so are
// weights proportional to the region's (the region depends on their ratios
// only).
#include <gmpxx.h>

#include <vector>

namespace quorvel::depth {

// The data minus the query point: z_ij = Z_ij * 2^e for one e, exactly.
class ExactCloud {
public:
    void CentreOn(const float* data, int dataCount, int dimension, const float* x);
    int Count() const { return count_; }
    int Dimension() const { return dimension_; }
    const mpz_class& At(int i, int j) const { return z_[static_cast<std::size_t>(i) * dimension_ + j]; }

private:
    int count_ = 0;
    int dimension_ = 0;
    std::vector<mpz_class> z_;
};

// Non-negative integers in the ratios of a region's weights, by position.
using IntegerWeights = std::vector<mpz_class>;

// The doubles exactly, times a common power of two.
IntegerWeights IntegersOf(const std::vector<double>& weights);

// "ECH" for m of n points: C(i, m - 1) at position i, proportional to its
// weights C(i, m - 1) / C(n, m).
IntegerWeights EchIntegers(int m, int n);

// Whether some convex combination of the support points P_c = sum_k W_k
// z_(order_c[k]) is exactly 0: Caratheodory's theorem makes it one of
// affinely independent points among them, whose barycentric coordinates are
// unique; every such subset of the orderings (at most 2^12) is solved by
// exact elimination. On success `mix` holds the coefficient of every
// ordering (0 outside the subset), rounded to double.
bool ExactlyInside(const ExactCloud& cloud, const IntegerWeights& weights,
                   const std::vector<const std::vector<int>*>& orders, std::vector<double>& mix);

}  // namespace quorvel::depth
