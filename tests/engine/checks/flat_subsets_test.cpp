// Data whose shape is hard to judge: one point far from a cloud, and
// collinear or coplanar subsets of full-dimensional data, in three and four
// dimensions and for every notion. Each either gives its region, checked by
// the oracle (the support function in double, on the points as given), or the
// documented refusal of data thinner than single precision holds beside
// their largest coordinate; never the refusal of flat data.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/api_region_fixture.h"
#include "quorvel/quorvel.h"
#include "quorvel/region.h"
#include "support/check_suite.h"
#include "support/data_file.h"
#include "support/oracle_weights.h"
#include "support/region_checks.h"
#include "support/support_function.h"
#include "support/point_cloud.h"

namespace {

using qtest::PointList;

std::vector<float> Normal(std::mt19937& generator, int d, float spread) {
    std::normal_distribution<float> normal(0.0f, spread);
    std::vector<float> x(static_cast<std::size_t>(d));
    for (float& c : x) c = normal(generator);
    return x;
}

// n normal points of the given spread and one far point.
PointList CloudAndFarPoint(std::uint32_t seed, int n, int d, float spread, const std::vector<float>& far) {
    std::mt19937 generator(seed);
    PointList points;
    for (int i = 0; i < n; ++i) points.push_back(Normal(generator, d, spread));
    points.push_back(far);
    return points;
}

// `count` points on the flat through `base` spanned by `directions`, with
// coefficients uniform in [0, 1), computed in single precision (so that the
// points are on it only up to their rounding), then `others` normal points.
// With `exact`, the coefficients are multiples of 1/64 and every product and
// sum is exact: the points lie on the flat exactly.
PointList FlatSubsetAndCloud(std::uint32_t seed, const std::vector<float>& base,
                             const std::vector<std::vector<float>>& directions, int count, int others, bool exact) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    const std::size_t d = base.size();
    PointList points;
    for (int i = 0; i < count; ++i) {
        std::vector<float> x = base;
        for (const std::vector<float>& u : directions) {
            float t = uniform(generator);
            if (exact) t = static_cast<float>(static_cast<int>(t * 64.0f)) / 64.0f;
            for (std::size_t k = 0; k < d; ++k) x[k] += t * u[k];
        }
        points.push_back(x);
    }
    for (int i = 0; i < others; ++i) points.push_back(Normal(generator, static_cast<int>(d), 1.0f));
    return points;
}

// Ten points of the segment from 0 to (1, 2, 3), each coordinate written
// with 9 significant digits, and 8 points of a standard normal sample.
PointList NineDigitLineAndCloud() {
    PointList points;
    const float line[] = {0.0f,         0.111111111f, 0.222222222f, 0.333333333f, 0.444444444f,
                          0.555555556f, 0.666666667f, 0.777777778f, 0.888888889f, 1.0f};
    const float twice[] = {0.0f,        0.222222222f, 0.444444444f, 0.666666667f, 0.888888889f,
                           1.11111111f, 1.33333333f,  1.55555556f,  1.77777778f,  2.0f};
    const float thrice[] = {0.0f,        0.333333333f, 0.666666667f, 1.0f,        1.33333333f,
                            1.66666667f, 2.0f,         2.33333333f,  2.66666667f, 3.0f};
    for (int i = 0; i < 10; ++i) points.push_back({line[i], twice[i], thrice[i]});
    const PointList cloud = {{0.345584192f, 0.821618144f, 0.330437076f},    {-1.30315723f, 0.905355867f, 0.446374572f},
                             {-0.536953235f, 0.581118104f, 0.364572396f},   {0.294132497f, 0.0284222413f, 0.546712987f},
                             {-0.736454087f, -0.162909948f, -0.482119313f}, {0.598846213f, 0.0397221075f, -0.292456751f},
                             {-0.781908462f, -0.257192241f, 0.00814218052f}, {-0.275602905f, 1.29406381f, 1.00672432f}};
    points.insert(points.end(), cloud.begin(), cloud.end());
    return points;
}

struct ShapeCase {
    std::string name;
    PointList points;
    // False: the data are thinner than single precision holds beside their
    // largest coordinate, and are refused as such.
    bool computes = true;
    // The oracle's tolerance in units of the largest coordinate.
    double relative = 1e-5;
    // Which of the oracle's checks can judge the region: all of them, all
    // but the ridges (qhull finds no ridges on facets of 1e-11 across, which
    // points rounded from a line or plane make), or only support, vertices on
    // facets and completeness (beside a far point the region's facets are
    // smaller than the tolerance its coordinates need, which the checks of
    // repeated facets and of ridges cannot resolve).
    enum class Oracle { kAll, kNoRidges, kSupport } oracle = Oracle::kAll;
};

std::vector<ShapeCase> ShapeCases() {
    const std::vector<float> base3 = {0.5f, 0.1f, 0.2f};
    const std::vector<float> base4 = {0.5f, 0.1f, 0.2f, -0.3f};
    const std::vector<std::vector<float>> line3 = {{1, 2, 3}};
    const std::vector<std::vector<float>> plane3 = {{1, 2, 3}, {-2, 1, 0.5f}};
    const std::vector<std::vector<float>> line4 = {{1, 2, 3, -1}};
    const std::vector<std::vector<float>> plane4 = {{1, 2, 3, -1}, {-2, 1, 0.5f, 1}};
    const std::vector<std::vector<float>> space4 = {{1, 2, 3, -1}, {-2, 1, 0.5f, 1}, {0.5f, -1, 1, 2}};
    using Oracle = ShapeCase::Oracle;
    // A far point: the region's features are those of the cloud (a few
    // units), so the oracle is held to 1e-7 of the far coordinate. Beside
    // 1e7 the corners near 4e6 are floats spaced 0.5, and a corner rounded in
    // three coordinates lies up to about 1.1 off its rounded hyperplane: 2e-7.
    return {
        {"far_point_1e6_3d", CloudAndFarPoint(11, 12, 3, 1.0f, {1e6f, 1e6f, 1e6f}), true, 1e-7, Oracle::kSupport},
        {"far_point_1e7_3d", CloudAndFarPoint(12, 12, 3, 1.0f, {1e7f, 1e7f, 1e7f}), true, 2e-7, Oracle::kSupport},
        {"far_point_1e6_small_cloud_3d", CloudAndFarPoint(13, 12, 3, 0.1f, {1e6f, 0.0f, 0.0f}), true, 1e-7,
         Oracle::kSupport},
        {"far_point_1e6_4d", CloudAndFarPoint(14, 8, 4, 1.0f, {1e6f, -1e6f, 1e6f, 1e6f}), true, 1e-7,
         Oracle::kSupport},
        // 40 points of spread 1e-3 beside (1e6, 1e6): across the diagonal
        // the data are 1e-9 of their largest coordinate thick, and the
        // single-precision vertices (spaced 0.008 near 1e5) cannot hold
        // their region there.
        {"far_point_thin_cloud_2d", CloudAndFarPoint(15, 40, 2, 1e-3f, {1e6f, 1e6f}), false},
        {"collinear_rounded_3d", FlatSubsetAndCloud(21, base3, line3, 10, 8, false), true, 1e-5, Oracle::kNoRidges},
        {"collinear_exact_3d", FlatSubsetAndCloud(22, base3, line3, 10, 8, true)},
        // Points rounded from a line lie within 6e-14 of the spread of
        // planes through others, closer than the tied method's offsets: for
        // some notions every offset of the first pattern fails, and a
        // further pattern gives the region.
        {"collinear_rounded_3d_seed10", FlatSubsetAndCloud(10, base3, line3, 10, 8, false), true, 1e-5,
         Oracle::kNoRidges},
        {"line_of_nine_digits_3d", NineDigitLineAndCloud(), true, 1e-5, Oracle::kNoRidges},
        {"coplanar_rounded_3d", FlatSubsetAndCloud(23, base3, plane3, 10, 8, false), true, 1e-5, Oracle::kNoRidges},
        {"coplanar_exact_3d", FlatSubsetAndCloud(24, base3, plane3, 10, 8, true)},
        {"collinear_rounded_4d", FlatSubsetAndCloud(25, base4, line4, 6, 5, false), true, 1e-5, Oracle::kNoRidges},
        {"coplanar_exact_4d", FlatSubsetAndCloud(26, base4, plane4, 6, 5, true)},
        {"in_a_hyperplane_rounded_4d", FlatSubsetAndCloud(27, base4, space4, 6, 5, false), true, 1e-5,
         Oracle::kNoRidges},
    };
}

struct Notion {
    const char* name;
    float alpha;
};

const Notion kNotions[] = {{"zonoid", 0.3f}, {"ECH", 0.3f}, {"ECH*", 0.3f}, {"geometrical", 0.6f}, {"general", 0.0f}};

class ShapeTest : public ::testing::TestWithParam<std::tuple<ShapeCase, Notion>> {};

TEST_P(ShapeTest, GivesTheRegionOrTheDocumentedRefusal) {
    const ShapeCase& c = std::get<0>(GetParam());
    const Notion& notion = std::get<1>(GetParam());
    qtest::DataSet data;
    data.notion = notion.name;
    data.alpha = notion.alpha;
    data.dimension = static_cast<int>(c.points.front().size());
    data.points = c.points;
    if (data.notion == "general") data.weights = qtest::RandomIncreasingWeights(31, static_cast<int>(c.points.size()));
    const quorvel::Region region = api_test::Compute(data);
    if (!c.computes) {
        EXPECT_EQ(region.outcome, QUORVEL_NUMERICAL_BREAKDOWN) << region.message;
        EXPECT_NE(region.message.find("thinner in some direction"), std::string::npos) << region.message;
        return;
    }
    ASSERT_TRUE(region.outcome == QUORVEL_OK || region.outcome == QUORVEL_OK_ROBUST)
        << QuorvelOutcomeMessage(region.outcome);
    ASSERT_GT(region.FacetCount(), 0u);
    const qtest::Region computed = api_test::ToOracleRegion(region);
    if (c.oracle == ShapeCase::Oracle::kSupport) {
        const std::vector<double> w = qtest::OracleWeights(data.notion, data.alpha, static_cast<int>(data.points.size()),
                                                           data.weights);
        const qtest::Tolerance tolerance = qtest::ToleranceFor(data.points, 0.0, c.relative);
        const std::vector<qtest::CheckResult> results = {
            qtest::CheckFacetsSupport(computed, data.points, w, tolerance),
            qtest::CheckVerticesOnFacets(computed, tolerance),
            qtest::CheckVertexCompleteness(computed, data.points, w,
                                           qtest::RandomUnitDirections(41, 200, data.dimension), tolerance)};
        EXPECT_EQ(qtest::FailedChecks(results), "");
        return;
    }
    qtest::CheckSelection selection;
    selection.relative = c.relative;
    selection.directions = 200;
    selection.ridgesShared = c.oracle == ShapeCase::Oracle::kAll;
    EXPECT_EQ(qtest::FailedChecks(qtest::RunRegionChecks(computed, data, selection)), "");
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<ShapeCase, Notion>>& info) {
    std::string notion = std::get<1>(info.param).name;
    if (notion == "ECH*") notion = "ECHstar";
    return std::get<0>(info.param).name + "_" + notion;
}

INSTANTIATE_TEST_SUITE_P(FarPointsAndFlatSubsets, ShapeTest,
                         ::testing::Combine(::testing::ValuesIn(ShapeCases()), ::testing::ValuesIn(kNotions)),
                         CaseName);

}  // namespace
