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
#include <utility>
#include <vector>

// Buffers of the selection, reused from turn to turn.
struct CandidateScratch {
    std::vector<double> along;   // projection on the normal, lower members then upper ones
    std::vector<double> across;  // projection on the rotation direction
    std::vector<double> moved;   // projection on normal + bound * rotation
    std::vector<int> lower;      // indices of the lower members that can take part
    std::vector<int> upper;      // indices of the upper members that can take part
    std::vector<std::pair<int, int>> pairs;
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
    double weightA = 0.0;  // largest sum of |n_k p_k|
    double weightB = 0.0;  // largest sum of |r_k p_k|
    for (int i = 0; i < total; ++i) {
        const auto* p = pointAt(order[position(i)]);
        // The projection on a direction, and the sum of its terms' sizes.
        auto project = [&](const T* direction, int m, double& projection, double& weight) {
            double sum = 0.0;
            double size = 0.0;
            for (int k = 0; k < m; ++k) {
                const double term = static_cast<double>(direction[k]) * p[k];
                sum += term;
                size += std::fabs(term);
            }
            projection = sum;
            weight = std::max(weight, size);
        };
        project(normal, mA, s.along[i], weightA);
        project(rotation, mB, s.across[i], weightB);
    }
    if (!std::isfinite(weightA) || !std::isfinite(weightB) || weightA > 1e300 || weightB > 1e300) return false;

    // The pair that crosses first in exact arithmetic, found from the far
    // side: start with the pair that overtakes last of all (fastest lower
    // member, slowest upper one) and move to the pair that is furthest
    // overtaken at the current parameter until the parameter stops falling.
    auto fastestLower = [&](double t) {
        int best = 0;
        for (int i = 1; i < lowerCount; ++i)
            if (s.along[i] + t * s.across[i] > s.along[best] + t * s.across[best]) best = i;
        return best;
    };
    auto slowestUpper = [&](double t) {
        int best = lowerCount;
        for (int i = lowerCount + 1; i < total; ++i)
            if (s.along[i] + t * s.across[i] < s.along[best] + t * s.across[best]) best = i;
        return best;
    };
    int x = 0;
    int y = lowerCount;
    for (int i = 1; i < lowerCount; ++i)
        if (s.across[i] > s.across[x]) x = i;
    for (int i = lowerCount + 1; i < total; ++i)
        if (s.across[i] < s.across[y]) y = i;
    if (!(s.across[x] > s.across[y])) return false;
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

    const T first = parameter(position(x), position(y));
    if (usable(position(x), position(y), first)) {
        bound = haveKnownBest && knownBest < first ? knownBest : first;
    } else if (haveKnownBest) {
        bound = knownBest;
    } else {
        return false;
    }
    if (!(bound > T(0)) || !std::isfinite(static_cast<double>(bound))) return false;

    // Rounding of the walk's computation in precision T (difference, scalar
    // product of m terms, division), and of the double-precision projections
    // above, as fractions of the weights.
    constexpr double u = std::numeric_limits<T>::epsilon() / 2;
    constexpr double ud = std::numeric_limits<double>::epsilon() / 2;
    const int m = std::max(mA, mB);
    const double gamma = m * u / (1.0 - m * u);
    const double relative = 1.01 * (gamma * (1.0 + u) + u + (m + 4) * ud);
    const double tiny = 16.0 * (m + 2) * static_cast<double>(std::numeric_limits<T>::denorm_min());
    const double B = static_cast<double>(bound) * (1.0 + 4.0 * u);
    const double marginMoved = 2.0 * relative * (weightA + B * weightB) * (1.0 + 4.0 * ud) + tiny * (1.0 + B);
    const double marginAlong = 2.0 * relative * weightA + tiny;
    if (!std::isfinite(marginMoved)) return false;

    double lowerMoved = -INFINITY;
    double lowerAlong = -INFINITY;
    double upperMoved = INFINITY;
    double upperAlong = INFINITY;
    for (int i = 0; i < total; ++i) {
        s.moved[i] = s.along[i] + B * s.across[i];
        if (i < lowerCount) {
            lowerMoved = std::max(lowerMoved, s.moved[i]);
            lowerAlong = std::max(lowerAlong, s.along[i]);
        } else {
            upperMoved = std::min(upperMoved, s.moved[i]);
            upperAlong = std::min(upperAlong, s.along[i]);
        }
    }
    s.lower.clear();
    s.upper.clear();
    for (int i = 0; i < lowerCount; ++i)
        if (s.moved[i] >= upperMoved - marginMoved || s.along[i] > upperAlong - marginAlong) s.lower.push_back(i);
    for (int i = lowerCount; i < total; ++i)
        if (s.moved[i] <= lowerMoved + marginMoved || s.along[i] < lowerAlong + marginAlong) s.upper.push_back(i);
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
