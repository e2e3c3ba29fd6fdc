#pragma once
// The first crossing between two large adjacent blocks without evaluating
// every pair. Between a block of a members and the next one of b members
// there are a * b critical pairs; when both blocks are large (a vertex of a
// zonoid region in 2D has the points of weight 0 below and the others above)
// evaluating them all costs far more than the rest of the walk. Instead the
// pairs are narrowed down to those whose crossing parameter, as the walk
// computes it in precision T, can possibly be the smallest one, with
// rigorous bounds on that computation's rounding; only those pairs are then
// evaluated, with exactly the walk's arithmetic, so the chosen pair and its
// parameter are the ones the full evaluation chooses.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>
#include "engine/numerics/fixed_dimension.h"

// Buffers of the selection, reused from turn to turn.
struct CandidateScratch {
    std::vector<double> along;    // projection on the normal, lower members then upper ones
    std::vector<double> across;   // projection on the rotation direction
    std::vector<double> moved;    // projection on normal + bound * rotation
    std::vector<int> lower;       // indices of the lower members that can take part
    std::vector<int> upper;       // indices of the upper members that can take part
    std::vector<int> window;      // indices of the members near the other block, lower ones first
    std::vector<double> largest;  // largest size of each coordinate among the members
    std::vector<std::pair<int, int>> pairs;
};

// The few members of a block with the highest (or lowest) projections on
// the normal, kept while the projections are computed, and the extreme
// projection itself.
class NearestMembers {
public:
    enum Side { kHighest, kLowest };
    static constexpr int kCount = 6;
    explicit NearestMembers(Side side) : side(side) {}
    void Offer(int index, double value) {
        const double key = side == kHighest ? value : -value;
        if (!(key > keys[kCount - 1])) return;
        int at = kCount - 1;
        for (; at > 0 && key > keys[at - 1]; --at) {
            keys[at] = keys[at - 1];
            indices[at] = indices[at - 1];
        }
        keys[at] = key;
        indices[at] = index;
        if (count < kCount) ++count;
    }
    // The extreme projection (-infinity for the highest, +infinity for the
    // lowest, of no member).
    double Extreme() const { return side == kHighest ? keys[0] : -keys[0]; }
    const int* begin() const { return indices; }
    const int* end() const { return indices + count; }

private:
    Side side;
    double keys[kCount] = {-INFINITY, -INFINITY, -INFINITY, -INFINITY, -INFINITY, -INFINITY};
    int indices[kCount] = {0, 0, 0, 0, 0, 0};
    int count = 0;
};

// The blocks' members: positions [lowerFirst, lowerEnd) below [upperFirst, upperEnd).
struct BlockPairRange {
    int lowerFirst;
    int lowerEnd;
    int upperFirst;
    int upperEnd;
};

// Selects the pairs (positions x below y, in list order) whose parameter,
// as computed by `parameter(x, y)`, can lie in (0, bound] for a bound it
// chooses: the parameter of the pair that crosses first geometrically, or
// `knownBest` when that is smaller. `usable(x, y, t)` tells whether the walk
// takes a parameter t of pair (x, y) at all. False when the selection does
// not apply (no crossing ahead, a first pair the walk would not take, values
// too large for the bounds); the caller then evaluates every pair.
//
// Why the selection is complete: with a = n.p and b = r.p in exact
// arithmetic, the computed parameter t = -fl(n.c) / fl(c.r) of c = py - px
// is positive only if fl(n.c) > 0 > fl(c.r) or fl(n.c) < 0 < fl(c.r). In the
// first case t <= bound implies (ay + B by) - (ax + B bx) <= Ea + B Eb, B
// being the bound raised by the division's rounding and Ea, Eb bounds of
// the rounding of the two scalar products; in the second case ay - ax < Ea.
// Pairs meeting neither condition cannot have 0 < t <= bound.
//
// `pointAt(index)` gives the coordinates of point `index` (float or double).
template <typename T, typename PointAt, typename Parameter, typename Usable>
bool SelectCandidatePairsAt(PointAt&& pointAt, const std::vector<int>& order, const BlockPairRange& range,
                            const T* normal, int normalDimension, const T* rotation, int rotationDimension,
                            int dimension, bool haveKnownBest, T knownBest, Parameter&& parameter, Usable&& usable,
                            T& bound, CandidateScratch& s) {
    const int lowerCount = range.lowerEnd - range.lowerFirst;
    const int upperCount = range.upperEnd - range.upperFirst;
    const int total = lowerCount + upperCount;
    const int mA = std::min(normalDimension, dimension);
    const int mB = std::min(dimension, rotationDimension);
    if (lowerCount <= 0 || upperCount <= 0 || mA <= 0 || mB <= 0) return false;

    auto position = [&](int i) { return i < lowerCount ? range.lowerFirst + i : range.upperFirst + (i - lowerCount); };
    s.along.resize(static_cast<std::size_t>(total));
    s.across.resize(static_cast<std::size_t>(total));
    s.moved.resize(static_cast<std::size_t>(total));
    // The members' projections on the normal. The sizes of the terms of the
    // scalar products, which bound their rounding, are bounded through the
    // largest size of each coordinate among the members; the projections on
    // the rotation are needed only for the members near the other block.
    std::vector<double>& largest = s.largest;
    largest.assign(static_cast<std::size_t>(dimension), 0.0);
    // The lower members nearest to the upper block along the normal, and the
    // upper members nearest to the lower one: among their pairs lies, as a
    // rule, one that crosses soon, whose parameter bounds the search.
    NearestMembers nearLower(NearestMembers::kHighest);
    NearestMembers nearUpper(NearestMembers::kLowest);
    // With the dimension known at compile time the loops over the
    // coordinates unroll.
    auto scan = [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int dims = D > 0 ? D : dimension;
        const int terms = D > 0 ? D : mA;
        auto member = [&](int i, int at, NearestMembers& near) {
            const auto* p = pointAt(order[at]);
            double sum = 0.0;
#pragma GCC unroll 8
            for (int k = 0; k < terms; ++k) sum += static_cast<double>(normal[k]) * p[k];
#pragma GCC unroll 8
            for (int k = 0; k < dims; ++k) {
                const double size = std::fabs(static_cast<double>(p[k]));
                // A NaN stays.
                if (!(size <= largest[k])) largest[k] = size;
            }
            s.along[i] = sum;
            near.Offer(i, sum);
        };
        for (int i = 0; i < lowerCount; ++i) member(i, range.lowerFirst + i, nearLower);
        for (int i = lowerCount; i < total; ++i) member(i, range.upperFirst + (i - lowerCount), nearUpper);
    };
    if (mA != dimension || !WithFixedDimension(dimension, scan)) scan(std::integral_constant<int, 0>{});
    double weightA = 0.0;  // bound of the sums of |n_k p_k| of the members
    double weightB = 0.0;  // bound of the sums of |r_k p_k|
    for (int k = 0; k < mA; ++k) weightA += std::fabs(static_cast<double>(normal[k])) * largest[k];
    for (int k = 0; k < mB; ++k) weightB += std::fabs(static_cast<double>(rotation[k])) * largest[k];
    if (!std::isfinite(weightA) || !std::isfinite(weightB) || weightA > 1e300 || weightB > 1e300) return false;
    auto project = [&](int i) {
        const auto* p = pointAt(order[position(i)]);
        double sum = 0.0;
        for (int k = 0; k < mB; ++k) sum += static_cast<double>(rotation[k]) * p[k];
        s.across[i] = sum;
    };
    for (int i : nearLower) project(i);
    for (int i : nearUpper) project(i);
    // Every lower member lies at or below lowerAlong, every upper one at or
    // above upperAlong.
    const double lowerAlong = nearLower.Extreme();
    const double upperAlong = nearUpper.Extreme();

    // Rounding of the walk's computation in precision T (difference, scalar
    // product of m terms, division), and of the double-precision projections
    // above, as fractions of the weights.
    constexpr double u = std::numeric_limits<T>::epsilon() / 2;
    constexpr double ud = std::numeric_limits<double>::epsilon() / 2;
    const int m = std::max(mA, mB);
    const double gamma = m * u / (1.0 - m * u);
    const double relative = 1.01 * (gamma * (1.0 + u) + u + (m + 4) * ud);
    const double tiny = 16.0 * (m + 2) * static_cast<double>(std::numeric_limits<T>::denorm_min());
    auto marginsFor = [&](T limit, double& B, double& marginMoved, double& marginAlong) {
        B = static_cast<double>(limit) * (1.0 + 4.0 * u);
        marginMoved = 2.0 * relative * (weightA + B * weightB) * (1.0 + 4.0 * ud) + tiny * (1.0 + B);
        marginAlong = 2.0 * relative * weightA + tiny;
    };

    // A first bound: the smallest parameter the walk takes among the pairs
    // of the nearest members, or the known best when smaller.
    bool bounded = haveKnownBest;
    T preliminary = knownBest;
    for (int i : nearLower) {
        for (int j : nearUpper) {
            if (!(s.across[i] > s.across[j])) continue;  // they move apart
            const T t = parameter(position(i), position(j));
            if (usable(position(i), position(j), t) && (!bounded || t < preliminary)) {
                preliminary = t;
                bounded = true;
            }
        }
    }
    // The members that can take part in a pair whose parameter is at most
    // the preliminary bound: a pair (x, y) that meets either condition of the
    // selection below has along[y] - along[x] <= gap, so x lies within gap
    // below upperAlong and y within gap above lowerAlong. Without a bound,
    // every member.
    s.window.clear();
    double windowMargin = 0.0;
    if (bounded && preliminary > T(0) && std::isfinite(static_cast<double>(preliminary))) {
        double B = 0.0;
        double marginMoved = 0.0;
        double marginAlong = 0.0;
        marginsFor(preliminary, B, marginMoved, marginAlong);
        // A lower member's projection on the rotation exceeds an upper
        // one's by at most twice the bound of their sizes.
        const double approach = 2.0 * weightB;
        windowMargin = std::max(marginAlong, marginMoved + B * approach);
        // Slack for the rounding of these sums and of the comparisons.
        windowMargin = windowMargin * (1.0 + 1e-9) + 1e-12 * (weightA + B * weightB);
    }
    if (windowMargin > 0.0 && std::isfinite(windowMargin)) {
        for (int i = 0; i < lowerCount; ++i)
            if (s.along[i] >= upperAlong - windowMargin) s.window.push_back(i);
        for (int i = lowerCount; i < total; ++i)
            if (s.along[i] <= lowerAlong + windowMargin) s.window.push_back(i);
    }
    // A window nearly as large as the blocks saves nothing: all members then.
    if (s.window.empty() || static_cast<double>(s.window.size()) > 0.5 * static_cast<double>(total)) {
        s.window.resize(static_cast<std::size_t>(total));
        for (int i = 0; i < total; ++i) s.window[i] = i;
    }
    for (int i : s.window) project(i);
    const auto windowSplit =
        static_cast<std::size_t>(std::lower_bound(s.window.begin(), s.window.end(), lowerCount) - s.window.begin());
    if (windowSplit == 0 || windowSplit == s.window.size()) {
        // One side is empty: no pair can have a parameter within the bound.
        if (!bounded) return false;
        s.lower.clear();
        s.upper.clear();
        s.pairs.clear();
        bound = preliminary;
        return true;
    }

    // The pair that crosses first in exact arithmetic, among the window's
    // members, found from the far side: start with the pair that overtakes
    // last of all (fastest lower member, slowest upper one) and move to the
    // pair that is furthest overtaken at the current parameter until the
    // parameter stops falling.
    const int* lowerBegin = s.window.data();
    const int* lowerEndPtr = s.window.data() + windowSplit;
    const int* upperEndPtr = s.window.data() + s.window.size();
    auto fastestLower = [&](double t) {
        int best = *lowerBegin;
        for (const int* i = lowerBegin + 1; i < lowerEndPtr; ++i)
            if (s.along[*i] + t * s.across[*i] > s.along[best] + t * s.across[best]) best = *i;
        return best;
    };
    auto slowestUpper = [&](double t) {
        int best = *lowerEndPtr;
        for (const int* i = lowerEndPtr + 1; i < upperEndPtr; ++i)
            if (s.along[*i] + t * s.across[*i] < s.along[best] + t * s.across[best]) best = *i;
        return best;
    };
    int x = *lowerBegin;
    int y = *lowerEndPtr;
    for (const int* i = lowerBegin + 1; i < lowerEndPtr; ++i)
        if (s.across[*i] > s.across[x]) x = *i;
    for (const int* i = lowerEndPtr + 1; i < upperEndPtr; ++i)
        if (s.across[*i] < s.across[y]) y = *i;
    bool crossing = s.across[x] > s.across[y];
    if (crossing) {
        double t = (s.along[y] - s.along[x]) / (s.across[x] - s.across[y]);
        for (int step = 0; step < 64; ++step) {
            const int nx = fastestLower(t);
            const int ny = slowestUpper(t);
            if (!(s.across[nx] > s.across[ny])) break;
            const double next = (s.along[ny] - s.along[nx]) / (s.across[nx] - s.across[ny]);
            if (!(next < t)) break;
            t = next;
            x = nx;
            y = ny;
        }
    }
    if (!crossing && !bounded) return false;

    const T first = crossing ? parameter(position(x), position(y)) : T(0);
    if (crossing && usable(position(x), position(y), first)) {
        bound = bounded && preliminary < first ? preliminary : first;
    } else if (bounded) {
        bound = preliminary;
    } else {
        return false;
    }
    if (!(bound > T(0)) || !std::isfinite(static_cast<double>(bound))) return false;

    double B = 0.0;
    double marginMoved = 0.0;
    double marginAlong = 0.0;
    marginsFor(bound, B, marginMoved, marginAlong);
    if (!std::isfinite(marginMoved)) return false;

    // The extremes of the moved projections over the window: every pair the
    // selection must keep has both members in it, so the conditions below
    // stay necessary ones.
    double lowerMoved = -INFINITY;
    double upperMoved = INFINITY;
    for (std::size_t w = 0; w < s.window.size(); ++w) {
        const int i = s.window[w];
        s.moved[i] = s.along[i] + B * s.across[i];
        if (w < windowSplit) {
            lowerMoved = std::max(lowerMoved, s.moved[i]);
        } else {
            upperMoved = std::min(upperMoved, s.moved[i]);
        }
    }
    s.lower.clear();
    s.upper.clear();
    for (std::size_t w = 0; w < windowSplit; ++w) {
        const int i = s.window[w];
        if (s.moved[i] >= upperMoved - marginMoved || s.along[i] > upperAlong - marginAlong) s.lower.push_back(i);
    }
    for (std::size_t w = windowSplit; w < s.window.size(); ++w) {
        const int i = s.window[w];
        if (s.moved[i] <= lowerMoved + marginMoved || s.along[i] < lowerAlong + marginAlong) s.upper.push_back(i);
    }
    // A selection nearly as large as the blocks saves nothing.
    if (static_cast<double>(s.lower.size()) * static_cast<double>(s.upper.size()) >
        0.25 * static_cast<double>(lowerCount) * static_cast<double>(upperCount)) {
        return false;
    }
    s.pairs.clear();
    for (int i : s.lower) {
        for (int j : s.upper) {
            if (s.moved[j] - s.moved[i] <= marginMoved || s.along[j] - s.along[i] < marginAlong) {
                s.pairs.emplace_back(position(i), position(j));
            }
        }
    }
    return true;
}

// The same for points held as a list of Point values.
template <typename T, typename Point, typename Parameter, typename Usable>
bool SelectCandidatePairs(const std::vector<Point>& points, const std::vector<int>& order, const BlockPairRange& range,
                          const T* normal, int normalDimension, const T* rotation, int rotationDimension, int dimension,
                          bool haveKnownBest, T knownBest, Parameter&& parameter, Usable&& usable, T& bound,
                          CandidateScratch& s) {
    return SelectCandidatePairsAt<T>([&](int i) { return points[i].coordinates.data(); }, order, range, normal,
                                     normalDimension, rotation, rotationDimension, dimension, haveKnownBest, knownBest,
                                     parameter, usable, bound, s);
}
