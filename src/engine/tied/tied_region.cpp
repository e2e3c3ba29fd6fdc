#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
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
    // Where the data hold near-ties closer than any offset the walk can
    // follow (points rounded from a line lie within 1e-13 of the planes of
    // others), the offsets move some of them across, and whether the region
    // then closes up depends on the offsets drawn. Where every offset fails,
    // further patterns of offsets are tried, each at the offsets that help
    // there: the larger ones move the near-ties of data without repeated
    // rows across all the more. The checks decide every attempt. Only in
    // the plane and in space: above it the corners are found in double, and
    // the checks do not tell the sliver facets of such near-ties apart (two
    // patterns can pass them with facets that differ by 1e-7).
    const double further[] = {offsets[0], repeated ? offsets[1] : kTiedFinePerturbation};
    const unsigned patterns = dimension <= 3 ? kTiedFurtherPatterns : 0;
    int result = QUORVEL_NUMERICAL_BREAKDOWN;
    for (unsigned pattern = 0; pattern <= patterns; ++pattern) {
        for (int attempt = 0; attempt < (pattern == 0 ? attempts : 2); ++attempt) {
            result = TiedRegionAt(pattern == 0 ? offsets[attempt] : further[attempt], started, pattern);
            if (result == QUORVEL_OK_ROBUST) {
                if (CertifyFacets(*this, certificateFailure) && ExactlyFacets(*this, certificateFailure) &&
                    !Cancelled(static_cast<int>(quorvel::RegionPhase::kChecks), FacetCount()) &&
                    CertifyVertices(*this, certificateFailure)) {
                    return result;
                }
                if (cancelled) {
                    ClearFacets();
                    return outcome = QUORVEL_CANCELLED;
                }
                ClearFacets();
                result = outcome = QUORVEL_NUMERICAL_BREAKDOWN;
                continue;
            }
            if (result != QUORVEL_NUMERICAL_BREAKDOWN) return result;
        }
    }
    return result;
}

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
