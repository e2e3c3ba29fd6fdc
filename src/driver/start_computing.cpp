#include <memory>
#include <utility>
#include "quorvel/memory_budget.h"
#include "driver/region_engine.h"
#include "driver/input_ag.h"
#include "engine/setup/process_ag.h"
#include "quorvel/quorvel.h"
#include "output/result_ag.h"

int InputAg::StartComputing(ResultAg* result) {
    // The engine needs at least one point and one dimension; below that
    // there is nothing to build it from.
    if (pointCount < 1 || dimension < 1) return QUORVEL_BAD_SIZE;

    // The engine is built from copies: the record keeps its fields.
    const std::unique_ptr<ProcessAg> built = quorvel::detail::BuildEngine(quorvel::detail::EngineInputOf(*this), true);
    ProcessAg& engine = *built;
    points = engine.points;
    centre = engine.centre;

    // Timed walk, then the vertices of the region found, within the memory
    // the system has available.
    quorvel::detail::MemoryBudget budget(0);
    quorvel::detail::RunEngine(engine, {}, &budget);

    if (result != nullptr) result->facets = engine.ReleaseFacets();
    return engine.outcome;
}
