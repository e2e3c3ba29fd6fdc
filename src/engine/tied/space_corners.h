#pragma once
// Exact corners of the facets of a three-dimensional region of tied data.
// The region's point of an ordering is the weighted sum of the points in it,
// divided by the weights' sum; with the weights as integers over one power
// of two and the points as integer decimals, its numerator is an integer
// vector, and all of them share one denominator. The polygon of the points
// on one facet then comes from exact orientation tests, and each corner is
// rounded once to single precision, so that one corner of several facets is
// the same float point in all of them.
#include <cstddef>
#include <vector>
#include "engine/tied/exact_arithmetic.h"

namespace exact {

class SpaceCorners {
public:
    // `points`: the data as integers, each coordinate its integer times
    // 10^`decimalExponent` (IntegerPoints); `weights` per position and the
    // positions of non-zero weight. The sums are kept in 64 bits and their
    // products in 128 where their bounds allow and `narrowAllowed` is set,
    // in arbitrary precision otherwise.
    SpaceCorners(const std::vector<Row>& points, int decimalExponent, const std::vector<float>& weights,
                 const std::vector<int>& weightedPositions, bool narrowAllowed = true);

    // The candidates of one facet of the perturbed walk: Start with its
    // order, then Add the point of each rearrangement of its tie groups
    // (`arranged` differs from `order` only within the groups).
    void Start(const std::vector<int>& order);
    void Add(const std::vector<int>& order, const std::vector<int>& arranged, const std::vector<int>& groupStarts,
             const std::vector<int>& groupSizes);
    std::size_t Count() const;

    // The corners of the polygon of the candidates `indices` on the plane
    // with integer normal `normal` (three components, not all zero): as
    // candidate indices in cyclic order, counter-clockwise seen from outside
    // (along the normal), exactly distinct and no three on one line. Every
    // candidate must lie exactly on the plane through the point of `sorted`
    // (the points sorted exactly along the normal: the region's support
    // there); `offPlane` tells when one does not. False when the corners
    // span no polygon or a candidate is off the plane.
    bool Polygon(const Row& normal, const std::vector<int>& sorted, std::vector<std::size_t> indices,
                 std::vector<std::size_t>& corners, bool& offPlane) const;

    // Candidate i in the data's units: each coordinate rounded once to
    // single precision (to nearest, ties to even), and to double precision.
    void Rounded(std::size_t i, float* x) const;
    void InDouble(std::size_t i, double* x) const;

    bool Narrow() const { return narrow_; }
    // Frees the candidates.
    void Release();

private:
    template <typename C, typename W>
    struct Sums {
        std::vector<C> weights;     // per weighted position, as integers
        std::vector<C> points;      // row after row
        std::vector<C> base;        // the point of the started order
        std::vector<C> candidates;  // row after row
    };
    template <typename C, typename W>
    void StartIn(Sums<C, W>& s, const std::vector<int>& order);
    template <typename C, typename W>
    void AddIn(Sums<C, W>& s, const std::vector<int>& order, const std::vector<int>& arranged,
               const std::vector<int>& groupStarts, const std::vector<int>& groupSizes);
    template <typename C, typename W>
    bool PolygonIn(const Sums<C, W>& s, const Row& normal, const std::vector<int>& sorted,
                   std::vector<std::size_t>& indices, std::vector<std::size_t>& corners, bool& offPlane) const;
    template <typename C, typename W>
    bool OnPlane(const Sums<C, W>& s, const std::vector<W>& normal, const std::vector<int>& sorted,
                 const std::vector<std::size_t>& indices) const;

    const std::vector<int>& weightedPositions_;
    bool narrow_ = false;
    // The common denominator of the candidates, and the power of ten their
    // numerators are multiplied by (the data's decimals are whole numbers
    // of tens).
    Integer denominator_;
    Integer numeratorScale_;
    // Rounding in 128 bits: the denominator below 2^62 and the numerators
    // times their scale below 2^125.
    bool narrowRounding_ = false;
    long long narrowDenominator_ = 0;
    long long narrowNumeratorScale_ = 1;
    // The largest magnitude a candidate's coordinate can have.
    double largestCandidate_ = 0.0;
    Sums<long long, __int128> narrowSums_;
    Sums<Integer, Integer> wideSums_;
};

// x / y rounded once to single precision (to nearest, ties to even), for
// y > 0 and |x| < 2^127, y < 2^62; and the same for any integers.
float RoundedQuotient(__int128 x, __int128 y);
float RoundedQuotient(const Integer& x, const Integer& y);

}  // namespace exact
