#include "quorvel/input_ag.h"
#include "quorvel/process_ag.h"
#include "quorvel/quorvel.h"
#include "quorvel/result_ag.h"
#include "quorvel/timing.h"

int InputAg::StartComputing(ResultAg* result) {
    // The engine needs at least one point and one dimension; below that
    // there is nothing to build it from.
    if (pointCount < 1 || dimension < 1) return QUORVEL_BAD_SIZE;

    ProcessAg engine(notion, alpha, dimension, pointCount, points, weights);
    points = engine.points;
    centre = engine.centre;

    StartTiming();
    engine.ComputeHyperplanes();
    RecordTime();

    if (engine.outcome == QUORVEL_OK) {
        if (dimension == 3) {
            engine.CalculateAllVertices3d();
        } else {
            engine.CalculateAllVertices();
        }
    }
    if (result != nullptr) result->facets = engine.facets;
    return engine.outcome;
}
