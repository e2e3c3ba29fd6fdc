#pragma once
// Integer arithmetic on the data's decimals (the shortest decimal that reads
// back as each single-precision coordinate, as the data were recorded), so
// that ties, ranks and normals of rounded data are decided exactly.
#include <algorithm>
#include <vector>
#include <boost/multiprecision/cpp_int.hpp>
#include "quorvel/point.h"

namespace exact {

using Integer = boost::multiprecision::cpp_int;
using Row = std::vector<Integer>;

// The points (d coordinates each) as integers: their shortest decimals
// scaled by one power of ten, the smallest that makes every coordinate
// whole. With `exponent`, that power: each coordinate is its integer times
// 10^exponent.
std::vector<Row> IntegerPoints(const std::vector<Point>& points, int d, int* exponent = nullptr);

// The points' shortest decimals in double (row after row): the data as
// recorded, to double rounding, on which their decimal ties hold.
std::vector<double> DecimalCoordinates(const std::vector<Point>& points, int d);

// Fraction-free elimination of the rows (d coordinates each) in place;
// returns the rank, and the first `rank` rows then span the rows' space.
int Eliminate(std::vector<Row>& rows, int d);

// The normal of d - 1 independent rows: their generalised cross product.
Row CrossOf(const std::vector<Row>& rows, int d);

// The normal divided by the gcd of its components and turned to the side of
// `orientation` (d coordinates), so that one hyperplane has one normal.
void ReduceAndOrient(Row& normal, const std::vector<double>& orientation);

// The exact projection of `point` on `normal`.
Integer Dot(const Row& normal, const Row& point);

// The points in double, row after row (each integer rounded once).
std::vector<double> PointsInDouble(const std::vector<Row>& points);

// The integer points in 64 bits, row after row, when every coordinate
// fits in 62 bits; empty otherwise.
std::vector<long long> PointsInSixtyFourBits(const std::vector<Row>& points);

// The largest magnitude of the 64-bit points (0 for none).
long long LargestMagnitude(const std::vector<long long>& small);

// Exact projections of the points on one integer normal, compared without
// rounding: in 128-bit integers when the points fit in 64 bits and the
// products and their sums in 127, in arbitrary precision otherwise.
class ExactProjection {
public:
    // `largest` is LargestMagnitude(small), for callers that make many; when
    // negative it is found here.
    ExactProjection(const std::vector<Row>& points, const std::vector<long long>& small, const Row& normal,
                    long long largest = -1);
    // The sign of projection(a) - projection(b), for point indices a, b.
    int Compare(int a, int b) const;

private:
    __int128 Small(int point) const;
    const std::vector<Row>& points_;
    const std::vector<long long>& small_;
    const Row& normal_;
    std::vector<long long> smallNormal_;
    bool fast_ = false;
};

// Sorts the run [first, last) of point indices stably by `less`: by
// insertion for the short runs of near ties, which are the most (a pair of
// repeated points each), so that they cost no allocation; by
// std::stable_sort otherwise.
template <typename Less>
void StableSortRun(std::vector<int>::iterator first, std::vector<int>::iterator last, Less&& less) {
    if (last - first > 16) {
        std::stable_sort(first, last, less);
        return;
    }
    for (auto i = first + (first != last ? 1 : 0); i < last; ++i) {
        const int x = *i;
        auto j = i;
        for (; j > first && less(x, *(j - 1)); --j) *j = *(j - 1);
        *j = x;
    }
}

// Sorts `order` (point indices) stably by ascending key: by insertion from
// a nearly sorted start, or by a full sort once the insertion has taken
// more than `budget` moves (0: 64 per point).
void SortNearlySorted(std::vector<int>& order, const std::vector<double>& key, std::size_t budget = 0);

// Sorts `order` (point indices) by exact projection on `normal`, and gives
// the maximal runs of equal projection as tie groups (first position and
// size, runs of two or more). Filtered: the projections in double decide
// wherever they are farther apart than their rounding, and the exact ones
// only the rest. `inDouble` is PointsInDouble(points); `order` may start
// nearly sorted. `largest` is LargestMagnitude(small) (negative: found here).
void SortExactly(const std::vector<Row>& points, const std::vector<double>& inDouble,
                 const std::vector<long long>& small, const Row& normal, std::vector<int>& order,
                 std::vector<int>& groupStarts, std::vector<int>& groupSizes, long long largest = -1);

// The projections in double of the points on `normal` (by point index), and
// a bound that two of them farther apart than cannot be in the other order
// exactly; INFINITY when the doubles overflow.
double ApproximateProjections(const std::vector<double>& inDouble, const Row& normal, std::vector<double>& approximate);

// The rank of the differences within the tie groups that span positions of
// different weights, for an order sorted exactly, with its groups.
// Rearranged, those points move the region's point within the hyperplane, so
// a facet has rank d - 1 and a lower face seen at a nearby normal less.
int GroupRank(const std::vector<Row>& points, const std::vector<int>& order, const std::vector<int>& groupStarts,
              const std::vector<int>& groupSizes, const std::vector<float>& weights, int d);

}  // namespace exact
