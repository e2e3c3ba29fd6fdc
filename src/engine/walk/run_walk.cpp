// One walk of a sequential method, and the lower end of a one-dimensional
// region (the ladder of methods, engine/method_ladder.h, runs them).
#include "engine/setup/process_ag.h"
#include "engine/checks/data_checks.h"
#include "engine/walk/facet_walk.h"
#include "engine/walk/plane_walk.h"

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
