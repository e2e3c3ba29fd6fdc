#include <chrono>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include "engine/setup/process_ag.h"
#include "quorvel/timing.h"
#include "engine/checks/certificate.h"
#include "engine/checks/data_checks.h"
#include "engine/walk/facet_walk.h"
#include "engine/walk/parallel_walk.h"
#include "engine/walk/plane_walk.h"

void ProcessAg::ComputeHyperplanes() {
    const auto started = std::chrono::steady_clock::now();
    Walk(started);
    // The ridge identities and slot bits are needed by no one once the walk
    // has ended; with compact facets their memory goes to the vertices.
    if (compactFacets) {
        hashTable.ReleaseMarks();
#ifdef __GLIBC__
        // The walk's identities and work list leave much memory free amid
        // the heap, where the allocator keeps it resident; the vertex arrays
        // that come next are large and taken elsewhere. Giving the free
        // pages back keeps the process's peak to what is in use.
        malloc_trim(0);
#endif
    }
    walkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void ProcessAg::Walk(std::chrono::steady_clock::time_point started) {
    outcome = QUORVEL_OK;
    ClearFacets();
    pendingFacets.clear();
    certificateFailure.clear();
    if (pointCount < 1 || dimension < 1) {
        outcome = QUORVEL_BAD_SIZE;
        return;
    }
    SortPoints();
    outcome = ScreenInput(*this);
    if (outcome != QUORVEL_OK) return;
    RecordWeightedPositions();
    facetBound = FacetBound(*this);

    bool firstFound = false;
    auto onFirstFacet = [&] {
        if (firstFound) return;
        firstFound = true;
        firstFacetSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (useGlobals) RecordTime();
    };

    walkedInParallel = false;
    // The parallel walk stores its facets compactly, as the library's entry
    // points keep them.
    if (walkThreads > 0 && compactFacets && !literalWalk && precision != Precision::Single) {
        method = WalkMethod::Precise;
        hashTable.ReleaseMarks();
        preciseSums = false;
        PrepareCentredCoordinates();
        walkCoordinates = centredCoordinates;
        preciseSums = true;
        outcome = ParallelPreciseWalk(*this, walkThreads, onFirstFacet);
        walkedInParallel = true;
        if (outcome == QUORVEL_OK) {
            outcome = QUORVEL_OK_ROBUST;
            if (CertifyFacets(*this, certificateFailure)) {
                if (dimension == 1) AddLowerEnd();
                return;
            }
            outcome = cancelled ? QUORVEL_CANCELLED : QUORVEL_NUMERICAL_BREAKDOWN;
        }
        walkedInParallel = false;
        ClearFacets();
        if (outcome == QUORVEL_CANCELLED) return;
        // The sequential walks follow.
    }
    if (literalWalk) {
        // A measurement of the walk alone: no check, no other walk.
        method = WalkMethod::Literal;
        RunWalk(WalkMethod::Literal, onFirstFacet);
        if (outcome != QUORVEL_OK) ClearFacets();
        return;
    }
    // A walk that fails does not end the computation while a more careful
    // one is left: the last failure is the outcome.
    WalkMethod m = precision == Precision::Double ? WalkMethod::Precise : firstMethod;
    for (; m <= LastWalk(); m = NextWalk(m)) {
        method = m;
        const bool fresh = RunWalk(m, onFirstFacet);
        if (outcome == QUORVEL_CANCELLED) break;
        if (outcome == QUORVEL_OK || outcome == QUORVEL_OK_ROBUST) {
            if (CertifyFacets(*this, certificateFailure)) break;
            outcome = cancelled ? QUORVEL_CANCELLED : QUORVEL_NUMERICAL_BREAKDOWN;
            if (cancelled) break;
        }
        // The mended walk that went on in double precision from the start
        // has walked what the double-precision walk would.
        if (m == WalkMethod::Mended && !fresh) break;
    }
    if (outcome != QUORVEL_OK && outcome != QUORVEL_OK_ROBUST) {
        // No partial region leaves a failed walk.
        ClearFacets();
        return;
    }
    if (dimension == 1) AddLowerEnd();
}

bool ProcessAg::RunWalk(WalkMethod m, const std::function<void()>& onFirstFacet) {
    // Each walk starts from nothing, on the points as they are.
    ClearFacets();
    if (hashTable.MarksReleased() || m != WalkMethod::Literal) hashTable.ClearMarks();
    preciseSums = false;
    walkCoordinates = std::vector<double>();
    // In the plane the sweep's walk stands in for the double-precision walk
    // (as it would have started afresh, for a mended walk of a large cloud).
    if (PlaneWalkStandsIn(*this, m) && PlaneWalk(*this, onFirstFacet)) {
        method = WalkMethod::Precise;
        return m != WalkMethod::Mended;
    }
    // The double-precision walk works on the centred points rescaled to a
    // spread of 1, so its tolerances hold whatever the data's offset and scale.
    WalkSettings<double> precise{kPreciseTurn, kPreciseOrientation, kPreciseTolerance};
    const auto toPrecise = [&] {
        PrepareCentredCoordinates();
        walkCoordinates = centredCoordinates;
        preciseSums = true;
    };
    if (m == WalkMethod::Precise) {
        toPrecise();
        outcome = FacetWalk<PreciseFace>(*this, precise, onFirstFacet).Run();
        if (outcome == QUORVEL_OK) outcome = QUORVEL_OK_ROBUST;
        return true;
    }
    const bool literal = m == WalkMethod::Literal;
    WalkSettings<float> single{kSingleTurn, kSingleOrientation, kSingleToleranceScale * DataScale(*this), literal,
                               literal ? literalFacetLimit : 0};
    FacetWalk<kFace> singleWalk(*this, single, onFirstFacet);
    outcome = singleWalk.Run();
    if (literal || precision == Precision::Single || outcome != QUORVEL_NUMERICAL_BREAKDOWN) return true;
    // Single precision could not follow the region: the walk goes on in
    // double precision from where it stopped when every facet so far passes
    // the double-precision check; otherwise it starts again in double
    // precision.
    toPrecise();
    FacetWalk<PreciseFace> preciseWalk(*this, precise, onFirstFacet);
    const bool tookOver = preciseWalk.TakeOver(singleWalk);
    if (!tookOver) {
        singleWalk.Release();
        ClearFacets();
        hashTable.ClearMarks();
    }
    outcome = preciseWalk.Run();
    if (outcome == QUORVEL_OK) outcome = QUORVEL_OK_ROBUST;
    return tookOver;
}

void ProcessAg::AddLowerEnd() {
    // In one dimension the region is an interval; the walk finds its upper
    // end, and the lower end is the same facet seen from below.
    kFace lower;
    lower.dimension = 1;
    lower.removedDofCount = 0;
    lower.normal = Vector(1);
    lower.normal.coordinates[0] = -1.0f;
    lower.order.resize(static_cast<std::size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) lower.order[i] = pointCount - 1 - i;
    Facet facet(std::move(lower));
    StoreFacet(facet);
}
