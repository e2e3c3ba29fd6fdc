#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>
#include "engine/setup/process_ag.h"
#include "engine/checks/certificate.h"
#include "engine/tied/exact_facets.h"
#include "engine/tied/tied_region_builder.h"
#include "engine/tied/tied_thresholds.h"
#include "quorvel/region.h"

namespace {

// Whether two points are equal in every coordinate (false where one is not
// finite: such data are refused before any walk).
bool HasRepeatedRows(const std::vector<Point>& points) {
    std::vector<const std::vector<float>*> rows;
    rows.reserve(points.size());
    for (const Point& p : points) {
        for (float x : p.coordinates)
            if (!std::isfinite(x)) return false;
        rows.push_back(&p.coordinates);
    }
    std::sort(rows.begin(), rows.end(),
              [](const std::vector<float>* a, const std::vector<float>* b) { return *a < *b; });
    return std::adjacent_find(rows.begin(), rows.end(), [](const std::vector<float>* a, const std::vector<float>* b) {
               return *a == *b;
           }) != rows.end();
}

}  // namespace

int ProcessAg::ComputeTiedRegion() {
    const auto started = std::chrono::steady_clock::now();
    method = WalkMethod::Tied;
    // Repeated rows make sliver facets wherever two copies straddle an
    // increase of the weights; at the smaller offset the walk often loses
    // its way among them after a long walk, so the larger one goes first.
    // Each attempt's region must pass the checks, else the next is tried.
    const bool repeated = HasRepeatedRows(points);
    // The finest offsets are no help to them: their walk would lose its way
    // among still thinner pieces.
    const double offsets[] = {repeated ? kTiedPerturbations[1] : kTiedPerturbations[0],
                              repeated ? kTiedPerturbations[0] : kTiedPerturbations[1], kTiedFinePerturbation};
    const int attempts = repeated ? 2 : 3;
    int result = QUORVEL_NUMERICAL_BREAKDOWN;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const double perturbation = offsets[attempt];
        result = TiedRegionAt(perturbation, started);
        if (result == QUORVEL_OK_ROBUST) {
            if (CertifyFacets(*this, certificateFailure) && ExactlyFacets(*this, certificateFailure) &&
                !Cancelled(static_cast<int>(quorvel::RegionPhase::kChecks), FacetCount()) &&
                CertifyVertices(*this, certificateFailure)) {
                break;
            }
            if (cancelled) {
                ClearFacets();
                return outcome = QUORVEL_CANCELLED;
            }
            ClearFacets();
            result = outcome = QUORVEL_NUMERICAL_BREAKDOWN;
            continue;
        }
        if (result != QUORVEL_NUMERICAL_BREAKDOWN) break;
    }
    return result;
}

int ProcessAg::TiedRegionAt(double perturbation, std::chrono::steady_clock::time_point started) {
    outcome = QUORVEL_OK;
    ClearFacets();
    pendingFacets.clear();
    preciseSums = false;
    walkCoordinates = std::vector<double>();
    int result = QUORVEL_OK;
    {
        TiedRegionBuilder build(*this, started);
        result = build.PrepareCoordinates(perturbation);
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
