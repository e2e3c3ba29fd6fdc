#include "engine/method_ladder.h"

#include <chrono>
#include <iterator>
#include <string>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include "engine/checks/certificate.h"
#include "engine/checks/data_checks.h"
#include "engine/checks/region_gate.h"
#include "engine/setup/copies.h"
#include "engine/tied/exact_facets.h"
#include "engine/tied/tied_thresholds.h"
#include "engine/walk/parallel_walk.h"
#include "quorvel/quorvel.h"

namespace {

using Method = ProcessAg::WalkMethod;
using Clock = std::chrono::steady_clock;

enum class Rung { kParallel, kLiteral, kMended, kPrecise, kTied, kTiedAgain, kTiedFinest, kTiedPatterns };

// One rung: the method the engine's `method` names while it runs, and its
// gate in two parts: as its walk ends, and after the vertex routine (none
// for the tied method, whose walk finds its vertices).
struct RungRow {
    Rung rung;
    Method method;
    RegionGate atWalkEnd;
    RegionGate afterVertices;
};

constexpr RegionGate kFacets{true, nullptr, false};
constexpr RegionGate kVertices{false, nullptr, true};
constexpr RegionGate kNone{false, nullptr, false};
constexpr RegionGate kTiedRegion{true, CertifyTiedFacetsExactly, true};

// The ladder, from the top (method_ladder.h).
constexpr RungRow kLadder[] = {
    {Rung::kParallel, Method::Precise, kFacets, kVertices},
    {Rung::kLiteral, Method::Literal, kFacets, kVertices},
    {Rung::kMended, Method::Mended, kFacets, kVertices},
    {Rung::kPrecise, Method::Precise, kFacets, kVertices},
    {Rung::kTied, Method::Tied, kTiedRegion, kNone},
    {Rung::kTiedAgain, Method::Tied, kTiedRegion, kNone},
    {Rung::kTiedFinest, Method::Tied, kTiedRegion, kNone},
    {Rung::kTiedPatterns, Method::Tied, kTiedRegion, kNone},
};
constexpr const RungRow* kFirstTied = kLadder + 4;
constexpr const RungRow* kEnd = std::end(kLadder);

bool Holds(int outcome) { return outcome == QUORVEL_OK || outcome == QUORVEL_OK_ROBUST; }

// The walk rung of a sequential method.
const RungRow* RowOf(Method m) {
    switch (m) {
        case Method::Literal: return kLadder + 1;
        case Method::Mended: return kLadder + 2;
        case Method::Precise: return kLadder + 3;
        case Method::Tied: break;
    }
    return kFirstTied;
}

}  // namespace

// Climbs the ladder on one engine; a friend of ProcessAg, whose walks it runs.
class MethodLadder {
public:
    explicit MethodLadder(ProcessAg& engine) : e_(engine) {}

    // ComputeHyperplanes: the walk rungs from `first` (the parallel rung
    // before them, where it runs), each with the facets' part of its gate;
    // the engine holds the region of the first that passed, or none. Returns
    // the rung that passed (kFirstTied when none did).
    const RungRow* WalkRungs(const RungRow* first);

    // ComputeTiedRegion: the tied rungs, each with its whole gate.
    int TiedRungs();

    // The whole ladder (ClimbMethodLadder).
    void Climb(const PhaseStarts& phaseStarts);

private:
    // Sorts and screens the points and prepares the weights for the walks;
    // false, with the outcome, for input that no walk may take.
    bool PrepareWalks();
    // The walk rungs from `first`, as WalkRungs, on prepared points.
    const RungRow* ClimbWalks(const RungRow* first);
    // Whether walk rung `row` runs in a climb of the walk rungs from `first`.
    bool Runs(const RungRow& row, const RungRow* first) const;
    // Runs rung `row`'s walk into the finished facets, setting the outcome;
    // false when it was a mended walk that had to start again in double
    // precision.
    bool Walk(const RungRow& row);
    // The offset of tied rung `row`; 0 where it does not run.
    double OffsetOf(const RungRow& row, bool repeatedRows) const;
    // One attempt of tied rung `row` at `offset` in pattern `pattern`,
    // gated, into `result`; false when the climb of the tied rungs ends
    // there (the region passed, or the walk failed other than by breaking
    // down, or a cancel).
    bool TiedAttempt(const RungRow& row, double offset, unsigned pattern, Clock::time_point started, int& result);
    // Reports the start of `phase` through `phaseStarts`; false, with no
    // facet and the outcome QUORVEL_CANCELLED, when the caller cancels.
    bool Starting(quorvel::RegionPhase phase, const PhaseStarts& phaseStarts);

    ProcessAg& e_;
    Clock::time_point started_;
    bool firstFound_ = false;
    // In a climb, the parallel rung runs once, in the first walk phase.
    bool parallelDone_ = false;
};

bool MethodLadder::Runs(const RungRow& row, const RungRow* first) const {
    if (row.rung == Rung::kParallel) {
        return !parallelDone_ && e_.walkThreads > 0 && e_.compactFacets && !e_.literalWalk &&
               e_.precision != ProcessAg::Precision::Single;
    }
    // A measurement walks the literal walk alone.
    if (e_.literalWalk) return row.rung == Rung::kLiteral;
    if (&row < first) return false;
    switch (row.rung) {
        case Rung::kLiteral: return e_.precision != ProcessAg::Precision::Double;
        case Rung::kMended: return e_.precision != ProcessAg::Precision::Double;
        case Rung::kPrecise: return e_.precision != ProcessAg::Precision::Single;
        default: return false;
    }
}

bool MethodLadder::Walk(const RungRow& row) {
    e_.method = row.method;
    const auto onFirstFacet = [this] {
        if (firstFound_) return;
        firstFound_ = true;
        e_.firstFacetSeconds = std::chrono::duration<double>(Clock::now() - started_).count();
        if (e_.useGlobals) RecordTime();
    };
    if (row.rung != Rung::kParallel) return e_.RunWalk(row.method, onFirstFacet);
    // The parallel walk stores its facets compactly, as the library's entry
    // points keep them.
    e_.hashTable.ReleaseMarks();
    e_.preciseSums = false;
    e_.PrepareCentredCoordinates();
    e_.walkCoordinates = e_.centredCoordinates;
    e_.preciseSums = true;
    e_.outcome = ParallelPreciseWalk(e_, e_.walkThreads, onFirstFacet);
    e_.walkedInParallel = true;
    if (e_.outcome == QUORVEL_OK) e_.outcome = QUORVEL_OK_ROBUST;
    return true;
}

bool MethodLadder::PrepareWalks() {
    e_.outcome = QUORVEL_OK;
    e_.ClearFacets();
    e_.pendingFacets.clear();
    e_.certificateFailure.clear();
    e_.walkedInParallel = false;
    if (e_.pointCount < 1 || e_.dimension < 1) {
        e_.outcome = QUORVEL_BAD_SIZE;
        return false;
    }
    e_.SortPoints();
    e_.outcome = ScreenInput(e_);
    if (e_.outcome != QUORVEL_OK) return false;
    e_.RecordWeightedPositions();
    e_.facetBound = FacetBound(e_);
    return true;
}

const RungRow* MethodLadder::ClimbWalks(const RungRow* first) {
    // In double precision the walks start with the precise one.
    if (e_.precision == ProcessAg::Precision::Double) first = RowOf(Method::Precise);
    for (const RungRow* row = kLadder; row != kFirstTied; ++row) {
        if (!Runs(*row, first)) continue;
        if (row->rung == Rung::kParallel) parallelDone_ = true;
        const bool walkedAll = Walk(*row);
        if (e_.literalWalk) {
            // A measurement of the walk alone: no gate, no other walk.
            if (e_.outcome != QUORVEL_OK) e_.ClearFacets();
            return row;
        }
        if (e_.outcome == QUORVEL_CANCELLED) break;
        if (Holds(e_.outcome)) {
            if (CertifyRegion(e_, row->atWalkEnd, e_.certificateFailure)) {
                if (e_.dimension == 1) e_.AddLowerEnd();
                return row;
            }
            e_.outcome = e_.cancelled ? QUORVEL_CANCELLED : QUORVEL_NUMERICAL_BREAKDOWN;
            if (e_.cancelled) break;
        }
        if (row->rung == Rung::kParallel) {
            e_.walkedInParallel = false;
            e_.ClearFacets();
        }
        // The mended walk that went on in double precision from the start
        // has walked what the precise rung would.
        if (row->rung == Rung::kMended && !walkedAll) break;
    }
    // No partial region leaves a failed walk.
    e_.walkedInParallel = false;
    e_.ClearFacets();
    return kFirstTied;
}

const RungRow* MethodLadder::WalkRungs(const RungRow* first) {
    started_ = Clock::now();
    firstFound_ = false;
    const RungRow* passed = PrepareWalks() ? ClimbWalks(first) : kFirstTied;
    // The ridge identities and slot bits are needed by no one once the walk
    // has ended; with compact facets their memory goes to the vertices.
    if (e_.compactFacets) {
        e_.hashTable.ReleaseMarks();
#ifdef __GLIBC__
        // The walk's identities and work list leave much memory free amid
        // the heap, where the allocator keeps it resident; the vertex arrays
        // that come next are large and taken elsewhere. Giving the free
        // pages back keeps the process's peak to what is in use.
        malloc_trim(0);
#endif
    }
    e_.walkSeconds = std::chrono::duration<double>(Clock::now() - started_).count();
    return passed;
}

double MethodLadder::OffsetOf(const RungRow& row, bool repeatedRows) const {
    // Repeated rows make sliver facets wherever two copies straddle an
    // increase of the weights; at the smaller offset the walk often loses
    // its way among them after a long walk, so the larger one goes first.
    // The finest offset is no help to them: their walk would lose its way
    // among still thinner pieces.
    switch (row.rung) {
        case Rung::kTied: return repeatedRows ? kTiedPerturbations[1] : kTiedPerturbations[0];
        case Rung::kTiedAgain: return repeatedRows ? kTiedPerturbations[0] : kTiedPerturbations[1];
        case Rung::kTiedFinest: return repeatedRows ? 0.0 : kTiedFinePerturbation;
        default: return 0.0;
    }
}

bool MethodLadder::TiedAttempt(const RungRow& row, double offset, unsigned pattern, Clock::time_point started,
                              int& result) {
    result = e_.TiedRegionAt(offset, started, pattern);
    if (result == QUORVEL_OK_ROBUST) {
        if (CertifyRegion(e_, row.atWalkEnd, e_.certificateFailure)) return false;
        e_.ClearFacets();
        if (e_.cancelled) {
            result = e_.outcome = QUORVEL_CANCELLED;
            return false;
        }
        result = e_.outcome = QUORVEL_NUMERICAL_BREAKDOWN;
        return true;
    }
    return result == QUORVEL_NUMERICAL_BREAKDOWN;
}

int MethodLadder::TiedRungs() {
    const auto started = Clock::now();
    e_.method = Method::Tied;
    const bool repeated = HasRepeatedRows(e_.points);
    int result = QUORVEL_NUMERICAL_BREAKDOWN;
    for (const RungRow* row = kFirstTied; row != kEnd; ++row) {
        if (row->rung == Rung::kTiedPatterns) {
            // Where the data hold near-ties closer than any offset the walk
            // can follow (points rounded from a line lie within 1e-13 of
            // the planes of others), the offsets move some of them across,
            // and whether the region closes up depends on the offsets drawn.
            // Further patterns of offsets are tried at the offsets that help
            // there: the larger ones move the near-ties of data without
            // repeated rows across all the more. Only in the plane and in
            // space: above it the corners are found in double, and the gate
            // does not tell the sliver facets of such near-ties apart (two
            // patterns can pass it with facets that differ by 1e-7).
            if (e_.dimension > 3) break;
            const double offsets[] = {OffsetOf(kFirstTied[0], repeated),
                                      OffsetOf(kFirstTied[repeated ? 1 : 2], repeated)};
            for (unsigned pattern = 1; pattern <= kTiedFurtherPatterns; ++pattern)
                for (double offset : offsets)
                    if (!TiedAttempt(*row, offset, pattern, started, result)) return result;
            break;
        }
        const double offset = OffsetOf(*row, repeated);
        if (offset == 0.0) continue;
        if (!TiedAttempt(*row, offset, 0, started, result)) return result;
    }
    return result;
}

bool MethodLadder::Starting(quorvel::RegionPhase phase, const PhaseStarts& phaseStarts) {
    // A phase that is cancelled as it starts leaves no facet.
    const bool counted = phase == quorvel::RegionPhase::kWalk || phase == quorvel::RegionPhase::kTiedWalk;
    if (!e_.cancelled && (!phaseStarts || phaseStarts(phase, counted ? 0 : e_.FacetCount()) == 0)) return true;
    e_.ClearFacets();
    e_.outcome = QUORVEL_CANCELLED;
    return false;
}

void MethodLadder::Climb(const PhaseStarts& phaseStarts) {
    // Each walk phase reports its own facets from the start.
    const auto walkPhase = [&](const RungRow* first) -> const RungRow* {
        if (!Starting(quorvel::RegionPhase::kWalk, phaseStarts)) return nullptr;
        e_.progressReported = 0;
        return WalkRungs(first);
    };
    if (e_.useGlobals) StartTiming();
    const RungRow* row = walkPhase(RowOf(e_.firstMethod));
    if (e_.useGlobals) RecordTime();
    while (row != nullptr && Holds(e_.outcome)) {
        if (!Starting(quorvel::RegionPhase::kVertices, phaseStarts)) return;
        if (e_.dimension == 3) {
            e_.CalculateAllVertices3d();
        } else {
            e_.CalculateAllVertices();
        }
        if (e_.outcome == QUORVEL_CANCELLED) {
            e_.ClearFacets();
            return;
        }
        if (e_.literalWalk) return;
        if (CertifyRegion(e_, row->afterVertices, e_.certificateFailure)) return;
        e_.ClearFacets();
        e_.outcome = e_.cancelled ? QUORVEL_CANCELLED : QUORVEL_NUMERICAL_BREAKDOWN;
        if (e_.cancelled) return;
        // The sequential walks follow the parallel one from the top; the
        // others are followed by the walk rungs below them, and past the
        // last come the tied rungs (in Automatic precision; otherwise the
        // climb ends).
        const RungRow* next = RowOf(e_.firstMethod);
        if (row->rung != Rung::kParallel) {
            if (e_.method >= e_.LastWalk() || e_.precision == ProcessAg::Precision::Double) break;
            next = row + 1;
        }
        e_.walkedInParallel = false;
        row = walkPhase(next);
    }
    if (row == nullptr) return;
    // Data not in general position (repeated points, lattices, coplanar
    // groups, parallel differences) break the walks down, or leave regions
    // that fail the checks: the tied rungs compute them.
    const bool walksFailed = e_.outcome == QUORVEL_NUMERICAL_BREAKDOWN || e_.outcome == QUORVEL_TOO_MANY_TIES;
    if (!walksFailed || e_.literalWalk || e_.precision != ProcessAg::Precision::Automatic) return;
    e_.method = Method::Tied;
    if (!Starting(quorvel::RegionPhase::kTiedWalk, phaseStarts)) return;
    e_.progressReported = 0;
    // The tied method finds its vertices with its facets, in its walk.
    e_.vertexProgress = nullptr;
    TiedRungs();
}

void ClimbMethodLadder(ProcessAg& engine, const PhaseStarts& phaseStarts) {
    MethodLadder(engine).Climb(phaseStarts);
    if (engine.cancelled) {
        engine.ClearFacets();
        engine.outcome = QUORVEL_CANCELLED;
    }
}

void ProcessAg::ComputeHyperplanes() { MethodLadder(*this).WalkRungs(RowOf(firstMethod)); }

int ProcessAg::ComputeTiedRegion() { return MethodLadder(*this).TiedRungs(); }
