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
#include <cstdint>
#include <unordered_map>
#include <vector>
#include "engine/numerics/exact_arithmetic.h"

namespace exact {

// A signed integer of 256 bits, without allocation (overflow unchecked: the
// bounds of the sums decide where it serves).
using Int256 = boost::multiprecision::int256_t;

class SpaceCorners {
public:
    // The arithmetic of the sums and of their products: 64 and 128 bits,
    // 128 and 256 bits, or arbitrary precision.
    enum class Width { k64, k128, kArbitrary };

    // `points`: the data as integers, each coordinate its integer times
    // 10^`decimalExponent` (IntegerPoints); `weights` per position and the
    // positions of non-zero weight. The sums are kept in the narrowest
    // width, from `narrowest` on, that their bounds allow.
    SpaceCorners(const std::vector<Row>& points, int decimalExponent, const std::vector<float>& weights,
                 const std::vector<int>& weightedPositions, Width narrowest = Width::k64);

    // The candidates of one facet of the perturbed walk: Start with its
    // order, then Add the point of each rearrangement of its tie groups
    // (`arranged` differs from `order` only within the groups), then Merge
    // them into the points kept for the hyperplane the facet snaps to.
    void Start(const std::vector<int>& order);
    void Add(const std::vector<int>& order, const std::vector<int>& arranged, const std::vector<int>& groupStarts,
             const std::vector<int>& groupSizes);

    // Merges the candidates added since Start into the points kept for
    // hyperplane `h` (any number, the same `normal` each time: three integer
    // components, not all zero), and starts the next facet. Only the
    // corners of the polygon of all the points merged into h are kept (with
    // both ends while they lie on one line): a point inside a polygon or on
    // its edge is no corner of any larger one, so each hyperplane keeps
    // about as many points as its facet has corners. False, with nothing
    // merged, when the candidates are not all exactly level on the normal
    // with the points kept: a facet snapped wrongly.
    bool Merge(std::size_t h, const Row& normal);

    // The corners of the polygon of hyperplane h's points: as indices of its
    // kept points (Rounded, InDouble) in cyclic order, counter-clockwise
    // seen from outside (along the normal), exactly distinct and no three on
    // one line. The points must lie exactly on the plane through the point
    // of `sorted` (the points sorted exactly along the normal: the region's
    // support there); `offPlane` tells when they do not. False when they
    // span no polygon or lie off the plane.
    bool Polygon(std::size_t h, const Row& normal, const std::vector<int>& sorted, std::vector<std::size_t>& corners,
                 bool& offPlane) const;

    // Kept point i of hyperplane h in the data's units: each coordinate
    // rounded once to single precision (to nearest, ties to even), and to
    // double precision.
    void Rounded(std::size_t h, std::size_t i, float* x) const;
    void InDouble(std::size_t h, std::size_t i, double* x) const;
    // A non-zero hash of kept point i of hyperplane h's exact coordinates:
    // one corner of several facets has one key, and two distinct corners
    // differ but for a hash collision, however close they round.
    std::uint64_t Key(std::size_t h, std::size_t i) const;

    Width SumWidth() const { return width_; }
    // Frees hyperplane h's points.
    void Release(std::size_t h);

private:
    template <typename C, typename W>
    struct Sums {
        std::vector<C> weights;     // per weighted position, as integers
        std::vector<C> points;      // row after row
        std::vector<C> base;        // the point of the started order
        std::vector<C> candidates;  // of the facet started, row after row
        // Per hyperplane merged into and not released, row after row.
        std::unordered_map<std::size_t, std::vector<C>> kept;
    };
    template <typename C, typename W>
    void StartIn(Sums<C, W>& s, const std::vector<int>& order);
    template <typename C, typename W>
    void AddIn(Sums<C, W>& s, const std::vector<int>& order, const std::vector<int>& arranged,
               const std::vector<int>& groupStarts, const std::vector<int>& groupSizes);
    template <typename C, typename W>
    bool MergeIn(Sums<C, W>& s, std::size_t h, const Row& normal);
    template <typename C, typename W>
    bool PolygonIn(const Sums<C, W>& s, std::size_t h, const Row& normal, const std::vector<int>& sorted,
                   std::vector<std::size_t>& corners, bool& offPlane) const;
    // The normal in the arithmetic W of the sums' products, when W holds
    // every product of the normal and a candidate and their sums.
    bool NormalIn(const Row& normal, __int128* n) const;
    bool NormalIn(const Row& normal, Int256* n) const;
    bool NormalIn(const Row& normal, Integer* n) const;
    // Calls f with the sums of the width chosen.
    template <typename F>
    decltype(auto) WithSums(F&& f);
    template <typename F>
    decltype(auto) WithSums(F&& f) const;

    const std::vector<int>& weightedPositions_;
    Width width_ = Width::kArbitrary;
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
    Sums<__int128, Int256> middleSums_;
    Sums<Integer, Integer> wideSums_;
};

// x / y rounded once to single precision (to nearest, ties to even), for
// y > 0 and |x| < 2^127, y < 2^62; and the same for any integers.
float RoundedQuotient(__int128 x, __int128 y);
float RoundedQuotient(const Integer& x, const Integer& y);

}  // namespace exact
