#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>
#include "geometry/data_vector.h"
#include "geometry/facet.h"
#include "engine/setup/checked_sum.h"
#include "engine/storage/facet_store.h"
#include "engine/storage/hash_table.h"
#include "geometry/kface.h"
#include "engine/storage/order_log.h"
#include "quorvel/point.h"
#include "quorvel/outcome.h"
#include "quorvel/vector.h"
#include "quorvel/export.h"

struct VertexScratch;
class TiedRegionBuilder;

// The region engine: all the state of one computation of a trimmed region.
class QUORVEL_API ProcessAg {
public:
    std::vector<Point> points;
    Point centre;
    std::string notion;
    std::vector<Facet> facets;
    float alpha;
    // The work list of the interface. The walks keep their own work lists
    // (FacetWalk's `pending`), so it stays empty; kept for callers that read it.
    std::deque<Facet> pendingFacets;
    int dimension;
    int pointCount;
    Vector direction;
    std::vector<float> weights;
    HashTable hashTable;

    // How the walk ended: QUORVEL_OK, QUORVEL_OK_ROBUST, QUORVEL_SINGLE_POINT,
    // QUORVEL_TOO_MANY_TIES, QUORVEL_NUMERICAL_BREAKDOWN,
    // QUORVEL_DEGENERATE_DATA, QUORVEL_INVALID_ARGUMENT, QUORVEL_CANCELLED or
    // QUORVEL_OUT_OF_MEMORY.
    int outcome = QUORVEL_OK;

    // Why the engine's input gives no region, found when it was built:
    // QUORVEL_ALPHA_OUT_OF_RANGE, QUORVEL_WEIGHT_COUNT or QUORVEL_BAD_WEIGHTS
    // ("general" weights that are negative, not finite or all 0); QUORVEL_OK
    // otherwise. The walk ends with it.
    int setupOutcome = QUORVEL_OK;

    // Optional: called with the number of facets finished so far, every
    // `progressInterval` facets; a non-zero return cancels the walk.
    std::function<int(std::size_t)> progress;
    std::size_t progressInterval = 1024;
    // The largest count reported so far.
    std::size_t progressReported = 0;
    // Optional: called by the vertex routines with the number of facets
    // whose vertices are done, every `progressInterval` facets and every
    // kVertexProgressStep vertices; a non-zero return stops them with the
    // outcome QUORVEL_CANCELLED.
    std::function<int(std::size_t)> vertexProgress;
    static constexpr std::size_t kVertexProgressStep = 65536;
    // Optional: true once the computation has taken the memory it may. The
    // passes of the tied method over its pieces ask it as they go and stop
    // with QUORVEL_OUT_OF_MEMORY; the walks and the vertex routines are
    // stopped through their progress calls.
    std::function<bool()> memoryExhausted;
    // The passes over the finished facets after the walk (the checks, the
    // tied method's merging of its pieces) report `pollPhase` (a
    // RegionPhase; -1: none, as in the vertex routines, which report to
    // vertexProgress) through phasePoll: once as the pass starts and every
    // kPollInterval facets. A non-zero return cancels, and `cancelled` stays
    // set so that no later phase or walk runs.
    static constexpr std::size_t kPollInterval = 4096;
    int pollPhase = -1;
    std::function<int(int phase, std::size_t count)> phasePoll;
    bool cancelled = false;
    // Reports `count` in `phase` to phasePoll; true when the computation is
    // cancelled (now or before).
    bool Cancelled(int phase, std::size_t count);
    // Sets pollPhase for its lifetime and reports the phase's start with the
    // facets found.
    class PollScope {
    public:
        PollScope(ProcessAg& engine, int phase);
        ~PollScope() { engine_.pollPhase = previous_; }
        PollScope(const PollScope&) = delete;
        PollScope& operator=(const PollScope&) = delete;

    private:
        ProcessAg& engine_;
        int previous_;
    };

    // Seconds from the start of ComputeHyperplanes to the first facet, and
    // to its end, measured on a steady clock of the engine's own.
    double firstFacetSeconds = 0.0;
    double walkSeconds = 0.0;

    // The largest disagreement between a facet's order and its normal seen
    // by the walk's per-facet check, in the units of the data.
    mutable double largestInconsistency = 0.0;

    // When true (the file entry point), the engine assigns the exported
    // `stat_direction` before it sorts and calls RecordTime after the first
    // facet. When false it touches no process-wide state.
    bool useGlobals = true;

    // Which walk computes the region: the single-precision one, falling back
    // on the double-precision one when it breaks down (Automatic), or only
    // one of them.
    enum class Precision { Automatic, Single, Double };
    Precision precision = Precision::Automatic;

    // The ladder of methods (engine/method_ladder.h): the methods in the
    // order they are tried, each one walk from facet to facet. The literal
    // walk, the walk with its mends in single precision (taken over in double
    // precision when it breaks down), the double-precision walk from the
    // start, and the walk of perturbed data whose facets are snapped back to
    // the data's ties. ComputeHyperplanes starts at `firstMethod` and goes on
    // to the next rung whenever a walk fails or its facets fail the checks
    // (region_gate.h);
    // `method` is the walk whose facets the engine holds, and
    // `certificateFailure` says why the last checked walk failed them.
    enum class WalkMethod { Literal, Mended, Precise, Tied };
    WalkMethod firstMethod = WalkMethod::Literal;
    // The last walk ComputeHyperplanes tries under `precision` (the tied
    // method comes after it, in the ladder).
    WalkMethod LastWalk() const { return precision == Precision::Single ? WalkMethod::Mended : WalkMethod::Precise; }
    WalkMethod method = WalkMethod::Literal;
    std::string certificateFailure;
    // With 1 or more, the double-precision walk runs first, on that many
    // threads; the sequential walks follow when its region fails. It gives
    // its facets a place in the region in the order of their identities
    // (FacetStore::layout).
    int walkThreads = 0;
    // True when the facets the engine holds come from the parallel walk.
    bool walkedInParallel = false;
    // The finished facets below this index have their orders kept as the
    // walk reached them, which ForEachFacetWithOrder makes canonical (tie
    // groups and weight groups of non-zero weight in ascending point order)
    // as it replays them: a walk that makes its orders canonical keeps them
    // so, as a few changes each instead of the shifts that sorting makes.
    std::size_t canonicalFacetCount = 0;

    // A walk stops with QUORVEL_NUMERICAL_BREAKDOWN past this many facets,
    // more than the data can have.
    double facetBound = std::numeric_limits<double>::infinity();

    // For measurements only: walk without the mends of the ridge marks, the
    // known-facet test, the released pairs and the per-facet check, stopping
    // after `literalFacetLimit` facets when that is not 0.
    bool literalWalk = false;
    std::size_t literalFacetLimit = 0;
    // In the plane the double-precision walk is walked with the plane sweep
    // (plane_walk.h), which gives the same region; false, for measurements
    // and comparisons, walks it as in any dimension.
    bool planeWalk = true;

    // When true (the library's entry points), the finished facets are kept
    // compactly: in `finishedFacets`, flat, with their orders as the few
    // positions where each differs from the facet it was reached from; `facets`
    // stays empty. ForEachFacetWithOrder and the vertex routines visit them
    // one at a time, and ReleaseFacets gives them as Facet values. A large
    // region then takes memory in proportion to its facets and vertices, a
    // few dozen bytes each. The ridge identities and slot bits of `hashTable`
    // are freed when the walk ends (a new walk makes them again).
    bool compactFacets = false;
    FacetStore finishedFacets;
    // With `compactFacets`: false when nothing needs the facets' orders once
    // their vertices are computed (the library's entry points), so that the
    // vertex routines free the orders when they are done.
    bool keepOrders = true;

    // The double-precision walks read the points centred and rescaled:
    // (x - preciseMean) / preciseScale, one factor for every axis (so that
    // normals are unchanged), row after row in the order of `points`; the
    // tied method perturbs them. Empty: they read `points`.
    std::vector<double> walkCoordinates;
    // With `preciseSums` (set by the double-precision walks), extreme points
    // and hyperplane constants are summed in double over the unperturbed
    // centred points and mapped back (mean + scale * sum) before rounding
    // to single precision; the single-precision walk leaves it false.
    bool preciseSums = false;
    std::vector<double> centredCoordinates;
    std::vector<double> preciseMean;
    double preciseScale = 1.0;
    // Fills centredCoordinates, preciseMean and preciseScale from `points`.
    void PrepareCentredCoordinates();
    // The extreme point of an order, summed in double over the centred
    // points and mapped back, into x (dimension values).
    void PreciseExtremePoint(const std::vector<int>& order, double* x) const;

    // The region of data not in general position (repeated points, lattices,
    // coplanar groups, parallel differences): walked on symbolically-small
    // perturbed points in double precision, each facet then snapped to the
    // original points' ties, facets of one hyperplane merged, their corners
    // taken as vertices: the tied rungs of the ladder of methods. Leaves
    // facets and vertices in the compact store; QUORVEL_OK_ROBUST, with a
    // region that passed the certificate and the exact check, or a failure
    // outcome (also in `outcome`). The
    // walk of the perturbed points is tried with offsets of 1e-10 of the
    // spread, then 1e-8 where that walk or the checks fail (1e-8 first
    // for data with repeated rows): nearly parallel differences of the
    // perturbed points can be beyond double precision at the smaller offset.
    // In the plane and in space, further patterns of offsets follow where
    // all of these fail (method_ladder.h).
    int ComputeTiedRegion();
    // The tied method in space: a facet whose whole face has at most this
    // many arrangements, the copies of each point kept together, takes its
    // corners from them at its first piece, and its other pieces are not
    // snapped again; 0 takes the corners from every piece.
    std::size_t tiedFaceArrangements = 720;

    ProcessAg(std::string notion, float alpha, int dimension, int pointCount, std::vector<Point> points,
              std::vector<float> weights, bool useGlobals = true);

    void WeightsGenerator();
    std::vector<float> CurrentExtremePoint(const std::vector<int>& order) const;

    // The extreme point of an order as CurrentExtremePoint computes it, with
    // the positions of zero weight left out: with finite points their terms
    // are signed zeros, and a sum that starts at +0 never becomes -0, so
    // adding them never changes it; the result is the same to the bit. Uses
    // the positions RecordWeightedPositions found for the current weights
    // and points (all positions when a point is not finite).
    std::vector<float> ExtremePointOf(const std::vector<int>& order) const;
    // The same into x, whose room is reused.
    void ExtremePointInto(const std::vector<int>& order, std::vector<float>& x) const;
    void RecordWeightedPositions();
    const std::vector<int>& WeightedPositions() const { return weightedPositions; }
    // The key of the arrangement `order` gives: the sum over the positions of
    // a hash of the point there (of its coordinates' bits, so that copies of
    // a point are one) times a hash of the position's weight group (0 for a
    // weight of 0), modulo 2^64. Orders that give each point the same
    // weight, so the same vertex, have the same key; others differ but for
    // a hash collision. Uses the hashes RecordWeightedPositions prepared.
    std::uint64_t ArrangementKey(const std::vector<int>& order) const;
    // The key's term for `point` at `position`: a key changes by the
    // difference of terms where an order changes.
    std::uint64_t KeyTerm(int point, int position) const {
        return pointHashes[static_cast<std::size_t>(point)] * positionSalts[static_cast<std::size_t>(position)];
    }

    // The walk over the facets: the walk rungs of the ladder of methods, each
    // with the check of its facets.
    void ComputeHyperplanes();

    std::vector<DataVector> GetCriticalVectors(const Facet& f) const;
    std::vector<std::vector<float>> GetDefVectors_kFace(const kFace& f) const;
    Vector FindRotDirection(const kFace& f) const;
    // FindRotDirection into r, with `matrix` lending room for the system, so
    // that the walk's rotations allocate nothing.
    void FindRotDirectionInto(const kFace& f, Vector& r, std::vector<float>& matrix) const;
    kFace RemoveOneDoF(kFace f, const Vector& r) const;

    // Adds a finished facet to `facets` (or to `finishedFacets`): its
    // hyperplane goes through the extreme point of its order, which is kept
    // for the vertex routines to take as its first vertex instead of
    // computing it again. With `compactFacets` the facet is copied and keeps
    // its members (their room can serve again); otherwise it is moved from.
    void StoreFacet(Facet& facet);
    // The same for a facet reached from finished facet `parent`, whose order
    // differs from the parent's exactly at `changes` (position, point);
    // kNoParent (or any index not yet finished) for none.
    static constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);
    // `ridges` is the XOR of the identities of the facet's ridges, added to
    // `ridgeParity`.
    void StoreFacet(Facet& facet, std::size_t parent, const std::vector<OrderLog::Change>& changes,
                    const FaceIdentity& ridges = FaceIdentity{});
    // The same for a facet of a double-precision walk whose extreme point,
    // PreciseExtremePoint of its order, is `point` (computed where the
    // facet was found, on another thread).
    void StoreFacet(Facet& facet, std::size_t parent, const std::vector<OrderLog::Change>& changes,
                    const FaceIdentity& ridges, const double* point);
    // The same for a facet whose order is known only as its `changeCount`
    // changes from facet `parent`, which may be stored before or after it
    // (kNoParent for a facet whose changes give its whole order): its
    // extreme point is `point` and its constant, computed from it, is in
    // `facet` already. For walks that store their facets at the end, in an
    // order of their own.
    // Room for `facets` more finished facets with `groups` tie groups in
    // all, for a walk that knows how many it stores.
    void ReserveFacets(std::size_t facets, std::size_t groups);
    void StoreWalkedFacet(Facet& facet, std::size_t parent, const OrderLog::Change* changes, std::size_t changeCount,
                          const FaceIdentity& ridges, const float* point);
    // The XOR, over the finished facets, of the identities of their ridges,
    // and the number of facets it covers (the check needs only the sum, so
    // no per-facet value is kept).
    FaceIdentity ridgeParity{};
    std::size_t ridgeParityCount = 0;
    // The number of finished facets.
    std::size_t FacetCount() const { return compactFacets ? finishedFacets.Size() : facets.size(); }
    // Removes every finished facet.
    void ClearFacets();
    // Calls visit(i, facet i) for every finished facet once, with its order
    // in place while the call lasts, until it returns false; false when it
    // stopped early. With `compactFacets` a facet comes after the one the
    // walk reached it from, in no other fixed order. What a visit leaves in
    // the facet's vertices and `polygonal` is kept.
    // `lastVisit` with `keepOrders` false frees the orders afterwards.
    bool ForEachFacetWithOrder(const std::function<bool(std::size_t, Facet&)>& visit, bool lastVisit = false);
    // ForEachFacetWithOrder on `threads` threads for facets kept compactly
    // (the others are visited on the calling thread): visit(thread, i,
    // facet i) with thread below `threads`, from several threads at once for
    // different facets, each facet after the one the walk reached it from.
    // poll() is called on the calling thread every millisecond or so and at
    // the end; false from poll or a visit stops the visits, and the call
    // returns false.
    bool ForEachFacetOnThreads(int threads, const std::function<bool(std::size_t, std::size_t, Facet&)>& visit,
                               const std::function<bool()>& poll, bool lastVisit = false);
    // The threads on which the facets are visited after the walk: those of
    // the parallel walk when it found them and they are many, else 0 (the
    // calling thread alone). Below kFewestReplayFacets facets the threads
    // would cost more than they save.
    int ReplayThreads() const;
    static constexpr std::size_t kFewestReplayFacets = 8192;
    // The finished facets as Facet values (without their orders when
    // `compactFacets` is set), leaving none in the engine.
    std::vector<Facet> ReleaseFacets();

    // Vertices of every facet.
    void CalculateAllVertices();
    void CalculateAllVertices3d();
    template <typename T>
    std::vector<std::vector<std::vector<T>>> SelectCombins(std::vector<T> v, int k) const;

private:
    // The ladder of methods runs the walks below; TiedRegionAt's phases.
    friend class MethodLadder;
    friend class TiedRegionBuilder;
    // One attempt of the tied method, with points offset by `perturbation`
    // times the spread in the given pattern of offsets; `started` is when
    // the method began.
    int TiedRegionAt(double perturbation, std::chrono::steady_clock::time_point started, std::uint64_t pattern = 0);
    // One walk of the given kind into the finished facets, setting
    // `outcome`; false when it was a mended walk that had to start again in
    // double precision.
    bool RunWalk(WalkMethod m, const std::function<void()>& onFirstFacet);
    // Sorts `points` by ascending projection on `direction`, as
    // Permutation::StaticPointOrder orders them.
    void SortPoints();
    // Turns f's normal along r to the first crossing and records the new tie;
    // false, with f unchanged, when there is no crossing. When crossing a
    // ridge, positions [releasedFirst, releasedEnd) hold the split tie group.
    bool TryRemoveOneDoF(kFace& f, const Vector& r, int releasedFirst = -1, int releasedEnd = -1) const;
    // The vertices of finished facet i by the general enumeration; `scratch`
    // keeps what one facet's enumeration can lend the next.
    void CalculateVerticesOf(std::size_t i, Facet& facet, VertexScratch& scratch) const;
    // Calls one(i, facet i, scratch) for every finished facet on `threads`
    // threads, each with a scratch of its own, reporting to vertexProgress
    // from the calling thread.
    void VerticesOnThreads(int threads, const std::function<void(std::size_t, Facet&, VertexScratch&)>& one);
    // How many vertices CalculateVerticesOf gives a facet of full order, and
    // the three-dimensional routine.
    std::size_t VertexCountOf(const Facet& facet, VertexScratch& scratch) const;
    std::size_t VertexCount3dOf(const Facet& facet, VertexScratch& scratch) const;
    // Tells the store how many vertices each finished facet will have,
    // counted by count(thread, facet) on `threads` threads (one when fewer),
    // so that their arrays are made once at their size and filled in any
    // order.
    void ExpectVertices(int threads, const std::function<std::size_t(std::size_t, const Facet&)>& count);
    // Plans the vertex arrays from the counts at each facet's place + 1.
    void PlanVertices(std::vector<std::size_t> starts);
    // A new last vertex of `facet` (coordinates to be filled), whose room
    // comes from the vertices earlier facets gave back when there are some;
    // and the giving back of a facet's vertices, which it then has none of.
    // With `spares`, the room comes from there and goes back there, for a
    // thread of its own.
    ExtremePoint& AddVertex(Facet& facet, std::vector<ExtremePoint>* spares = nullptr) const;
    void RecycleVertices(Facet& facet, std::vector<ExtremePoint>* spares = nullptr) const;
    // The extreme point of the order of finished facet i, as stored with it;
    // null when it was not.
    const float* OwnVertexOf(std::size_t i) const;
    // The lower end of a one-dimensional region.
    void AddLowerEnd();

    // Positions whose terms ExtremePointOf adds, ascending, and the points'
    // coordinates row after row as RecordWeightedPositions found them (none
    // when the points do not all have `dimension` coordinates).
    std::vector<int> weightedPositions;
    std::vector<float> weightedPoints;
    // For ArrangementKey: a hash of each point's coordinates, and an odd
    // hash of each position's weight group (0 where the weight is 0).
    std::vector<std::uint64_t> pointHashes;
    std::vector<std::uint64_t> positionSalts;

    // The orders of the finished facets when `compactFacets` is set.
    OrderLog finishedOrders;
    // The extreme points of the finished facets' own orders, facet after facet.
    std::vector<float> ownVertices;
    // The extreme point of the facet being stored.
    Point storedPoint{0};
    std::vector<double> storedPrecisePoint;  // its double-precision sum, reused
    CheckedSum storedSum;                    // the same with a bound, reused
    // The extreme point of the facet being stored into `storedPoint` and its
    // constant, by the sequential sums: in double when `precise`, the
    // constant from the point in double when `preciseConstant`.
    void StorePointAndConstant(Facet& facet, bool preciseConstant, bool precise);
    // Vertices whose room serves the next ones the vertex routines compute.
    mutable std::vector<ExtremePoint> spareVertices;
};
