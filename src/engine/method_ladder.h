#pragma once
// The ladder of methods: which walks compute a region, in which order, and
// what each region passes before it is handed out. Read this first.
//
// A region is computed by one rung after another, from the top, until a
// rung's region passes its gate. Each rung runs one walk and has its region
// checked by CertifyRegion (engine/checks/region_gate.h), in two parts
// where the vertices are computed after the walk: the facets as the walk
// ends, the vertices once the vertex routine has found them.
//
//   rung       runs when                        walk                            gate
//   parallel   walkThreads > 0, compact         the double-precision walk on    facets; vertices
//              facets, not Single precision     walkThreads threads
//   literal    not Double precision             the single-precision walk as    facets; vertices
//                                               written, without its mends
//   mended     not Double precision             the single-precision walk with  facets; vertices
//                                               its mends; where it breaks
//                                               down, the double-precision
//                                               walk takes over from where it
//                                               stopped, or starts again
//   precise    not Single precision             the double-precision walk       facets; vertices
//                                               (in the plane the plane walk,
//                                               plane_walk.h, which gives its
//                                               region faster; from 4096
//                                               points it also takes the
//                                               mended rung's place)
//   tied       Automatic precision, once the    the perturbed points walked in  facets, exact
//   (3 rungs)  walks broke down or met too      double precision, each facet    facets, vertices
//              many ties                        snapped to the data's ties, at
//                                               offsets of 1e-10, 1e-8, 1e-12
//                                               of the spread (1e-8, 1e-10 for
//                                               data with repeated rows)
//   tied       as the tied rungs, where they    the same at 16 further patterns facets, exact
//   patterns   all failed, for d <= 3           of offsets, each at 1e-10 and   facets, vertices
//                                               1e-12 (1e-8 and 1e-10 for data
//                                               with repeated rows)
//
// On failure:
// - A walk that breaks down, or whose facets fail, leaves no facet; the
//   next rung runs. A mended walk that had to start again in double
//   precision has walked what the precise rung would: the tied rungs follow.
// - Vertices that fail send the climb, in a new walk phase, to the walk
//   rung below (after the parallel rung: to the sequential rungs from the
//   top); past the last walk rung (precise, or mended in Single precision)
//   the tied rungs follow, as after facets that fail (in Automatic
//   precision only; otherwise the climb ends in QUORVEL_NUMERICAL_BREAKDOWN).
// - A tied rung whose walk breaks down, or whose region fails, gives way to
//   the next offset (and pattern); another failure of its walk ends the
//   climb.
// - A cancel (the caller's, or the memory budget's, which the driver then
//   reports as QUORVEL_OUT_OF_MEMORY) ends the climb at once with
//   QUORVEL_CANCELLED and no facet.
// - Input that the screening refuses (ScreenInput) ends the climb before
//   any walk; points too thin to resolve count as a breakdown.
// - With `literalWalk` (a measurement) the literal walk alone runs, with no
//   gate.
// The last rung's failure is the outcome; a success is QUORVEL_OK (the
// single-precision walks) or QUORVEL_OK_ROBUST.
//
// ProcessAg::ComputeHyperplanes climbs the walk rungs with the facets' gate
// only (from `firstMethod`), ProcessAg::ComputeTiedRegion the tied rungs;
// ClimbMethodLadder climbs the whole ladder with the vertices.
#include <cstddef>
#include <functional>
#include "engine/setup/process_ag.h"
#include "quorvel/region.h"

// Called as each phase starts, with the phase and the facets found so far
// (0 as a walk starts); a non-zero return cancels.
using PhaseStarts = std::function<int(quorvel::RegionPhase, std::size_t)>;

// The whole ladder on a set-up engine, the vertices included, leaving the
// region of the rung that passed (or none) and the outcome in the engine. An
// engine with useGlobals has its first walk phase framed by StartTiming and
// RecordTime.
void ClimbMethodLadder(ProcessAg& engine, const PhaseStarts& phaseStarts = {});
