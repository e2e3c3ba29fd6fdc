// Checks the test oracle itself, against values computed by hand: the
// weights of each notion with the clean-up, the support function of a small
// region, the portability of the random clouds, the data-file round trip, the
// result-file parsers, and that every geometric check accepts a hand-built
// correct region and rejects the faults it is meant to catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "support/data_file.h"
#include "support/hand_weights.h"
#include "support/oracle_weights.h"
#include "support/point_cloud.h"
#include "support/region_checks.h"
#include "support/result_files.h"
#include "support/support_function.h"
#include "support/temp_dir.h"

namespace qtest {
namespace {

struct WeightCase {
    const char* label;
    std::string notion;
    float alpha;
    int n;
    std::vector<float> general;
    std::vector<double> expected;
};

class OracleWeightsTest : public ::testing::TestWithParam<WeightCase> {};

TEST_P(OracleWeightsTest, MatchesHandComputedWeights) {
    const WeightCase& c = GetParam();
    const std::vector<double> w = OracleWeights(c.notion, c.alpha, c.n, c.general);
    ASSERT_EQ(w.size(), c.expected.size());
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.expected[i], 1e-7) << "position " << i;
}

std::vector<double> Powers2Over1022() {
    std::vector<double> w{0.0};
    for (int i = 1; i < 10; ++i) w.push_back(std::ldexp(1.0, i) / 1022.0);
    return w;
}

INSTANTIATE_TEST_SUITE_P(
    Notions, OracleWeightsTest,
    ::testing::Values(WeightCase{"zonoid_quarter", "zonoid", 0.25f, 10, {}, ZonoidTenQuarter()},
                      WeightCase{"zonoid_alpha_one", "zonoid", 1.0f, 4, {}, {0.25, 0.25, 0.25, 0.25}},
                      WeightCase{"zonoid_below_one_point", "zonoid", 0.1f, 5, {}, {0, 0, 0, 0, 1}},
                      WeightCase{"unknown_word_is_zonoid", "Zonoid", 0.5f, 4, {}, ZonoidFourHalves()},
                      WeightCase{"ech_half", "ECH", 0.5f, 4, {}, EchFourHalf()},
                      // 1/0.2f is 5 in single precision (4.99999... in double): five draws.
                      WeightCase{"ech_fifth_draws_five", "ECH", 0.2f, 6, {}, {0, 0, 0, 0, 1.0 / 6, 5.0 / 6}},
                      WeightCase{"ech_more_draws_than_points", "ECH", 0.1f, 5, {}, {0, 0, 0, 0, 1}},
                      WeightCase{"echstar_half", "ECH*", 0.5f, 2, {}, {0.25, 0.75}},
                      WeightCase{"geometrical_half", "geometrical", 0.5f, 3, {}, GeometricalThreeHalf()},
                      // 1/1023 is below the threshold 1/1000 and is dropped before the rescaling.
                      WeightCase{"geometrical_small_weight_dropped", "geometrical", 0.5f, 10, {}, Powers2Over1022()},
                      WeightCase{"general_rescaled", "general", 1.0f, 3, {2, 2, 4}, {0.25, 0.25, 0.5}},
                      WeightCase{"general_negative_dropped", "general", 1.0f, 3, {-1, 1, 3}, {0, 0.25, 0.75}},
                      WeightCase{"general_all_zero", "general", 1.0f, 3, {0, 0, 0}, {0, 0, 1}},
                      // A small sum is a common factor like any other: 0.003 and 0.005 are
                      // 3/8 and 5/8 of it, and sorted to the last positions.
                      WeightCase{"general_small_sum_rescaled",
                                 "general",
                                 1.0f,
                                 10,
                                 {0.005f, 0.003f, 0, 0, 0, 0, 0, 0, 0, 0},
                                 {0, 0, 0, 0, 0, 0, 0, 0, 0.375, 0.625}},
                      // The threshold is 1/(100 n) of the sum: 0.01 of 21.42 is below 1/800 of it.
                      WeightCase{"general_threshold_relative_to_the_sum",
                                 "general",
                                 1.0f,
                                 8,
                                 {0.01f, 1, 2, 3, 4, 5, 6, 0.41f},
                                 {0, 0.41 / 21.41, 1 / 21.41, 2 / 21.41, 3 / 21.41, 4 / 21.41, 5 / 21.41, 6 / 21.41}}),
    [](const ::testing::TestParamInfo<WeightCase>& info) { return std::string(info.param.label); });

// The unit square with "zonoid" alpha 0.5: the diamond of the edge midpoints.
const PointList kSquare = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
const std::vector<double> kHalfHalf = ZonoidFourHalves();

TEST(SupportFunctionTest, UnitSquareZonoidByHand) {
    const double r = 1.0 / std::sqrt(2.0);
    EXPECT_NEAR(SupportValue(kSquare, kHalfHalf, {1, 0}), 1.0, 1e-12);
    EXPECT_NEAR(SupportValue(kSquare, kHalfHalf, {0, -1}), 0.0, 1e-12);
    EXPECT_NEAR(SupportValue(kSquare, kHalfHalf, {r, r}), 1.5 * r, 1e-12);
    EXPECT_NEAR(SupportValue(kSquare, kHalfHalf, {-r, -r}), -0.5 * r, 1e-12);
    // With the last weight 1 the region is the square itself.
    EXPECT_NEAR(SupportValue(kSquare, {0, 0, 0, 1}, {r, r}), 2.0 * r, 1e-12);
    // The order of the weights does not matter for the farthest point.
    EXPECT_NEAR(SupportValue(kSquare, {0.5, 0, 0.5, 0}, {r, r}), 1.5 * r, 1e-12);
}

TEST(RandomCloudTest, IsPortableAndSeeded) {
    // The first output of std::mt19937 seeded with 5489 is 3499211612, and
    // 3499211612 mod 20001 is 16661.
    EXPECT_EQ(RandomCloud(5489, 1, 1)[0][0], 6.661f);
    EXPECT_EQ(RandomCloud(7, 5, 3), RandomCloud(7, 5, 3));
    EXPECT_NE(RandomCloud(7, 5, 3), RandomCloud(8, 5, 3));
    const std::vector<float> w = RandomIncreasingWeights(3, 20);
    for (std::size_t i = 1; i < w.size(); ++i) EXPECT_LT(w[i - 1], w[i]);
}

TEST(DataFileTest, WritesTheFormatAndReadsBackEveryFloat) {
    DataSet data;
    data.notion = "general";
    data.alpha = 0.1f;
    data.dimension = 2;
    data.points = {{0.1f, -2.5f}, {1e-5f, 3.0f}};
    data.weights = {1.0f, 3.0f};
    EXPECT_EQ(FormatDataFile(data), "general\n0.1 2 2\n1 3\n0.1 -2.5\n1e-05 3\n");

    TempDir dir;
    const std::string path = dir.Prefix() + "cloud.dat";
    DataSet cloud;
    cloud.notion = "ECH*";
    cloud.alpha = 0.3f;
    cloud.dimension = 4;
    cloud.points = RandomCloud(11, 9, 4);
    for (auto& p : cloud.points) p[0] = p[0] / 3.0f;  // floats that need all nine digits
    ASSERT_TRUE(WriteDataFile(path, cloud));
    DataSet back;
    ASSERT_TRUE(ReadDataFile(path, &back));
    EXPECT_EQ(back.notion, "ECH*");
    EXPECT_EQ(back.alpha, 0.3f);
    EXPECT_EQ(back.dimension, 4);
    EXPECT_EQ(back.points, cloud.points);
    EXPECT_TRUE(back.weights.empty());
}

class ResultFilesTest : public ::testing::Test {
protected:
    void Write(const char* name, const std::string& text) {
        std::ofstream(dir_.Prefix() + name, std::ios::binary) << text;
    }
    std::string Prefix() const { return dir_.Prefix(); }
    TempDir dir_;
};

TEST_F(ResultFilesTest, ReadsFacetsWithTheirVertexGroups) {
    Write("TRegion.dat", "0.6 0 0.8 -1\n-0 -1 0 -0\n");
    Write("TRegion_vertices.dat", "( (1.000;2.000;3.000;) (0.000;-0.000;1.500;)  )\n\n(  )\n\n");
    Region region;
    std::string error;
    ASSERT_TRUE(ReadRegionFiles(Prefix(), 3, &region, &error)) << error;
    ASSERT_EQ(region.facets.size(), 2u);
    EXPECT_EQ(region.facets[0].normal, (Coordinates{0.6, 0, 0.8}));
    EXPECT_EQ(region.facets[0].constant, -1.0);
    ASSERT_EQ(region.facets[0].vertices.size(), 2u);
    EXPECT_EQ(region.facets[0].vertices[1], (Coordinates{0, 0, 1.5}));
    EXPECT_TRUE(region.facets[1].vertices.empty());
}

TEST_F(ResultFilesTest, RejectsInconsistentFiles) {
    struct Case {
        const char* hyperplanes;
        const char* vertices;
    };
    const Case cases[] = {
        {"0.6 0 0.8 -1\n", "( (1.000;2.000;3.000;)  )\n\n(  )\n\n"},  // more groups than facets
        {"0.6 0 0.8\n", "( (1.000;2.000;3.000;)  )\n\n"},             // a constant is missing
        {"0.6 0 0.8 -1\n", "( (1.000;2.000;)  )\n\n"},                // a vertex with two coordinates
        {"0.6 0 0.8 -1\n", "( (1.000;2.000;3.000;) \n"},              // a group that is not closed
        {"0.6 x 0.8 -1\n", "( (1.000;2.000;3.000;)  )\n\n"},          // not a number
    };
    for (const Case& c : cases) {
        Write("TRegion.dat", c.hyperplanes);
        Write("TRegion_vertices.dat", c.vertices);
        Region region;
        std::string error;
        EXPECT_FALSE(ReadRegionFiles(Prefix(), 3, &region, &error)) << c.hyperplanes << c.vertices;
        EXPECT_FALSE(error.empty());
    }
}

// Hand-built correct regions: the diamond of kSquare and a cube, the region
// of the cube's corners when the last weight is 1.
Region Diamond() {
    const double r = 1.0 / std::sqrt(2.0);
    Region region;
    region.dimension = 2;
    region.facets = {{{r, r}, -1.5 * r, {{1, 0.5}, {0.5, 1}}},
                     {{r, -r}, -0.5 * r, {{0.5, 0}, {1, 0.5}}},
                     {{-r, r}, -0.5 * r, {{0, 0.5}, {0.5, 1}}},
                     {{-r, -r}, 0.5 * r, {{0.5, 0}, {0, 0.5}}}};
    return region;
}

PointList CubeCorners() {
    PointList corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>(i >> 2)});
    return corners;
}

Region Cube() {
    Region region;
    region.dimension = 3;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            RegionFacet f;
            f.normal = {0, 0, 0};
            f.normal[static_cast<std::size_t>(axis)] = side ? 1.0 : -1.0;
            f.constant = side ? -1.0 : 0.0;
            for (const auto& c : CubeCorners())
                if (c[static_cast<std::size_t>(axis)] == static_cast<float>(side))
                    f.vertices.push_back({c[0], c[1], c[2]});
            region.facets.push_back(f);
        }
    return region;
}

struct Verdicts {
    bool support, repeats, vertices, completeness, hull, ridges;
};

Verdicts RunAll(const Region& region, const PointList& points, const std::vector<double>& w) {
    const Tolerance t = ToleranceFor(points);
    const auto directions = RandomUnitDirections(1, 200, region.dimension);
    return {
        CheckFacetsSupport(region, points, w, t).ok(), CheckNoRepeatedFacets(region, t).ok(),
        CheckVerticesOnFacets(region, t).ok(),         CheckVertexCompleteness(region, points, w, directions, t).ok(),
        CheckAgainstHull(region, points, w, t).ok(),   CheckRidgesShared(region, t).ok()};
}

void ExpectVerdicts(const Verdicts& got, const Verdicts& expected, const std::string& label) {
    EXPECT_EQ(got.support, expected.support) << label << ": support";
    EXPECT_EQ(got.repeats, expected.repeats) << label << ": repeated facets";
    EXPECT_EQ(got.vertices, expected.vertices) << label << ": vertices on facets";
    EXPECT_EQ(got.completeness, expected.completeness) << label << ": completeness";
    EXPECT_EQ(got.hull, expected.hull) << label << ": hull";
    EXPECT_EQ(got.ridges, expected.ridges) << label << ": ridges";
}

TEST(RegionChecksTest, DiamondPassesAndEachFaultIsCaught) {
    ExpectVerdicts(RunAll(Diamond(), kSquare, kHalfHalf), {true, true, true, true, true, true}, "correct");

    Region missing = Diamond();
    missing.facets.erase(missing.facets.begin());  // all vertices are still listed
    ExpectVerdicts(RunAll(missing, kSquare, kHalfHalf), {true, true, true, true, false, false}, "missing facet");

    Region repeated = Diamond();
    repeated.facets.push_back(repeated.facets[1]);
    ExpectVerdicts(RunAll(repeated, kSquare, kHalfHalf), {true, false, true, true, false, true}, "repeated facet");

    Region shifted = Diamond();
    shifted.facets[0].constant -= 0.01;
    Verdicts got = RunAll(shifted, kSquare, kHalfHalf);
    EXPECT_FALSE(got.support);
    EXPECT_FALSE(got.vertices);
    EXPECT_FALSE(got.hull);

    Region outside = Diamond();
    outside.facets[0].vertices[0] = {1.01, 0.5};
    got = RunAll(outside, kSquare, kHalfHalf);
    EXPECT_TRUE(got.support);
    EXPECT_FALSE(got.vertices);
    EXPECT_FALSE(got.completeness);

    Region halfEdge = Diamond();
    halfEdge.facets[2].vertices.pop_back();
    got = RunAll(halfEdge, kSquare, kHalfHalf);
    EXPECT_FALSE(got.vertices);
    EXPECT_FALSE(got.ridges);

    Region tooLong = Diamond();
    tooLong.facets[3].normal = {-1, -1};
    EXPECT_FALSE(RunAll(tooLong, kSquare, kHalfHalf).support);
}

TEST(RegionChecksTest, NearlyParallelNeighboursAreNoRepeats) {
    // The edges (0,0)-(1,0) and (1,0)-(2,0.00005) of a hull: normals 5e-5
    // apart and constants 5e-5 apart, but different vertices.
    const double s = 5e-5 / std::sqrt(1.0 + 25e-10);
    const double c = -1.0 / std::sqrt(1.0 + 25e-10);
    Region region;
    region.dimension = 2;
    region.facets = {{{0, -1}, 0, {{0, 0}, {1, 0}}}, {{s, c}, -s, {{1, 0}, {2, 5e-5}}}};
    const Tolerance t = ToleranceFor({{0, 0}, {2, 1}});
    EXPECT_TRUE(CheckNoRepeatedFacets(region, t).ok());
    region.facets.push_back(region.facets[1]);
    EXPECT_FALSE(CheckNoRepeatedFacets(region, t).ok());
}

TEST(RegionChecksTest, CubePassesAndAMissingFaceOrVertexIsCaught) {
    const PointList corners = CubeCorners();
    const std::vector<double> lastOne = {0, 0, 0, 0, 0, 0, 0, 1};
    ExpectVerdicts(RunAll(Cube(), corners, lastOne), {true, true, true, true, true, true}, "cube");

    Region missing = Cube();
    missing.facets.pop_back();
    ExpectVerdicts(RunAll(missing, corners, lastOne), {true, true, true, true, false, false}, "missing face");

    // The corner (1,1,1) dropped from all three faces that hold it.
    Region noCorner = Cube();
    for (auto& f : noCorner.facets) {
        auto& v = f.vertices;
        v.erase(std::remove(v.begin(), v.end(), Coordinates{1, 1, 1}), v.end());
    }
    const Verdicts got = RunAll(noCorner, corners, lastOne);
    EXPECT_FALSE(got.completeness);
    EXPECT_TRUE(got.hull);
    // The three faces are left as triangles whose diagonal lies on no other face.
    EXPECT_FALSE(got.ridges);
}

TEST(RegionChecksTest, OrderingPointsOfTheSquareAreTheEdgeMidpointsAndTheCentre) {
    // The six pairs of corners give the four edge midpoints and, twice, the centre.
    EXPECT_EQ(AllOrderingPoints(kSquare, kHalfHalf).size(), 5u);
}

}  // namespace
}  // namespace qtest
