#pragma once
// The steps shared by the file entry point and the in-memory interface: run
// a built engine, and take its results as a region.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "driver/input_ag.h"
#include "quorvel/point.h"
#include "engine/setup/process_ag.h"
#include "quorvel/region.h"

namespace quorvel::detail {

// What an engine is built from, owned, so that it can be moved in.
struct EngineInput {
    std::string notion;
    float alpha = 1.0f;
    int dimension = 0;
    int pointCount = 0;
    std::vector<Point> points;
    std::vector<float> weights;
};

// The input of a run's input record (the file entry point moves the record
// in; StartComputing passes a copy, as its record keeps its fields).
EngineInput EngineInputOf(InputAg record);

// The input of `pointCount` points of `dimension` coordinates, given row
// after row (the in-memory interface), with `weights` for "general".
EngineInput EngineInputOf(std::string notion, float alpha, int dimension, int pointCount, const float* rows,
                          std::vector<float> weights);

// The engine of a library run, built from its input and set up as every run
// uses it: facets kept compactly, orders not kept beyond the walk. With
// useGlobals it sorts through `stat_direction`.
std::unique_ptr<ProcessAg> BuildEngine(EngineInput input, bool useGlobals);

// The ladder of methods (engine/method_ladder.h): the walks, each region
// with its vertices (the vertex routine of the dimension) and its checks,
// until one passes. An engine built for the file entry point (useGlobals)
// has its first walk framed by StartTiming and RecordTime.
// `phaseStarts` (may be empty) is called as each phase starts, with the
// phase and the facets found so far (0 as a walk starts); a non-zero return
// cancels. With a `budget`, the run stops once it has
// taken the memory the budget allows, with the outcome QUORVEL_OUT_OF_MEMORY
// and no facet (the budget then says it was exceeded); the engine's
// progress callbacks are wrapped to watch it.
class MemoryBudget;
void RunEngine(ProcessAg& engine, const std::function<int(RegionPhase, std::size_t)>& phaseStarts = {},
               MemoryBudget* budget = nullptr);

// Moves a run engine's facets, sorted points and mean into the region's
// flat arrays.
void TakeResults(ProcessAg& engine, Region& region);

// Builds the engine from `input`, runs it and moves its results into a
// region. With useGlobals the engine sorts through `stat_direction` and the
// walk is timed in the exported timing globals; without, nothing
// process-wide is touched. Throws std::bad_alloc when memory runs out.
Region ComputeRegionOf(EngineInput input, bool useGlobals, const RegionOptions& options);

}  // namespace quorvel::detail
