#include <chrono>
#include <cstdint>
#include <vector>
#include "engine/setup/process_ag.h"
#include "engine/tied/tied_region_builder.h"
#include "quorvel/outcome.h"

int ProcessAg::TiedRegionAt(double perturbation, std::chrono::steady_clock::time_point started,
                            std::uint64_t pattern) {
    outcome = QUORVEL_OK;
    ClearFacets();
    pendingFacets.clear();
    preciseSums = false;
    walkCoordinates = std::vector<double>();
    int result = QUORVEL_OK;
    {
        TiedRegionBuilder build(*this, started);
        result = build.PrepareCoordinates(perturbation, pattern);
        if (result == QUORVEL_OK) result = build.WalkPerturbed();
        if (result == QUORVEL_OK) result = build.AssignHyperplanes();
        if (result == QUORVEL_OK) result = build.MergeAndEmit();
        if (result == QUORVEL_OK) result = build.HandOver();
    }
    if (result != QUORVEL_OK_ROBUST) ClearFacets();
    walkCoordinates = std::vector<double>();
    walkSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    outcome = result;
    return result;
}
