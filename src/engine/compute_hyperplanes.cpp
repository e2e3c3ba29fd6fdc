#include <chrono>
#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include "quorvel/process_ag.h"
#include "quorvel/timing.h"
#include "engine/data_checks.h"
#include "engine/facet_walk.h"

void ProcessAg::ComputeHyperplanes() {
    const auto started = std::chrono::steady_clock::now();
    if (hashTable.MarksReleased()) hashTable.ClearMarks();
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
    preciseSums = false;
    walkCoordinates = std::vector<double>();
    if (pointCount < 1 || dimension < 1) {
        outcome = QUORVEL_BAD_SIZE;
        return;
    }
    SortPoints();
    outcome = ScreenInput(*this);
    if (outcome != QUORVEL_OK) return;
    RecordWeightedPositions();

    bool firstFound = false;
    auto onFirstFacet = [&] {
        if (firstFound) return;
        firstFound = true;
        firstFacetSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (useGlobals) RecordTime();
    };

    const double scale = DataScale(*this);
    WalkSettings<float> single{{1e-7f, 1000001.0f}, -0.00001f, 1e-4 * scale, literalWalk, literalFacetLimit};
    // The double-precision walk works on the centred points rescaled to a
    // spread of 1, so its tolerances hold whatever the data's offset and scale.
    WalkSettings<double> precise{{1e-13, INFINITY}, -1e-12, 1e-9};
    FacetWalk<kFace> singleWalk(*this, single, onFirstFacet);
    FacetWalk<PreciseFace> preciseWalk(*this, precise, onFirstFacet);
    const bool robustOnly = precision == Precision::Double && !literalWalk;
    if (!robustOnly) outcome = singleWalk.Run();
    const bool fallBack = outcome == QUORVEL_NUMERICAL_BREAKDOWN && precision != Precision::Single && !literalWalk;
    if (robustOnly || fallBack) {
        PrepareCentredCoordinates();
        walkCoordinates = centredCoordinates;
        preciseSums = true;
        // Single precision could not follow the region: the walk goes on in
        // double precision from where it stopped, with thresholds scaled to
        // the data, when every facet so far passes the double-precision
        // check; otherwise it starts again in double precision.
        if (fallBack && !preciseWalk.TakeOver(singleWalk)) {
            singleWalk.Release();
            ClearFacets();
            hashTable.ClearMarks();
        }
        outcome = preciseWalk.Run();
        if (outcome == QUORVEL_OK) outcome = QUORVEL_OK_ROBUST;
    }

    if (outcome != QUORVEL_OK && outcome != QUORVEL_OK_ROBUST) {
        // No partial region leaves a failed walk.
        ClearFacets();
        return;
    }
    if (dimension == 1) AddLowerEnd();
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
