// Runs the library's engine in memory on fixed-seed random clouds and checks
// each region against the independent oracle: every facet supports the
// region, no facet is repeated, every vertex lies on its facet and inside the
// region, the vertices reach the support function in 300 random directions,
// every ridge of a facet lies on another facet, and for n <= 7 and the
// 8-point cases the facets equal those of the convex hull of all n! ordering
// points. The outcome must be QUORVEL_OK.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "quorvel/quorvel.h"
#include "support/check_suite.h"
#include "support/engine_region.h"
#include "support/point_cloud.h"
#include "support/random_data_set.h"

namespace qtest {
namespace {

struct RegionCase {
    std::string notion;
    float alpha;
    int dimension;
    int pointCount;
    std::uint32_t seed;
};

std::string CaseName(const RegionCase& c) {
    std::string notion = c.notion == "ECH*" ? "ECHstar" : c.notion;
    std::string alpha = std::to_string(static_cast<int>(c.alpha * 100.0f + 0.5f));
    return notion + alpha + "_d" + std::to_string(c.dimension) + "_n" + std::to_string(c.pointCount) + "_seed" +
           std::to_string(c.seed);
}

void PrintTo(const RegionCase& c, std::ostream* os) { *os << CaseName(c); }

DataSet MakeData(const RegionCase& c) { return RandomDataSet(c, c.seed + 1000); }

void ExpectRegionPasses(const DataSet& data, const CheckSelection& selection) {
    const Region region = ComputeRegionInMemory(data);
    EXPECT_EQ(region.outcome, QUORVEL_OK) << QuorvelOutcomeMessage(region.outcome);
    EXPECT_FALSE(region.facets.empty());
    const std::string failed = FailedChecks(RunRegionChecks(region, data, selection));
    EXPECT_TRUE(failed.empty()) << region.facets.size() << " facets\n" << failed;
}

struct NotionAlpha {
    const char* notion;
    float alpha;
};

const NotionAlpha kNotions[] = {{"zonoid", 0.1f}, {"zonoid", 0.3f},      {"zonoid", 0.5f}, {"ECH", 0.2f},
                                {"ECH*", 0.5f},   {"geometrical", 0.9f}, {"general", 1.0f}};

// Notions whose weights are mostly distinct give far more facets, so the
// larger clouds are run for "zonoid" only.
std::vector<RegionCase> TableCases() {
    struct Row {
        int dimension;
        std::vector<int> counts;
        bool zonoidOnly;
        std::vector<std::uint32_t> seeds;
    };
    const Row rows[] = {
        {2, {5, 7, 20, 40}, false, {1, 2}},
        {3, {6, 7, 12}, false, {1, 2}},
        {3, {30}, true, {1, 2}},
        {4, {6, 7}, false, {1, 2}},
        {4, {9}, false, {1}},
        {4, {15}, true, {1, 2}},
        {5, {6}, false, {1}},
        {5, {7, 9}, true, {1}},
    };
    std::vector<RegionCase> cases;
    for (const Row& row : rows)
        for (int n : row.counts)
            for (const NotionAlpha& na : kNotions)
                if (!row.zonoidOnly || std::string(na.notion) == "zonoid")
                    for (std::uint32_t seed : row.seeds) cases.push_back({na.notion, na.alpha, row.dimension, n, seed});
    return cases;
}

class RegionTableTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionTableTest, AgreesWithTheOracle) {
    const RegionCase& c = GetParam();
    CheckSelection selection;
    selection.hull = c.pointCount <= 7;
    ExpectRegionPasses(MakeData(c), selection);
}

INSTANTIATE_TEST_SUITE_P(Clouds, RegionTableTest, ::testing::ValuesIn(TableCases()),
                         [](const ::testing::TestParamInfo<RegionCase>& info) { return CaseName(info.param); });

// Cases that earlier walks got wrong (repeated or missed facets): 8 points in
// the plane with strictly increasing weights, and 8 points in 4D with
// "zonoid" 0.5. With n = 8 the hull of all orderings is compared as well.
class EightPointTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(EightPointTest, MatchesTheHullOfAllOrderings) {
    CheckSelection selection;
    selection.hull = true;
    ExpectRegionPasses(MakeData(GetParam()), selection);
}

std::vector<RegionCase> EightPointCases() {
    std::vector<RegionCase> cases;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        cases.push_back({"general", 1.0f, 2, 8, seed});
        cases.push_back({"zonoid", 0.5f, 4, 8, seed});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Regressions, EightPointTest, ::testing::ValuesIn(EightPointCases()),
                         [](const ::testing::TestParamInfo<RegionCase>& info) { return CaseName(info.param); });

// "general" weights whose smallest lies below 1/(100 n) of their sum (0.01
// of 21.42, n = 8): it is dropped, as it is from the same weights divided by
// their sum, and the region is that of the other seven. (The data of the
// checksum suite's 4D "general" run.)
TEST(SmallWeightRegionTest, WeightBelowTheThresholdOfTheSumIsDropped) {
    DataSet data;
    data.notion = "general";
    data.alpha = 1.0f;
    data.dimension = 4;
    data.points = RandomCloud(5012, 8, 4);
    data.weights = RandomIncreasingWeights(5013, 8);
    double sum = 0.0;
    for (float w : data.weights) sum += w;
    ASSERT_LT(data.weights.front(), sum / 800.0);
    ASSERT_GT(data.weights.front(), 1.0 / 800.0);
    CheckSelection selection;
    selection.hull = true;
    ExpectRegionPasses(data, selection);
}

// A larger cloud: 200 points in 3D, "zonoid" 0.3. Every facet supports, none
// is repeated, the vertices reach the support function, and every ridge lies
// on another facet.
TEST(LargeRegionTest, TwoHundredPointsIn3dSupport) {
    CheckSelection selection;
    selection.verticesOnFacets = false;
    ExpectRegionPasses(MakeData({"zonoid", 0.3f, 3, 200, 7}), selection);
}

}  // namespace
}  // namespace qtest
