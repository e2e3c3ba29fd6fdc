#include <utility>
#include "driver/region_engine.h"
#include "driver/input_ag.h"
#include "engine/process_ag.h"
#include "quorvel/quorvel.h"
#include "driver/result_ag.h"

int InputAg::StartComputing(ResultAg* result) {
    // The engine needs at least one point and one dimension; below that
    // there is nothing to build it from.
    if (pointCount < 1 || dimension < 1) return QUORVEL_BAD_SIZE;

    ProcessAg engine(notion, alpha, dimension, pointCount, points, weights);
    engine.compactFacets = true;
    engine.keepOrders = false;
    points = engine.points;
    centre = engine.centre;

    // Timed walk, then the vertices of the region found.
    quorvel::detail::RunEngine(engine);

    if (result != nullptr) result->facets = engine.ReleaseFacets();
    return engine.outcome;
}
