#pragma once
// The walk from facet to facet, written once for the single-precision faces
// of the engine's contract (kFace) and the double-precision faces of the
// robust walk (PreciseFace). Its steps live in FacetStepper
// (facet_stepper.h), which the walk on several threads (parallel_walk.h)
// takes as well: the two differ in their work lists and registries only.
//
// The region is the convex hull of the points of all orderings of the data,
// the point of an ordering being the weighted sum of the points in that
// order, weight i on the point at position i. Sorted by ascending projection
// on a direction u, the points give the region's farthest point in
// direction u. The walk finds the region's facets by moving from facet to
// neighbouring facet, turning a face's normal until the order changes.
//
// Glossary
//
//   face           A unit normal, the order of the points by their
//                  projection on it, and the tie groups of that order.
//                  `removedDofCount` counts what the ties fix: 0 for a
//                  vertex direction, d - 1 for a facet, d - 2 for a ridge.
//   tie group      A run of consecutive positions of a face's order whose
//                  points project equally on its normal: (start, size) at
//                  one index of `groupStarts` and `groupSizes`, listed by
//                  ascending start, each of two positions or more.
//   block          A run of a face's order that keeps its place as long as
//                  the normal turns without a new tie: a tie group, or a run
//                  of free positions that starts after a tie group, at
//                  position 0 or where the weight strictly increases
//                  (Block, blocks.h). Within a free block the weights are
//                  equal, so reordering it leaves the region's point alone.
//   critical pair  A point of one block with a point of the next block, a
//                  tie group taking part with its first position only
//                  (ForEachCriticalPairIn, face_ops.h). Only such a pair
//                  changes the region's point when its projections cross.
//   crossing       Where the turning normal n + t r makes a critical pair
//                  level: the crossing parameter t = -(n.c) / (c.r), c being
//                  the pair's difference, formed in CrossingFrom
//                  (face_ops.h). A turn takes the smallest t above the
//                  forward threshold, or else the most negative t
//                  (walk_thresholds.h).
//   split          A division of a tie group of L positions in two non-empty
//                  parts, as L bits: the set bits are the first part, the
//                  clear ones the second. It gives a ridge only when every
//                  part of two or more positions ends on a strictly larger
//                  weight than it starts with (AcceptSplit, splits.h).
//   ridge          The face between two neighbouring facets: a facet with one
//                  of its tie groups split, the first part ahead of the
//                  second (RidgeInto, face_ops.h). Ridges are never stored.
//   ridge identity The exact 128-bit fingerprint of a ridge's (or facet's)
//                  point values with their tie groups or weight groups
//                  (FaceIdentity); with a slot in the bit sets it is the
//                  ridge's key (RidgeKey), by which the hash table counts the
//                  facets that registered the ridge.
//   order log      The finished facets' orders, each kept as the few
//                  positions where it differs from the order of the facet it
//                  was reached from (OrderLog).
//   takeover       A double-precision walk going on from the state of a
//                  single-precision walk that broke down, instead of starting
//                  again (FacetWalk::TakeOver).
//
// The walk, step by step
//
//   1. Start facet (FacetStepper::Start). From the start direction (all
//      ones in single precision, a direction in general position in double
//      precision), d - 1 turns, each along a rotation that keeps the ties
//      made so far, reach a first facet. It goes on the work list.
//   2. Turn to the next tie (TurnToNextTie, face_ops.h). Over the critical
//      pairs of the face's blocks, the first crossing; the normal turns to it
//      and the pair becomes a tie: two groups merge, a group grows by one
//      point, or a new group of two forms.
//   3. Ridges: the split of tie groups (WalkSteps, first visit). Every
//      accepted split of every tie group of a facet is a ridge, 2^L - 2
//      splits for a group of L (ForEachAcceptedSplit); its key
//      (FacetStepper::RidgeKeys) is registered in the hash table. The facet
//      goes to the back of the work list, so that every facet found is
//      registered before any is finished.
//   4. Crossing (WalkSteps, second visit; FacetStepper::Cross). A ridge that
//      only this facet registered leads to a facet not found yet. The
//      ridge's rotation is turned round, if need be, so that the split's
//      first part stays ahead of its second, which leads away from this
//      facet; the turn of step 2 then sets the split group's pairs aside
//      (released: their parameter is zero up to rounding) and reaches the
//      facet beyond.
//   5. Storing. A new facet is checked against its order
//      (FacetStepper::Check; in double precision its normal is first
//      recomputed from its ties) and put at the front of the work list unless
//      its identity is known. At its second visit it is stored in the engine
//      (Finish), its order as changes in the order log.
//   6. Robust and precise takeover. When a single-precision turn finds no
//      crossing or a facet fails its check, the walk stops with a numerical
//      breakdown; a double-precision walk takes over its state when every
//      facet so far passes the double-precision check, and starts again
//      otherwise (ProcessAg::RunWalk). The region of every walk is checked
//      (certificate.h); when it fails, the ladder goes on to its next rung.
//   7. The tied method's hand-over. Data not in general position (repeated
//      points, lattices, coplanar groups) break every walk down or leave a
//      region that fails the checks; the ladder then hands over to the tied
//      method (ProcessAg::ComputeTiedRegion), which walks slightly perturbed
//      points with this same walk in double precision and snaps each facet
//      back to the data's ties.
#include <deque>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>
#include <boost/dynamic_bitset.hpp>
#include "engine/storage/compact_identity_set.h"
#include "engine/setup/process_ag.h"
#include "engine/walk/face_ops.h"
#include "engine/walk/facet_stepper.h"
#include "engine/numerics/splits.h"

// Tie groups of this size or more stop the literal walk (see ForEachSplit).
constexpr int kLiteralLargestGroup = 16;

// The sequential walk: its work list is a deque of the facets found, its
// registries the engine's hash table (the ridges) and a set of the facets'
// identities; the steps are the stepper's (facet_stepper.h).
template <typename Face>
class FacetWalk {
public:
    using T = ScalarOf<Face>;
    static constexpr bool kSingle = std::is_same<Face, kFace>::value;

    FacetWalk(ProcessAg& engine, WalkSettings<T> settings, std::function<void()> onFirstFacet)
        : e(engine), settings(settings), step(engine, settings, engine.largestInconsistency),
          onFirstFacet(std::move(onFirstFacet)) {
        // Each ridge is registered by its two facets, and looked up only
        // while open: the settled ones need not be kept.
        e.hashTable.KeepSettledRidges(false);
    }

    // Walks the facets into the engine's list; returns the outcome. A walk
    // that took over another one's state goes on from where that one stopped.
    int Run() {
        if (!pending.empty()) return Walk();
        Face start;
        if (!step.Start(start)) return QUORVEL_NUMERICAL_BREAKDOWN;
        if (!settings.literal && !step.Consistent(start)) return QUORVEL_NUMERICAL_BREAKDOWN;
        AddFound(std::move(start));
        if (onFirstFacet) onFirstFacet();
        return Walk();
    }

    // Takes over the state of a single-precision walk that broke down: its
    // finished facets stay, its marks and known facets stay, and every facet
    // still on its work list (the one whose crossing failed first) is carried
    // over with its normal recomputed from its ties.
    // False, with nothing taken, when a facet of the other walk does not pass
    // this walk's check: the other walk went astray before it stopped.
    template <typename Other>
    bool TakeOver(FacetWalk<Other>& from) {
        // Every facet must pass, so the order of the checks changes nothing
        // but how soon a failure shows: the facets still pending, which the
        // other walk reached last, go first.
        std::deque<Pending> carried;
        for (const auto& p : from.pending) {
            Face face = ConvertedFace<Face>(p.face);
            if (!step.CheckCarried(face)) return false;
            carried.push_back(
                Pending{std::move(face), p.visited, p.keys, p.identity, p.identified, p.parent, p.changes});
        }
        const bool allCarried = e.ForEachFacetWithOrder([&](std::size_t, Facet& finished) {
            Face face = ConvertedFace<Face>(finished);
            return step.CheckCarried(face);
        });
        if (!allCarried) return false;
        found = std::move(from.found);
        pending = std::move(carried);
        from.pending.clear();
        return true;
    }

    // Frees what the walk holds, for a walk that will not go on (one that
    // broke down and that the other walk does not take over).
    void Release() {
        found.clear();
        pending = std::deque<Pending>();
        step.Release();
        newKeys = std::vector<RidgeKey>();
        deferred = std::vector<RidgeKey>();
    }

private:
    template <typename>
    friend class FacetWalk;

    int Walk() {
        const int result = WalkSteps();
        RegisterDeferred();
        return result;
    }

    // The walk's steps. A first visit's registrations are made one step
    // later, so that the memory of their marks is loaded meanwhile; they are
    // all made before any ridge is looked up, and registrations do not
    // depend on each other's order, so the walk sees the same marks.
    int WalkSteps() {
        while (!pending.empty()) {
            Pending f = std::move(pending.front());
            pending.pop_front();
            if (!f.visited) {
                if (f.identified) {
                    e.hashTable.SetFacet(f.face.order, f.face.groupStarts, f.face.groupSizes, f.identity);
                } else {
                    e.hashTable.SetFacet(f.face.order, f.face.groupStarts, f.face.groupSizes);
                }
                if (!LiteralAllows(f.face) || !Visited(step.RidgeKeys(e.hashTable, f.face, newKeys))) return outcome;
                // The new keys' memory is loaded while the last step's keys
                // are registered.
                e.hashTable.Prefetch(newKeys);
                RegisterDeferred();
                deferred.swap(newKeys);
                f.keys = step.SpareKeys();
                f.keys.assign(deferred.begin(), deferred.end());
                f.visited = true;
                pending.push_back(std::move(f));
                continue;
            }
            // The keys of the first visit name the same ridges, in the same
            // order. The next facet to be finished is most often the one now
            // in front: its marks are loaded too.
            e.hashTable.Prefetch(f.keys);
            if (!pending.empty() && pending.front().visited) e.hashTable.Prefetch(pending.front().keys);
            RegisterDeferred();
            std::size_t next = 0;
            // The facets found now are reached from this one, which is
            // finished next, with the next index.
            crossingFrom = &f.face.order;
            const bool complete =
                LiteralAllows(f.face) &&
                Visited(step.ForEachSplit(
                    f.face, [&](std::size_t g, const boost::dynamic_bitset<>& split, int s, int K, int L) {
                        const RidgeKey& key = f.keys[next++];
                        const bool seen = settings.literal ? e.hashTable.SlotSeenTwice(key)
                                                           : e.hashTable.SeenTwiceOnceRegistered(key);
                        return seen || Cross(step.Ridge(f.face, g, split, s), K, L, key.identity);
                    }));
            crossingFrom = nullptr;
            if (!complete) {
                // Kept for a walk that takes over: it visits this facet's
                // ridges again, and finds again only facets already known.
                pending.push_front(std::move(f));
                return outcome;
            }
            if (settings.literal && settings.literalLimit != 0 && e.FacetCount() >= settings.literalLimit) break;
            // More facets than the data can have: the walk goes round in circles.
            if (static_cast<double>(e.FacetCount()) >= e.facetBound) return QUORVEL_NUMERICAL_BREAKDOWN;
            Finish(f);
            // A walk that starts again after another reports only counts the
            // other did not reach, so that the caller sees the count grow.
            if (e.progress && e.FacetCount() % e.progressInterval == 0 && e.FacetCount() > e.progressReported) {
                e.progressReported = e.FacetCount();
                if (e.progress(e.FacetCount()) != 0) return QUORVEL_CANCELLED;
            }
        }
        return QUORVEL_OK;
    }

private:
    struct Pending {
        Face face;
        bool visited;
        std::vector<RidgeKey> keys;  // of the facet's ridges, from its first visit
        FaceIdentity identity{};     // the facet's own, when `identified`
        bool identified = false;
        // The finished facet it was reached from, and where its order
        // differs from that one's; ProcessAg::kNoParent for a facet reached
        // otherwise.
        std::size_t parent = ProcessAg::kNoParent;
        std::vector<OrderLog::Change> changes{};
    };

    void RegisterDeferred() {
        e.hashTable.Register(deferred);
        deferred.clear();
    }

    // The literal walk crosses every split of a tie group, 2^L of them,
    // each at the cost of a turn over all points; a group this large makes
    // it run for minutes on rounded data, where a careful walk takes over
    // anyway. False, with a numerical breakdown, for such a group.
    bool LiteralAllows(const Face& f) {
        if (!settings.literal) return true;
        for (int size : f.groupSizes) {
            if (size >= kLiteralLargestGroup) {
                outcome = QUORVEL_NUMERICAL_BREAKDOWN;
                return false;
            }
        }
        return true;
    }

    // Whether every split was visited; a too large group makes the outcome
    // QUORVEL_TOO_MANY_TIES.
    bool Visited(SplitsVisited visited) {
        if (visited == SplitsVisited::GroupTooLarge) outcome = QUORVEL_TOO_MANY_TIES;
        return visited == SplitsVisited::All;
    }

    // Crosses the ridge q, of identity `ridge`, of a split of group (K, L)
    // to the facet beyond it.
    bool Cross(Face q, int K, int L, const FaceIdentity& ridge) {
        FaceIdentity identity;
        if (!step.Cross(q, K, L, e.hashTable, ridge, identity)) {
            outcome = QUORVEL_NUMERICAL_BREAKDOWN;
            return false;
        }
        if (settings.literal) return AddLiteral(std::move(q), identity);
        // Its entry among the known facets is loaded while it is checked.
        found.Prefetch(identity);
        if (!step.Check(q)) {
            outcome = QUORVEL_NUMERICAL_BREAKDOWN;
            return false;
        }
        AddFound(std::move(q), identity);
        return true;
    }

    // Puts a new facet on the work list unless it was found before: a facet
    // with the same tied point sets and weight groups is that facet again.
    void AddFound(Face face) {
        const FaceIdentity identity = e.hashTable.Identity(face.order, face.groupStarts, face.groupSizes);
        if (settings.literal) {
            AddLiteral(std::move(face), identity);
            return;
        }
        AddFound(std::move(face), identity);
    }

    // The literal walk puts every facet it reaches on the work list, and
    // would list a facet it reaches twice twice: it stops there instead,
    // so that a more careful walk takes over.
    bool AddLiteral(Face face, const FaceIdentity& identity) {
        if (AddFound(std::move(face), identity)) return true;
        outcome = QUORVEL_NUMERICAL_BREAKDOWN;
        return false;
    }

    // False when the facet was known.
    bool AddFound(Face face, const FaceIdentity& identity) {
        if (!found.insert(identity)) return false;
        Pending p{std::move(face), false, {}, identity, true};
        if (crossingFrom != nullptr && e.compactFacets) {
            p.parent = e.FacetCount();
            p.changes = step.SpareChanges();
            OrderLog::ChangesBetween(*crossingFrom, p.face.order, p.changes);
        }
        pending.push_front(std::move(p));
        return true;
    }

    // Stores a finished facet, in single precision, with its hyperplane
    // constant: the Facet its face makes, as Facet(kFace) makes it. The
    // room of the face and of its keys is kept for the faces and keys still
    // to come.
    void Finish(Pending& f) {
        Face& face = f.face;
        Facet& out = finishing;
        out.dimension = face.dimension;
        out.removedDofCount = face.removedDofCount;
        out.normal.dimension = face.normal.dimension;
        out.normal.coordinates.assign(face.normal.coordinates.begin(), face.normal.coordinates.end());
        out.groupStarts.swap(face.groupStarts);
        out.groupSizes.swap(face.groupSizes);
        out.order.swap(face.order);
        out.vertices.clear();
        out.polygonal = false;
        out.visited = false;
        out.absoluteMember = 0.0f;
        // The identities of its ridges, for the check that the stored
        // facets close up.
        FaceIdentity ridges{};
        for (const RidgeKey& key : f.keys) ridges ^= key.identity;
        e.StoreFacet(out, f.parent, f.changes, ridges);
        face.groupStarts.swap(out.groupStarts);
        face.groupSizes.swap(out.groupSizes);
        face.order.swap(out.order);
        step.KeepFace(std::move(face));
        step.KeepKeys(std::move(f.keys));
        step.KeepChanges(std::move(f.changes));
    }

    ProcessAg& e;
    WalkSettings<T> settings;
    FacetStepper<Face> step;
    std::function<void()> onFirstFacet;
    std::deque<Pending> pending;
    CompactIdentitySet found;
    // The keys of a first visit being collected, and those whose
    // registration is deferred to the next step.
    std::vector<RidgeKey> newKeys;
    std::vector<RidgeKey> deferred;
    // What finished facets leave for the next: a Facet to store them through.
    Facet finishing{kFace()};
    // The order of the facet whose ridges are being crossed.
    const std::vector<int>* crossingFrom = nullptr;
    int outcome = QUORVEL_NUMERICAL_BREAKDOWN;
};
