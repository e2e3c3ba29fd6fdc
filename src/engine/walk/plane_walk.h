#pragma once
// The double-precision walk of a plane region, with each edge found by the
// plane sweep (engine/plane/plane_sweep.h) instead of a turn over all
// critical pairs. It visits the facets in the walk's own order, keeps the
// walk's orders (the same exchanges at every crossing), takes the same
// normals (recomputed from the ties in double precision) and the same
// extreme points and constants (the double-precision sums, updated by the
// exchanges with a bound and summed afresh where the bound cannot tell),
// and stores the facets as the walk does: its region is the
// double-precision walk's, to the bit.
#include <functional>
#include "engine/setup/process_ag.h"

// Plane clouds of at least this many points are walked this way right after
// the literal walk, before the single-precision walk with its mends, which
// at this size nearly always breaks down after most of its work.
constexpr int kPlaneWalkFirstPoints = 4096;

// Runs the plane walk into the engine's finished facets and sets `outcome`
// (QUORVEL_OK_ROBUST, or QUORVEL_CANCELLED); false, with nothing stored and
// the engine as it was but for its double-precision coordinates, when it
// does not apply (not two dimensions, facets not kept compactly) or the
// sweep gives up (ties the sweep cannot order).
bool PlaneWalk(ProcessAg& engine, const std::function<void()>& onFirstFacet);

// Whether walk `m` of the engine's ladder is the plane walk's place: the
// double-precision walk, and for large clouds the single-precision one.
bool PlaneWalkStandsIn(const ProcessAg& engine, ProcessAg::WalkMethod m);
