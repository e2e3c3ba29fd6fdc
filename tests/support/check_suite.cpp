/*
 * Judges a computed region against weights and a tolerance derived from the data it came from.
 * Both are worked out once and handed to the checks, so that they measure by the same scale, and
 * the results keep the order of the calls. FailedChecks then turns such a list into text for a
 * failure message.
 */
#include "support/check_suite.h"

#include "support/oracle_weights.h"

namespace qtest {

std::vector<CheckResult> RunRegionChecks(const Region& region, const DataSet& data, const CheckSelection& selection) {
    const int n = static_cast<int>(data.points.size());
    const std::vector<double> w = OracleWeights(data.notion, data.alpha, n, data.weights);
    const Tolerance t = ToleranceFor(data.points, selection.rounding, selection.relative);
    std::vector<CheckResult> results;
    results.push_back(CheckFacetsSupport(region, data.points, w, t));
    results.push_back(CheckNoRepeatedFacets(region, t));
    if (selection.verticesOnFacets) results.push_back(CheckVerticesOnFacets(region, t));
    // The seed depends on the data's size alone, so repeated runs pass the same one: 20 points in
    // 3 dimensions give 20 * 31 + 3 = 623.
    results.push_back(CheckVertexCompleteness(
        region, data.points, w,
        RandomUnitDirections(static_cast<std::uint32_t>(n * 31 + data.dimension), selection.directions, data.dimension),
        t));
    if (selection.ridgesShared) results.push_back(CheckRidgesShared(region, t));
    // CheckAgainstHull refuses more than 8 points and records the refusal in its result, so select
    // it for small sets only.
    if (selection.hull) results.push_back(CheckAgainstHull(region, data.points, w, t));
    return results;
}

std::string FailedChecks(const std::vector<CheckResult>& results) {
    std::string text;
    for (const auto& r : results)
        if (!r.ok()) text += r.Describe() + "\n";
    return text;
}

}  // namespace qtest
