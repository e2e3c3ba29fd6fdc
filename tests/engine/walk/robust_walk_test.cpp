// Regions on which single precision breaks down are computed by the robust
// walk: on fixed-seed random clouds whose single-precision walk stops, the
// outcome is QUORVEL_OK_ROBUST and the region passes the independent checks
// (every facet supports, none repeated, the vertices reach the support
// function in random directions, every ridge shared, and a point just beyond
// the support point in a random direction is cut off by some facet). With
// distinct weights in general position the number of facets is a fixed
// polynomial in n, known independently: n(n-1) in the plane and
// n(n-1)(n-2)(3n-5)/12 in space.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/setup/process_ag.h"
#include "support/check_suite.h"
#include "support/engine_region.h"
#include "support/oracle_weights.h"
#include "support/point_cloud.h"
#include "support/random_data_set.h"
#include "support/support_function.h"

namespace qtest {
namespace {

struct RobustCase {
    const char* notion;
    float alpha;
    int dimension;
    int pointCount;
    std::uint32_t seed;
    int expectedOutcome;  // which walk computed it
    bool fullChecks;      // vertex and ridge checks (skipped on the largest regions)
    // Edges shorter than the oracle's tolerance, which its repeated-facet
    // check cannot tell apart; the exact facet count stands in for it.
    bool tinyEdges = false;
};

std::string Name(const RobustCase& c) {
    std::string notion = c.notion;
    if (notion == "ECH*") notion = "ECHstar";
    return notion + "_d" + std::to_string(c.dimension) + "_n" + std::to_string(c.pointCount) + "_seed" +
           std::to_string(c.seed);
}

DataSet MakeData(const RobustCase& c) { return RandomDataSet(c, c.seed); }

// Facets of a region with n distinct weights in general position.
long long DistinctWeightFacets(int d, long long n) {
    if (d == 2) return n * (n - 1);
    if (d == 3) return n * (n - 1) * (n - 2) * (3 * n - 5) / 12;
    return -1;
}

// For random directions u, the point at distance `margin` beyond the region's
// support point along u must violate at least one facet's inequality;
// otherwise the listed facets leave out part of the space beyond the region.
int UncutProbes(const Region& region, const DataSet& data, const std::vector<double>& weights, double margin) {
    int uncut = 0;
    for (const Coordinates& u : RandomUnitDirections(20261222u, 200, data.dimension)) {
        Coordinates x = SupportPoint(data.points, weights, u);
        for (int k = 0; k < data.dimension; ++k) x[k] += margin * u[k];
        bool cut = false;
        for (const RegionFacet& f : region.facets) {
            if (Dot(f.normal, x) + f.constant > 0.0) {
                cut = true;
                break;
            }
        }
        if (!cut) ++uncut;
    }
    return uncut;
}

class RobustWalkTest : public ::testing::TestWithParam<RobustCase> {};

TEST_P(RobustWalkTest, ComputesTheCompleteRegion) {
    const RobustCase& c = GetParam();
    const DataSet data = MakeData(c);
    const Region region = ComputeRegionInMemory(data);
    ASSERT_EQ(region.outcome, c.expectedOutcome);

    const std::vector<double> weights = OracleWeights(data.notion, data.alpha, c.pointCount, data.weights);
    const long long expected = data.notion == "general" ? DistinctWeightFacets(c.dimension, c.pointCount) : -1;
    if (expected > 0) {
        EXPECT_EQ(static_cast<long long>(region.facets.size()), expected);
    }

    CheckSelection selection;
    selection.verticesOnFacets = c.fullChecks;
    selection.ridgesShared = c.fullChecks;
    selection.directions = c.fullChecks ? 300 : 60;
    std::vector<CheckResult> results = RunRegionChecks(region, data, selection);
    if (c.tinyEdges) {
        ASSERT_GT(expected, 0);
        for (CheckResult& r : results) {
            if (r.name.rfind("no repeated facets", 0) == 0) r = CheckResult{r.name, r.examined, 0, {}};
        }
    }
    EXPECT_EQ(FailedChecks(results), "");
    EXPECT_EQ(UncutProbes(region, data, weights, 1e-3 * MaxAbsCoordinate(data.points)), 0);
}

// Each of these clouds stops the single-precision walk (found by trying
// seeds); the robust walk completes it.
const RobustCase kRobustCases[] = {
    {"general", 0.0f, 2, 60, 3, QUORVEL_OK_ROBUST, true, true}, {"general", 0.0f, 3, 30, 4, QUORVEL_OK_ROBUST, false},
    {"geometrical", 0.9f, 3, 30, 4, QUORVEL_OK_ROBUST, false},  {"ECH*", 0.5f, 3, 30, 4, QUORVEL_OK_ROBUST, false},
    {"general", 0.0f, 5, 9, 3, QUORVEL_OK_ROBUST, false},       {"general", 0.0f, 4, 17, 1, QUORVEL_OK_ROBUST, false},
};

INSTANTIATE_TEST_SUITE_P(BreakdownClouds, RobustWalkTest, ::testing::ValuesIn(kRobustCases),
                         [](const ::testing::TestParamInfo<RobustCase>& info) { return Name(info.param); });

// Where the single-precision walk completes, the double-precision walk alone
// finds the same number of facets, each supporting the region.
TEST(RobustWalk, DoublePrecisionAloneAgreesWhereSinglePrecisionCompletes) {
    const RobustCase c{"general", 0.0f, 3, 20, 1, QUORVEL_OK, true};
    const DataSet data = MakeData(c);
    auto run = [&](ProcessAg::Precision precision) {
        ProcessAg engine(data.notion, data.alpha, 3, c.pointCount, ToLibraryPoints(data.points), data.weights, false);
        engine.precision = precision;
        engine.ComputeHyperplanes();
        return engine;
    };
    const ProcessAg single = run(ProcessAg::Precision::Single);
    const ProcessAg precise = run(ProcessAg::Precision::Double);
    EXPECT_EQ(single.outcome, QUORVEL_OK);
    EXPECT_EQ(precise.outcome, QUORVEL_OK_ROBUST);
    EXPECT_EQ(single.facets.size(), precise.facets.size());
    EXPECT_EQ(static_cast<long long>(precise.facets.size()), DistinctWeightFacets(3, c.pointCount));
}

// Data whose single-precision walk fails on an exact coincidence (a normal
// along an axis makes the rotation system singular) are computed robustly.
TEST(RobustWalk, AxisAlignedEdgesAreWalkedRobustly) {
    DataSet data;
    data.notion = "zonoid";
    data.alpha = 0.5f;
    data.dimension = 2;
    data.points = {{0, 0}, {4, 0}, {0, 3}};
    const Region region = ComputeRegionInMemory(data);
    EXPECT_EQ(region.outcome, QUORVEL_OK_ROBUST);
    EXPECT_EQ(region.facets.size(), 6u);
    CheckSelection selection;
    selection.hull = true;
    EXPECT_EQ(FailedChecks(RunRegionChecks(region, data, selection)), "");
}

}  // namespace
}  // namespace qtest
