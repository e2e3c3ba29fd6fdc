#pragma once
// The steps of one walk from facet to facet, written once for the sequential
// walk (FacetWalk, facet_walk.h) and the walk on several threads
// (parallel_walk.cpp): the start facet, the crossing of a ridge, the
// refinement and check of a facet reached, the making of ridges and of
// their keys, and the buffers all of them reuse. The walks differ only in
// their work lists and in the registries of the facets and ridges known.
// The vocabulary is that of the glossary at the top of facet_walk.h.
#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>
#include <boost/dynamic_bitset.hpp>
#include "engine/setup/process_ag.h"
#include "engine/storage/hash_table.h"
#include "engine/storage/order_log.h"
#include "engine/walk/face_ops.h"
#include "engine/numerics/precise_face.h"
#include "engine/numerics/precise_rotation.h"
#include "engine/numerics/splits.h"

// The numeric settings of one walk.
template <typename T>
struct WalkSettings {
    TurnLimits<T> turn;            // thresholds of the crossing parameter
    T orientation;                 // r.v below this turns r around
    double tolerance;              // largest inconsistency a facet may show
    bool literal = false;          // walk without the mends, for measurements
    std::size_t literalLimit = 0;  // facets after which a literal walk stops
};

template <typename Face>
class FacetStepper {
public:
    using T = ScalarOf<Face>;
    static constexpr bool kSingle = std::is_same<Face, kFace>::value;

    // The inconsistency of every facet checked raises `largestInconsistency`
    // to it when larger.
    FacetStepper(const ProcessAg& engine, const WalkSettings<T>& settings, double& largestInconsistency)
        : e(engine), settings(settings), largest(largestInconsistency) {}

    const WalkSettings<T>& Settings() const { return settings; }

    // The first facet, into `start`: from the start direction (all ones in
    // single precision, a direction in general position in double), d - 1
    // turns, each along a rotation that keeps the ties made so far and
    // followed by a refinement. False on a numerical breakdown.
    bool Start(Face& start) {
        start = StartFace();
        for (int step = 0; step + 1 < e.dimension; ++step) {
            RotationInto(start, rotation);
            if (rotation.empty() ||
                !TurnToNextTie(e, start, rotation, e.dimension, settings.turn, -1, -1, scratch)) {
                return false;
            }
            Refine(start);
        }
        return true;
    }

    // Crosses the ridge q of a split of tie group (K, L), whose identity is
    // `ridge`, to the facet beyond it, which q then holds. The ridge's
    // rotation is turned round, if need be, so that the split's first part
    // stays ahead of its second; the turn sets the split group's pairs aside
    // (except in the literal walk). The facet's identity, updated from the
    // ridge's where the crossing changed values, comes from `table` into
    // `identity`. False on a numerical breakdown.
    bool Cross(Face& q, int K, int L, const HashTable& table, const FaceIdentity& ridge, FaceIdentity& identity) {
        const int d = e.dimension;
        across.resize(static_cast<std::size_t>(d));
        if constexpr (kSingle) {
            const std::vector<float>& pa = e.points[q.order[K + L - 1]].coordinates;
            const std::vector<float>& pb = e.points[q.order[K]].coordinates;
            for (int i = 0; i < d; ++i) across[i] = static_cast<T>(pa[i]) - static_cast<T>(pb[i]);
        } else {
            const T* points = CoordinatesFor(e, scratch);
            const T* pa = points + static_cast<std::size_t>(q.order[K + L - 1]) * static_cast<std::size_t>(d);
            const T* pb = points + static_cast<std::size_t>(q.order[K]) * static_cast<std::size_t>(d);
            for (int i = 0; i < d; ++i) across[i] = pa[i] - pb[i];
        }
        RotationInto(q, rotation);
        if (rotation.empty()) return false;
        // Turn away from the facet, keeping the split's first part ahead.
        if (ScalarProductOf(rotation.data(), d, across.data(), d) < settings.orientation) {
            for (T& c : rotation) c = -c;
        }
        ridgeStarts.assign(q.groupStarts.begin(), q.groupStarts.end());
        ridgeSizes.assign(q.groupSizes.begin(), q.groupSizes.end());
        const int releasedFirst = settings.literal ? -1 : K;
        const int releasedEnd = settings.literal ? -1 : K + L;
        if (!TurnToNextTie(e, q, rotation, d, settings.turn, releasedFirst, releasedEnd, scratch)) return false;
        // The new facet differs from the ridge only in a few positions.
        identity = table.IdentityAfter(ridge, ridgeStarts, ridgeSizes, scratch.moved, q.order, q.groupStarts,
                                       q.groupSizes);
        return true;
    }

    // In double precision a facet's normal is recomputed from its ties, so
    // that no rounding accumulates along the walk; in single precision it
    // stays.
    void Refine(Face& f) const {
        if constexpr (!kSingle) {
            tieDirections.Refine(f, CoordinatesFor(e, scratch), e.dimension);
        } else {
            (void)f;
        }
    }

    // Whether a facet is consistent with its order within the walk's
    // tolerance; its inconsistency is recorded.
    bool Consistent(const Face& f) const {
        const double worst = Inconsistency(e, f, scratch);
        largest = std::max(largest, worst);
        return worst <= settings.tolerance;
    }

    // A facet reached: refined, then checked.
    bool Check(Face& f) const {
        Refine(f);
        return Consistent(f);
    }

    // A facet of another walk, its normal recomputed from its ties: whether
    // it passes this walk's check (not recorded).
    bool CheckCarried(Face& f) const {
        Refine(f);
        return Inconsistency(e, f, scratch) <= settings.tolerance;
    }

    // The ridge of f where tie group g is split by `split` (s bits set), in
    // the room of a face a finished facet left.
    Face Ridge(const Face& f, std::size_t g, const boost::dynamic_bitset<>& split, int s) {
        Face q = SpareFace();
        RidgeInto(f, g, split, s, q);
        return q;
    }

    // Calls visit(g, split, s, K, L) for every accepted split of every tie
    // group (K, L) of f, in order (ForEachAcceptedSplit).
    template <typename Visit>
    SplitsVisited ForEachSplit(const Face& f, Visit&& visit) {
        return ForEachAcceptedSplit(e.weights, f.groupStarts, f.groupSizes, split, std::forward<Visit>(visit));
    }

    // The keys of f's ridges, one for each accepted split in the order of
    // ForEachSplit, into `keys`; `table` is set to f already
    // (HashTable::SetFacet). May be called while ForEachSplit visits.
    SplitsVisited RidgeKeys(HashTable& table, const Face& f, std::vector<RidgeKey>& keys) {
        keys.clear();
        return ForEachAcceptedSplit(e.weights, f.groupStarts, f.groupSizes, keySplit,
                                    [&](std::size_t g, const boost::dynamic_bitset<>& s, int count, int, int) {
                                        keys.push_back(
                                            table.SplitKey(f.order, f.groupStarts, f.groupSizes, g, s, count));
                                        return true;
                                    });
    }

    // The same keys for registries of identities alone (their slots are
    // left 0), for f of identity `identity`, without setting `table` to f.
    SplitsVisited RidgeIdentities(HashTable& table, const Face& f, const FaceIdentity& identity,
                                  std::vector<RidgeKey>& keys) {
        keys.clear();
        return ForEachAcceptedSplit(
            e.weights, f.groupStarts, f.groupSizes, keySplit,
            [&](std::size_t g, const boost::dynamic_bitset<>& s, int count, int, int) {
                keys.push_back(RidgeKey{0, table.SplitIdentity(identity, f.order, f.groupStarts, f.groupSizes, g, s,
                                                               count)});
                return true;
            });
    }

    // The room of finished facets' faces, keys and order changes, kept for
    // the facets still to come, so that a facet costs no allocation once the
    // walk is going. A buffer taken is empty.
    void KeepFace(Face&& face) {
        if (spareFaces.size() < kSpares) spareFaces.push_back(std::move(face));
    }
    void KeepKeys(std::vector<RidgeKey>&& keys) {
        if (spareKeys.size() < kSpares) spareKeys.push_back(std::move(keys));
    }
    void KeepChanges(std::vector<OrderLog::Change>&& changes) {
        if (spareChanges.size() < kSpares) spareChanges.push_back(std::move(changes));
    }
    std::vector<RidgeKey> SpareKeys() { return Taken(spareKeys); }
    std::vector<OrderLog::Change> SpareChanges() { return Taken(spareChanges); }

    // Frees the spare room, for a walk that will not go on.
    void Release() {
        spareFaces = std::vector<Face>();
        spareKeys = std::vector<std::vector<RidgeKey>>();
        spareChanges = std::vector<std::vector<OrderLog::Change>>();
    }

private:
    Face StartFace() const {
        const int d = e.dimension;
        const int n = e.pointCount;
        Face start = UntiedFace<Face>(d, n);
        if constexpr (kSingle) {
            start.normal = Vector(d);
            Normalize(start.normal);
        } else {
            PreciseStartDirection(CoordinatesFor(e, scratch), n, d, start);
        }
        return start;
    }

    // The direction in which to turn a face's normal without breaking its
    // ties, into r, whose room is reused; empty when there is none.
    void RotationInto(const Face& f, std::vector<T>& r) const {
        if constexpr (kSingle) {
            e.FindRotDirectionInto(f, rotationVector, rotationMatrix);
            r.assign(rotationVector.coordinates.begin(), rotationVector.coordinates.end());
        } else {
            tieDirections.RotationInto(f, CoordinatesFor(e, scratch), e.dimension, r);
        }
    }

    Face SpareFace() {
        if (spareFaces.empty()) return Face();
        Face face = std::move(spareFaces.back());
        spareFaces.pop_back();
        return face;
    }

    template <typename Buffer>
    static Buffer Taken(std::vector<Buffer>& spares) {
        if (spares.empty()) return Buffer();
        Buffer taken = std::move(spares.back());
        spares.pop_back();
        taken.clear();
        return taken;
    }

    const ProcessAg& e;
    WalkSettings<T> settings;
    double& largest;
    // Buffers reused by every turn, check and split.
    mutable FaceScratch<T> scratch;
    // Buffers of the double-precision rotation and normal, and of the
    // single-precision rotation's system.
    mutable TieDirections tieDirections;
    mutable Vector rotationVector{0};
    mutable std::vector<float> rotationMatrix;
    // The splits of the facet whose ridges are crossed, and of a facet whose
    // ridges' keys are made meanwhile.
    boost::dynamic_bitset<> split;
    boost::dynamic_bitset<> keySplit;
    // The rotation of a turn; the difference of the split group's outer
    // points and the ridge's tie groups (before the turn changes them) when
    // crossing.
    std::vector<T> rotation;
    std::vector<T> across;
    std::vector<int> ridgeStarts;
    std::vector<int> ridgeSizes;
    static constexpr std::size_t kSpares = 16;
    std::vector<Face> spareFaces;
    std::vector<std::vector<RidgeKey>> spareKeys;
    std::vector<std::vector<OrderLog::Change>> spareChanges;
};
