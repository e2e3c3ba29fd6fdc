#pragma once
// The double-precision walk spread over several threads. Each thread crosses
// the ridges of the facets it takes from its own queue (and from the others'
// when its own is empty); the known facets and the ridges registered by
// them are shared, in sets split into shards of their own lock.
//
// The result does not depend on the number of threads or on their timing:
// each facet's tie groups are put in ascending point order and its normal is
// recomputed from them, and the caller puts the finished region in the
// order of the facets' exact identities (FacetStore::layout).
#include <functional>
#include <vector>
#include "engine/storage/face_identity.h"
#include "engine/setup/process_ag.h"

// Walks the region into the engine's finished facets (which it clears first)
// with `threads` threads (at least 1), on the centred coordinates the
// double-precision walk reads (the caller prepares them). The engine's
// `progress` is called from the calling thread alone, with growing counts.
// Returns QUORVEL_OK, QUORVEL_CANCELLED, QUORVEL_TOO_MANY_TIES or
// QUORVEL_NUMERICAL_BREAKDOWN; the engine's facets then have their places
// in the region in the order of their identities. `onFirstFacet` is called
// once the first facet is known.
int ParallelPreciseWalk(ProcessAg& engine, int threads, const std::function<void()>& onFirstFacet);
