#pragma once
// Operations on faces written once for both precisions of the walk: the
// single-precision face (kFace) and the double-precision one (PreciseFace).
// The walk and its vocabulary are described at the top of
// engine/walk/facet_walk.h.
// Instantiated for float they perform exactly the arithmetic of the engine's
// named operations.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>
#include <boost/dynamic_bitset.hpp>
#include "engine/setup/process_ag.h"
#include "engine/numerics/blocks.h"
#include "engine/numerics/candidate_pairs.h"
#include "engine/numerics/fixed_dimension.h"
#include "engine/numerics/precise_rotation.h"
#include "engine/walk/walk_thresholds.h"

template <typename Face>
using ScalarOf = typename std::decay_t<decltype(std::declval<Face>().normal.coordinates)>::value_type;

// A face of one precision as a face of the other: the same tie groups and
// order, the normal converted coordinate by coordinate.
template <typename To, typename From>
To ConvertedFace(From from) {
    To to;
    to.dimension = from.dimension;
    to.removedDofCount = from.removedDofCount;
    to.normal.dimension = from.normal.dimension;
    to.normal.coordinates.assign(from.normal.coordinates.begin(), from.normal.coordinates.end());
    to.groupStarts = std::move(from.groupStarts);
    to.groupSizes = std::move(from.groupSizes);
    to.order = std::move(from.order);
    return to;
}

// Calls visit(lower, upper) with the indices of the points at consecutive
// positions of each tie group of a face, group after group, for at most
// `limit` pairs: their differences are the face's definition vectors.
template <typename Face, typename Visit>
void ForEachTiedPair(const Face& f, std::size_t limit, Visit&& visit) {
    std::size_t count = 0;
    for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
        const int s = f.groupStarts[g];
        for (int j = 0; j + 1 < f.groupSizes[g] && count < limit; ++j, ++count)
            visit(f.order[s + j], f.order[s + j + 1]);
    }
}

// Calls visit(x, y, lowerInGroup, upperInGroup, c) for every critical pair
// (see the glossary at the top of engine/walk/facet_walk.h) of a face whose blocks
// are `blocks`, in list order, c being the point at position y minus the
// point at position x.
// With `flat` the points' coordinates are read from it (row after row)
// instead of from the engine's points.
template <typename T, typename Visit>
void ForEachCriticalPairIn(const ProcessAg& engine, const std::vector<Block>& blocks, const std::vector<int>& order,
                           std::vector<T>& c, Visit&& visit, const T* flat = nullptr) {
    const int d = engine.dimension;
    c.resize(static_cast<std::size_t>(d));
    const auto du = static_cast<std::size_t>(d);
    auto pairs = [&](auto pointAt) {
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
            const Block& lower = blocks[i];
            const Block& upper = blocks[i + 1];
            const int lowerEnd = lower.isGroup ? lower.first + 1 : lower.end;
            const int upperEnd = upper.isGroup ? upper.first + 1 : upper.end;
            for (int x = lower.first; x < lowerEnd; ++x) {
                const auto* px = pointAt(order[x]);
                for (int y = upper.first; y < upperEnd; ++y) {
                    const auto* py = pointAt(order[y]);
                    for (int k = 0; k < d; ++k) c[k] = static_cast<T>(py[k]) - static_cast<T>(px[k]);
                    visit(x, y, lower.isGroup, upper.isGroup, c.data());
                }
            }
        }
    };
    if (flat != nullptr) {
        pairs([&](int i) { return flat + static_cast<std::size_t>(i) * du; });
    } else {
        pairs([&](int i) { return engine.points[i].coordinates.data(); });
    }
}

// The same for a face given by its tie groups and order.
template <typename T, typename Visit>
void ForEachCriticalPair(const ProcessAg& engine, const std::vector<int>& groupStarts,
                         const std::vector<int>& groupSizes, const std::vector<int>& order, std::vector<Block>& blocks,
                         std::vector<T>& c, Visit&& visit) {
    CollectBlocks(engine.weights, groupStarts, groupSizes, engine.pointCount, blocks);
    ForEachCriticalPairIn(engine, blocks, order, c, visit);
}

// The critical pair chosen for a turn.
struct Crossing {
    int lowerPosition = 0;
    int upperPosition = 0;
    bool lowerInGroup = false;
    bool upperInGroup = false;
    bool found = false;
};

// Records the tie between positions a < b of the chosen critical pair. When
// `moved` is given, every position whose point the update exchanges is
// added to it with the point it held before, once.
template <typename Face>
void UpdateTies(Face& f, const Crossing& c, const std::vector<float>& w, int n,
                std::vector<std::pair<int, int>>* moved = nullptr) {
    auto exchange = [&](int x, int y) {
        if (moved != nullptr) {
            for (int position : {x, y}) {
                bool known = false;
                for (const auto& m : *moved) known = known || m.first == position;
                if (!known) moved->emplace_back(position, f.order[position]);
            }
        }
        std::swap(f.order[x], f.order[y]);
    };
    int a = c.lowerPosition;
    int b = c.upperPosition;
    std::vector<int>& starts = f.groupStarts;
    std::vector<int>& sizes = f.groupSizes;
    std::size_t g = 0;  // first group whose start is greater than a
    while (g < starts.size() && starts[g] <= a) ++g;
    const bool hasG = g < starts.size();
    const bool hasH = g > 0;
    const std::size_t h = g - 1;  // the group before it, when there is one

    if (c.lowerInGroup && c.upperInGroup && hasG && hasH) {
        sizes[h] += sizes[g];
        starts.erase(starts.begin() + static_cast<std::ptrdiff_t>(g));
        sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(g));
    } else if (c.lowerInGroup && !c.upperInGroup && hasH) {
        const int m = sizes[h];
        sizes[h] = m + 1;
        if (b > a + m) exchange(a + m, b);
    } else if (!c.lowerInGroup && c.upperInGroup && hasG) {
        starts[g] -= 1;
        sizes[g] += 1;
        if (starts[g] > a) exchange(a, starts[g]);
    } else {
        int last = a;
        while (last + 1 < n && w[last + 1] == w[last]) ++last;
        if (last > a) {
            exchange(a, last);
            a = last;
        }
        if (b > 0 && w[b - 1] == w[b]) {
            int first = b;
            while (first > 0 && w[first - 1] == w[first]) --first;
            if (first < b) {
                exchange(b, first);
                b = first;
            }
        }
        starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(g), a);
        sizes.insert(sizes.begin() + static_cast<std::ptrdiff_t>(g), 2);
    }
}

// Buffers that a walk lends to the operations below, so that a turn or a
// check allocates nothing once they have grown.
template <typename T>
struct FaceScratch {
    std::vector<Block> blocks;
    std::vector<T> difference;
    CandidateScratch candidates;
    // The positions whose points the last turn exchanged, with the points
    // they held before it.
    std::vector<std::pair<int, int>> moved;
    // The engine's points in precision T, row after row, so that the inner
    // loop of a turn reads them without converting or following pointers.
    // A scratch serves the points of one engine, which do not change.
    std::vector<T> coordinates;
    // The positions where the engine's weight increases, once known.
    std::vector<int> increases;
    bool increasesKnown = false;
    // The two scalar products and the parameter of each pair of one point
    // with a block, in a turn.
    std::vector<T> alongs;
    std::vector<T> acrosses;
    std::vector<T> parameters;
};

// The blocks of a face, from the increases of the weights the scratch keeps.
template <typename T, typename Face>
void BlocksOf(const ProcessAg& engine, const Face& f, FaceScratch<T>& scratch) {
    if (!scratch.increasesKnown) {
        scratch.increases = WeightIncreases(engine.weights, engine.pointCount);
        scratch.increasesKnown = true;
    }
    CollectBlocksAt(scratch.increases, f.groupStarts, f.groupSizes, engine.pointCount, scratch.blocks);
}

// In double precision the engine's `walkCoordinates` (centred, rescaled,
// perhaps perturbed) stand in for the points when it has them.
template <typename T>
const T* CoordinatesFor(const ProcessAg& engine, FaceScratch<T>& scratch) {
    const auto d = static_cast<std::size_t>(engine.dimension);
    const std::size_t size = engine.points.size() * d;
    if constexpr (std::is_same<T, double>::value) {
        if (engine.walkCoordinates.size() == size) {
            if (scratch.coordinates.size() != size) scratch.coordinates = engine.walkCoordinates;
            return scratch.coordinates.data();
        }
    }
    if (scratch.coordinates.size() != size) {
        scratch.coordinates.resize(size);
        for (std::size_t i = 0; i < engine.points.size(); ++i)
            for (std::size_t k = 0; k < d; ++k)
                scratch.coordinates[i * d + k] = static_cast<T>(engine.points[i].coordinates[k]);
    }
    return scratch.coordinates.data();
}

// The crossing parameter of a critical pair from its two scalar products:
// turning a face's normal n along r, n + t r is orthogonal to c = py - px at
// t = -(n.c) / (c.r). The one place where the parameter is formed, for
// single values and lane by lane for vector types alike.
template <typename V>
V CrossingFrom(V along, V across) {
    return -along / across;
}

// The two scalar products n.c and c.r of c = py - px for points already in
// precision T, with D coordinates known at compile time: the same operations
// in the same order as CrossingParameter. Inlined into the turn's inner
// loop, where a call would cost more than the products.
template <typename T, int D>
__attribute__((always_inline)) inline void FixedCrossingProducts(const T* n, const T* r, const T* px, const T* py,
                                                                 T& along, T& across) {
    T c[D];
#pragma GCC unroll 8
    for (int k = 0; k < D; ++k) c[k] = py[k] - px[k];
    along = T(0);
#pragma GCC unroll 8
    for (int k = 0; k < D; ++k) along += n[k] * c[k];
    across = T(0);
#pragma GCC unroll 8
    for (int k = 0; k < D; ++k) across += c[k] * r[k];
}

// The crossing parameter from those products.
template <typename T, int D>
T FixedCrossingParameter(const T* n, const T* r, const T* px, const T* py) {
    T along;
    T across;
    FixedCrossingProducts<T, D>(n, r, px, py, along, across);
    return CrossingFrom(along, across);
}

// The two scalar products of the pairs from px0 to py0 and from px1 to py1,
// side by side: each lane performs the operations of FixedCrossingProducts
// in its order, and rounds as they do.
template <typename T, int D>
__attribute__((always_inline)) inline void FixedCrossingProductsPair(const T* n, const T* r, const T* px0, const T* px1,
                                                                     const T* py0, const T* py1, T* along, T* across) {
    typedef T Two __attribute__((vector_size(2 * sizeof(T))));
    Two c[D];
#pragma GCC unroll 8
    for (int k = 0; k < D; ++k) {
        const Two y = {py0[k], py1[k]};
        const Two x = {px0[k], px1[k]};
        c[k] = y - x;
    }
    Two a = {T(0), T(0)};
#pragma GCC unroll 8
    for (int k = 0; k < D; ++k) a += n[k] * c[k];
    Two b = {T(0), T(0)};
#pragma GCC unroll 8
    for (int k = 0; k < D; ++k) b += c[k] * r[k];
    along[0] = a[0];
    along[1] = a[1];
    across[0] = b[0];
    across[1] = b[1];
}

// The crossing parameters of those pairs, lane by lane as CrossingFrom.
template <typename T, int D>
__attribute__((always_inline)) inline void FixedCrossingParameterPair(const T* n, const T* r, const T* px0,
                                                                      const T* px1, const T* py0, const T* py1, T* t) {
    T along[2];
    T across[2];
    FixedCrossingProductsPair<T, D>(n, r, px0, px1, py0, py1, along, across);
    typedef T Two __attribute__((vector_size(2 * sizeof(T))));
    const Two a = {along[0], along[1]};
    const Two b = {across[0], across[1]};
    const Two q = CrossingFrom(a, b);
    t[0] = q[0];
    t[1] = q[1];
}

// The crossing parameters of count pairs from their products, several at a
// time: each lane rounds its quotient as a single division does.
template <typename T>
void Quotients(const T* alongs, const T* acrosses, T* parameters, std::size_t count) {
    typedef T Lanes __attribute__((vector_size(16)));
    constexpr std::size_t kWidth = sizeof(Lanes) / sizeof(T);
    std::size_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        Lanes a;
        Lanes b;
        std::memcpy(&a, alongs + i, sizeof a);
        std::memcpy(&b, acrosses + i, sizeof b);
        const Lanes t = CrossingFrom(a, b);
        std::memcpy(parameters + i, &t, sizeof t);
    }
    for (; i < count; ++i) parameters[i] = CrossingFrom(alongs[i], acrosses[i]);
}

// The crossing parameter of the difference c of a critical pair when a
// face's normal n (nd coordinates) turns along r (rd coordinates).
template <typename T>
T CrossingParameterOf(const T* n, int nd, const T* r, int rd, const T* c, int d) {
    return CrossingFrom(ScalarProductOf(n, nd, c, d), ScalarProductOf(c, d, r, rd));
}

// The crossing parameter of the critical pair from px to py, c = py - px
// being formed in precision T (into the room c).
template <typename T, typename P>
T CrossingParameter(const T* n, int nd, const T* r, int rd, const P* px, const P* py, int d, T* c) {
    for (int k = 0; k < d; ++k) c[k] = static_cast<T>(py[k]) - static_cast<T>(px[k]);
    return CrossingParameterOf(n, nd, r, rd, c, d);
}

// Whether lower < t < upper, for lower >= +0 and upper > lower, with one
// comparison instead of two: about half of all crossing parameters are
// positive, so a branch on t > lower alone would be mispredicted half the
// time, while t rarely lies in the interval. Non-negative floating-point
// numbers compare as their bit patterns do; -0, negative numbers and NaNs
// with the sign bit have patterns below +0's once the sign bit is flipped,
// other NaNs patterns above infinity's, so none of them lies in between.
template <typename T>
bool StrictlyBetween(T t, T lower, T upper) {
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    constexpr Bits kSign = Bits(1) << (8 * sizeof(T) - 1);
    auto ordered = [](T x) {
        Bits b;
        std::memcpy(&b, &x, sizeof b);
        return b ^ kSign;
    };
    const Bits low = ordered(lower);
    const Bits high = ordered(upper);
    if (!(low < high)) return false;
    return ordered(t) - low - 1 < high - low - 1;
}

// A face of no ties in d dimensions: the points in their given order, no
// degree of freedom removed; its normal is the caller's to set.
template <typename Face>
Face UntiedFace(int d, int n) {
    Face face;
    face.dimension = d;
    face.removedDofCount = 0;
    face.order.resize(static_cast<std::size_t>(n));
    std::iota(face.order.begin(), face.order.end(), 0);
    return face;
}

// The double-precision walks' start: a direction in general position, so
// that no tie of the data lies on it, and `order` (of n points, `points`
// row after row in d coordinates) sorted along it.
template <typename Face>
void PreciseStartDirection(const double* points, int n, int d, Face& start) {
    start.normal.dimension = d;
    start.normal.coordinates.resize(static_cast<std::size_t>(d));
    double square = 0.0;
    for (int k = 0; k < d; ++k) {
        const double x = 1.0 + 0.0137 * (k + 1) + 0.000173 * (k + 1) * (k + 1);
        start.normal.coordinates[k] = x;
        square += x * x;
    }
    for (double& x : start.normal.coordinates) x /= std::sqrt(square);
    std::vector<double> projection(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        const double* p = points + static_cast<std::size_t>(i) * static_cast<std::size_t>(d);
        for (int k = 0; k < d; ++k) s += start.normal.coordinates[k] * p[k];
        projection[i] = s;
    }
    std::stable_sort(start.order.begin(), start.order.end(),
                     [&](int a, int b) { return projection[a] < projection[b]; });
}

// What a double-precision face's ties leave free: the differences of its
// consecutive tied points, the direction that turns its normal without
// breaking them, and its normal recomputed from them, so that no rounding
// accumulates along a walk. Holds the scratch they reuse. `points` are the
// engine's points in double, row after row.
class TieDirections {
public:
    // The differences of consecutive tied points of f, at most d of them,
    // as rows of d; their number.
    template <typename Face>
    int Differences(const Face& f, const double* points, int d) {
        rows_.clear();
        int count = 0;
        ForEachTiedPair(f, static_cast<std::size_t>(d), [&](int lower, int upper) {
            const double* pl = points + static_cast<std::size_t>(lower) * d;
            const double* pu = points + static_cast<std::size_t>(upper) * d;
            for (int k = 0; k < d; ++k) rows_.push_back(pu[k] - pl[k]);
            ++count;
        });
        return count;
    }

    // The direction in which to turn f's normal without breaking its ties,
    // into r; empty when there is none.
    template <typename Face>
    void RotationInto(const Face& f, const double* points, int d, std::vector<double>& r) {
        const int count = Differences(f, points, d);
        const auto du = static_cast<std::size_t>(d);
        rows_.resize((static_cast<std::size_t>(count) + 1) * du);
        std::copy(f.normal.coordinates.begin(), f.normal.coordinates.begin() + d,
                  rows_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(count) * du));
        r.resize(du);
        if (!DirectionOutside(rows_.data(), count + 1, d, r.data(), outside_)) r.clear();
    }

    // A facet's normal recomputed from its ties, on the side of the old one;
    // unchanged for a face of fewer ties or where they do not fix it.
    template <typename Face>
    void Refine(Face& f, const double* points, int d) {
        if (f.removedDofCount != d - 1) return;
        const int count = Differences(f, points, d);
        refined_.resize(static_cast<std::size_t>(d));
        if (!DirectionOutside(rows_.data(), count, d, refined_.data(), outside_)) return;
        double dot = 0.0;
        for (int k = 0; k < d; ++k) dot += refined_[k] * f.normal.coordinates[k];
        if (dot < 0.0) {
            for (double& x : refined_) x = -x;
        }
        f.normal.coordinates.assign(refined_.begin(), refined_.end());
    }

private:
    std::vector<double> rows_;
    std::vector<double> refined_;
    OutsideScratch outside_;
};

// The ridge of facet f where tie group g is split in two: the split's
// first part (its s set bits, in group order) at the front of the group's
// positions, the rest at the back, each part of two or more a group of its
// own, one degree of freedom fewer removed. Written into q, whose room is
// reused.
template <typename Face>
void RidgeInto(const Face& f, std::size_t g, const boost::dynamic_bitset<>& split, int s, Face& q) {
    const int K = f.groupStarts[g];
    const int L = f.groupSizes[g];
    q.dimension = f.dimension;
    q.normal = f.normal;
    q.removedDofCount = f.removedDofCount > 0 ? f.removedDofCount - 1 : f.removedDofCount;
    q.groupStarts.clear();
    q.groupSizes.clear();
    q.groupStarts.reserve(f.groupStarts.size() + 1);
    q.groupSizes.reserve(f.groupSizes.size() + 1);
    for (std::size_t i = 0; i < f.groupStarts.size(); ++i) {
        if (i != g) {
            q.groupStarts.push_back(f.groupStarts[i]);
            q.groupSizes.push_back(f.groupSizes[i]);
            continue;
        }
        if (s > 1) {
            q.groupStarts.push_back(K);
            q.groupSizes.push_back(s);
        }
        if (L - s > 1) {
            q.groupStarts.push_back(K + s);
            q.groupSizes.push_back(L - s);
        }
    }
    q.order = f.order;
    int front = K;
    int back = K + L - 1;
    for (int bit = 0; bit < L; ++bit) {
        if (split[static_cast<std::size_t>(bit)]) {
            q.order[front++] = f.order[K + bit];
        } else {
            q.order[back--] = f.order[K + bit];
        }
    }
}

// Block pairs with at least this many critical pairs, and at least four per
// member (below that, narrowing down costs about what it saves), are
// narrowed down before their pairs are evaluated.
constexpr std::size_t kLargeBlockPair = 256;

// The pairs a turn sets aside: those inside [first, end), the tie being
// broken when crossing a ridge; none when first < 0.
struct ReleasedPairs {
    int first;
    int end;
    bool operator()(int x, int y) const { return first >= 0 && x >= first && y < end; }
};

// The forward crossing chosen so far: the smallest parameter above the
// threshold. In double precision an infinite parameter is a crossing a
// quarter turn ahead, which the robust walk takes too.
template <typename T>
struct ForwardChoice {
    Crossing best;
    T t;

    void Consider(T parameter, const Crossing& c, T threshold) {
        constexpr bool kPrecise = std::is_same<T, double>::value;
        const bool taken = kPrecise && !best.found ? parameter > threshold && parameter <= t
                                                   : StrictlyBetween(parameter, threshold, t);
        if (taken) {
            t = parameter;
            best = c;
        }
    }
};

// One turn of a face's normal to its next tie, in named steps:
//   1. SearchForward: over every pair of adjacent blocks, the critical pair
//      with the smallest crossing parameter above the forward threshold
//      (NarrowDown first for large block pairs, then EvaluateFixed with the
//      dimension known at compile time, or EvaluateEach);
//   2. SearchBackward, when nothing lies ahead: the most negative crossing;
//   3. TurnNormal to the chosen crossing;
//   4. RecordTie: the chosen pair becomes a tie, one more degree of freedom
//      removed.
// The hot loops work on local copies of the choice and of the pointers they
// read, so that the compiler keeps them in registers.
template <typename Face>
class NextTieTurn {
public:
    using T = ScalarOf<Face>;

    NextTieTurn(const ProcessAg& engine, Face& f, const std::vector<T>& r, int rd, const TurnLimits<T>& limits,
                int releasedFirst, int releasedEnd, FaceScratch<T>& scratch)
        : engine(engine),
          f(f),
          r(r.data()),
          rd(rd),
          rotationSize(static_cast<int>(r.size())),
          limits(limits),
          released{releasedFirst, releasedEnd},
          scratch(scratch),
          d(engine.dimension),
          nd(f.normal.dimension),
          n(f.normal.coordinates.data()),
          // The released pairs have a crossing parameter of zero up to
          // rounding and are never a new tie; with them set aside, every
          // other positive parameter is a real crossing.
          forwardThreshold(releasedFirst >= 0 ? T(0) : limits.forward),
          ahead{Crossing{}, limits.infinity} {}

    // Turns to the first crossing and records the new tie; false, with the
    // face unchanged, when there is no crossing.
    bool Run() {
        SearchForward();
        const bool forward = ahead.best.found;
        if (!forward && pairCount > 0) SearchBackward();
        const Crossing& chosen = forward ? ahead.best : behind;
        if (!chosen.found) return false;
        TurnNormal(forward);
        RecordTie(chosen);
        return true;
    }

private:
    static constexpr bool kPrecise = std::is_same<T, double>::value;

    // The points' coordinates as the turn reads them: the double-precision
    // walk's own (converted from the points they are the same values), the
    // engine's points in single precision.
    const T* PointAt(int index) const {
        if constexpr (kPrecise) {
            return preciseFlat + static_cast<std::size_t>(index) * static_cast<std::size_t>(d);
        } else {
            return engine.points[index].coordinates.data();
        }
    }

    // The crossing parameter of the pair at positions x < y.
    T Parameter(int x, int y) const {
        return CrossingParameter(n, nd, r, rd, PointAt(f.order[x]), PointAt(f.order[y]), d, scratch.difference.data());
    }

    void SearchForward() {
        if constexpr (kPrecise) preciseFlat = CoordinatesFor(engine, scratch);
        scratch.difference.resize(static_cast<std::size_t>(d));
        // With the normal and the rotation of the data's dimension the scalar
        // products run over all d coordinates, which the fixed-size loop unrolls.
        const bool fixedDimension = nd == d && rd == d && rotationSize >= d;
        flat = fixedDimension ? CoordinatesFor(engine, scratch) : nullptr;
        BlocksOf(engine, f, scratch);
        const std::vector<Block>& blocks = scratch.blocks;
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
            const Block& lower = blocks[i];
            const Block& upper = blocks[i + 1];
            // A tie group takes part with its first position only.
            const BlockPairRange range{lower.first, lower.isGroup ? lower.first + 1 : lower.end, upper.first,
                                       upper.isGroup ? upper.first + 1 : upper.end};
            const auto lowerCount = static_cast<std::size_t>(range.lowerEnd - range.lowerFirst);
            const auto upperCount = static_cast<std::size_t>(range.upperEnd - range.upperFirst);
            const std::size_t count = lowerCount * upperCount;
            pairCount += count;
            if (count >= kLargeBlockPair && count >= 4 * (lowerCount + upperCount) && NarrowDown(range, lower, upper)) {
                continue;
            }
            auto evaluateFixed = [&](auto fixed) { EvaluateFixed<decltype(fixed)::value>(range, lower, upper); };
            if (fixedDimension && WithFixedDimension(d, evaluateFixed)) continue;
            EvaluateEach(range, lower, upper);
        }
    }

    // A large block pair: only the pairs that can cross first are evaluated.
    // True when that settled the block pair; otherwise the choice before it
    // is restored and every pair is to be evaluated.
    bool NarrowDown(const BlockPairRange& range, const Block& lower, const Block& upper) {
        T bound = T(0);
        auto usable = [&](int x, int y, T t) { return !released(x, y) && t > forwardThreshold && t < limits.infinity; };
        auto parameter = [&](int x, int y) { return Parameter(x, y); };
        auto pointAt = [&](int index) { return PointAt(index); };
        const ForwardChoice<T> before = ahead;
        if (SelectCandidatePairsAt<T>(pointAt, f.order, range, n, nd, r, rd, d, ahead.best.found, ahead.t, parameter,
                                      usable, bound, scratch.candidates)) {
            for (const auto& [x, y] : scratch.candidates.pairs) {
                if (released(x, y)) continue;
                ahead.Consider(Parameter(x, y), Crossing{x, y, lower.isGroup, upper.isGroup, true}, forwardThreshold);
            }
            if (ahead.best.found && ahead.t <= bound) return true;
        }
        ahead = before;
        return false;
    }

    // Every pair of the block pair, in list order, with D coordinates known
    // at compile time. With several pairs per point the divisions are made
    // side by side once the products are known, and the pairs are then
    // taken in list order.
    template <int D>
    void EvaluateFixed(const BlockPairRange& range, const Block& lower, const Block& upper) {
        const T* const points = flat;
        const int* const order = f.order.data();
        const T* const normal = n;
        const T* const rotation = r;
        const T threshold = forwardThreshold;
        const ReleasedPairs set = released;
        ForwardChoice<T> choice = ahead;
        auto at = [&](int position) { return points + static_cast<std::size_t>(order[position]) * D; };
        const auto width = static_cast<std::size_t>(range.upperEnd - range.upperFirst);
        if (width == 1) {
            // One upper point: two lower points side by side, each lane
            // with the operations of FixedCrossingParameter, then taken in
            // list order.
            const int y = range.upperFirst;
            const T* py = at(y);
            int x = range.lowerFirst;
            for (; x + 2 <= range.lowerEnd; x += 2) {
                T t[2];
                FixedCrossingParameterPair<T, D>(normal, rotation, at(x), at(x + 1), py, py, t);
                for (int lane = 0; lane < 2; ++lane) {
                    if (set(x + lane, y)) continue;
                    choice.Consider(t[lane], Crossing{x + lane, y, lower.isGroup, upper.isGroup, true}, threshold);
                }
            }
            if (x < range.lowerEnd && !set(x, y)) {
                choice.Consider(FixedCrossingParameter<T, D>(normal, rotation, at(x), py),
                                Crossing{x, y, lower.isGroup, upper.isGroup, true}, threshold);
            }
            ahead = choice;
            return;
        }
        if (width < 4) {
            for (int x = range.lowerFirst; x < range.lowerEnd; ++x) {
                const T* px = at(x);
                for (int y = range.upperFirst; y < range.upperEnd; ++y) {
                    if (set(x, y)) continue;
                    choice.Consider(FixedCrossingParameter<T, D>(normal, rotation, px, at(y)),
                                    Crossing{x, y, lower.isGroup, upper.isGroup, true}, threshold);
                }
            }
            ahead = choice;
            return;
        }
        scratch.alongs.resize(width);
        scratch.acrosses.resize(width);
        scratch.parameters.resize(width);
        T* const alongs = scratch.alongs.data();
        T* const acrosses = scratch.acrosses.data();
        T* const parameters = scratch.parameters.data();
        for (int x = range.lowerFirst; x < range.lowerEnd; ++x) {
            const T* px = at(x);
            std::size_t k = 0;
            for (; k + 2 <= width; k += 2) {
                const int y = range.upperFirst + static_cast<int>(k);
                FixedCrossingProductsPair<T, D>(normal, rotation, px, px, at(y), at(y + 1), alongs + k, acrosses + k);
            }
            for (; k < width; ++k) {
                const int y = range.upperFirst + static_cast<int>(k);
                FixedCrossingProducts<T, D>(normal, rotation, px, at(y), alongs[k], acrosses[k]);
            }
            Quotients(alongs, acrosses, parameters, width);
            for (std::size_t k = 0; k < width; ++k) {
                const int y = range.upperFirst + static_cast<int>(k);
                if (set(x, y)) continue;
                choice.Consider(parameters[k], Crossing{x, y, lower.isGroup, upper.isGroup, true}, threshold);
            }
        }
        ahead = choice;
    }

    // Every pair of the block pair, in list order, in any dimension.
    void EvaluateEach(const BlockPairRange& range, const Block& lower, const Block& upper) {
        const T threshold = forwardThreshold;
        const ReleasedPairs set = released;
        ForwardChoice<T> choice = ahead;
        for (int x = range.lowerFirst; x < range.lowerEnd; ++x) {
            for (int y = range.upperFirst; y < range.upperEnd; ++y) {
                if (set(x, y)) continue;
                choice.Consider(Parameter(x, y), Crossing{x, y, lower.isGroup, upper.isGroup, true}, threshold);
            }
        }
        ahead = choice;
    }

    // Backward: the most negative crossing at or below -forward. The blocks
    // collected for the forward search still hold.
    void SearchBackward() {
        ForEachCriticalPairIn<T>(
            engine, scratch.blocks, f.order, scratch.difference,
            [&](int x, int y, bool lowerInGroup, bool upperInGroup, const T* c) {
                if (released(x, y)) return;
                const T t = CrossingParameterOf(n, nd, r, rd, c, d);
                if (t <= -limits.forward && t < t2) {
                    t2 = t;
                    behind = Crossing{x, y, lowerInGroup, upperInGroup, true};
                }
            },
            preciseFlat);
    }

    // The normal turned to the chosen crossing, of unit length again.
    void TurnNormal(bool forward) {
        const T t1 = ahead.t;
        std::vector<T>& nc = f.normal.coordinates;
        if constexpr (kPrecise) {
            // The new normal as a n + b r with a^2 + b^2 = 1, without overflow
            // for very large or infinite parameters.
            double a = 0.0;
            double b = 0.0;
            const double t = forward ? t1 : t2;
            if (std::isinf(t)) {
                b = forward ? 1.0 : -std::copysign(1.0, t);
            } else {
                const double h = std::hypot(1.0, t);
                a = forward ? 1.0 / h : -1.0 / h;
                b = forward ? t / h : -t / h;
            }
            for (int i = 0; i < nd; ++i) nc[i] = a * nc[i] + b * r[i];
        } else {
            const T t = forward ? t1 : t2;
            for (int i = 0; i < nd; ++i) nc[i] = forward ? nc[i] + t1 * r[i] : -nc[i] + r[i] * -t2;
            const T s = t * t + T(1);
            const T factor = static_cast<T>(1.0 / std::sqrt(static_cast<double>(s)));
            for (int i = 0; i < nd; ++i) nc[i] = nc[i] * factor;
        }
    }

    // The chosen pair tied, the exchanged positions noted in the scratch.
    void RecordTie(const Crossing& chosen) {
        scratch.moved.clear();
        UpdateTies(f, chosen, engine.weights, engine.pointCount, &scratch.moved);
        if (f.removedDofCount < d - 1) f.removedDofCount += 1;
    }

    const ProcessAg& engine;
    Face& f;
    const T* const r;
    const int rd;
    const int rotationSize;
    const TurnLimits<T> limits;
    const ReleasedPairs released;
    FaceScratch<T>& scratch;
    const int d;
    const int nd;
    const T* const n;
    const T forwardThreshold;
    // The double-precision walk's coordinates, and the coordinates of the
    // fixed-dimension loops (null when those do not apply).
    const T* preciseFlat = nullptr;
    const T* flat = nullptr;
    std::size_t pairCount = 0;
    ForwardChoice<T> ahead;
    Crossing behind;
    T t2 = T(1);
};

// Turns f's normal along r to the first crossing and records the new tie;
// false, with f unchanged, when there is no crossing. Pairs inside
// [releasedFirst, releasedEnd) are the tie being broken when crossing a ridge.
template <typename Face>
bool TurnToNextTie(const ProcessAg& engine, Face& f, const std::vector<ScalarOf<Face>>& r, int rd,
                   const TurnLimits<ScalarOf<Face>>& limits, int releasedFirst, int releasedEnd,
                   FaceScratch<ScalarOf<Face>>& scratch) {
    return NextTieTurn<Face>(engine, f, r, rd, limits, releasedFirst, releasedEnd, scratch).Run();
}

// The largest disagreement between a face's order and the projections on its
// normal: a point of a block above a point of the next block, or the spread
// of a tie group. Infinite for a non-finite normal.
template <typename Face>
double Inconsistency(const ProcessAg& engine, const Face& f, FaceScratch<ScalarOf<Face>>& scratch) {
    const int d = engine.dimension;
    for (int k = 0; k < d; ++k) {
        if (!std::isfinite(static_cast<double>(f.normal.coordinates[k]))) return INFINITY;
    }
    BlocksOf(engine, f, scratch);
    const auto* points = CoordinatesFor(engine, scratch);
    const auto* normal = f.normal.coordinates.data();
    // The projections in double precision, k = 0 to d - 1 in turn; with d
    // known at compile time the loop is unrolled, in the same order.
    auto worstWith = [&](auto fixed) {
        constexpr int D = decltype(fixed)::value;
        const int dims = D > 0 ? D : d;
        auto projection = [&](int position) {
            const auto* p = points + static_cast<std::size_t>(f.order[position]) * static_cast<std::size_t>(dims);
            double sum = 0.0;
#pragma GCC unroll 8
            for (int k = 0; k < dims; ++k) sum += static_cast<double>(normal[k]) * static_cast<double>(p[k]);
            return sum;
        };
        double previousHighest = -INFINITY;
        double worst = 0.0;
        for (const Block& b : scratch.blocks) {
            double lowest = INFINITY;
            double highest = -INFINITY;
            for (int j = b.first; j < b.end; ++j) {
                const double x = projection(j);
                lowest = std::min(lowest, x);
                highest = std::max(highest, x);
            }
            worst = std::max(worst, previousHighest - lowest);
            if (b.isGroup) worst = std::max(worst, highest - lowest);
            previousHighest = highest;
        }
        return worst;
    };
    double worst = 0.0;
    if (!WithFixedDimension(d, [&](auto fixed) { worst = worstWith(fixed); })) {
        worst = worstWith(std::integral_constant<int, 0>{});
    }
    return worst;
}
