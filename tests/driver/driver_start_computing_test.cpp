// The run inside the input record: engine set-up, walk, vertices, and what
// is copied back into the two records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include "driver/input_ag.h"
#include "quorvel/quorvel.h"
#include "output/result_ag.h"
#include "quorvel/timing.h"
#include "support/hand_weights.h"
#include "support/support_function.h"

namespace {

using Rows = qtest::PointList;

InputAg MakeInput(const char* notion, float alpha, int d, const Rows& rows) {
    InputAg input;
    input.notion = notion;
    input.alpha = alpha;
    input.dimension = d;
    input.pointCount = static_cast<int>(rows.size());
    for (const auto& r : rows) {
        Point p(d);
        p.coordinates = r;
        input.points.push_back(p);
    }
    return input;
}

using qtest::Dot;

// The region's largest projection on u, for zonoid weights of n = 5 and
// alpha = 0.4: the hull of the pairs' means.
double Support(const Rows& points, const std::vector<float>& u) {
    return qtest::SupportValue(points, qtest::ZonoidFivePairMeans(), qtest::AsCoordinates(u));
}
constexpr double kTolerance = 1e-5;

bool IsMeanOfTwo(const Rows& points, const std::vector<float>& v) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            bool same = true;
            for (std::size_t k = 0; k < v.size(); ++k) {
                same = same && std::fabs((points[i][k] + points[j][k]) / 2.0 - v[k]) <= 1e-6;
            }
            if (same) return true;
        }
    }
    return false;
}

// Every facet supports the region and holds its vertices; every vertex lies
// in the region and is a mean of two points; and in each of the directions
// the vertices reach as far as the region does, so no facet is missing.
void ExpectRegionOfPairMeans(const Rows& points, const std::vector<Facet>& facets,
                             const std::vector<std::vector<float>>& directions) {
    const std::size_t d = points.front().size();
    for (const Facet& f : facets) {
        EXPECT_NEAR(Dot(f.normal.coordinates, f.normal.coordinates), 1.0, 1e-6);
        EXPECT_NEAR(-f.absoluteMember, Support(points, f.normal.coordinates), kTolerance);
        EXPECT_GE(f.vertices.size(), d);
        for (const ExtremePoint& v : f.vertices) {
            EXPECT_NEAR(Dot(f.normal.coordinates, v.coordinates) + f.absoluteMember, 0.0, kTolerance);
            EXPECT_TRUE(IsMeanOfTwo(points, v.coordinates));
            for (const Facet& g : facets)
                EXPECT_LE(Dot(g.normal.coordinates, v.coordinates) + g.absoluteMember, kTolerance);
        }
    }
    for (const auto& u : directions) {
        double reach = -1e30;
        for (const Facet& f : facets) {
            for (const ExtremePoint& v : f.vertices) reach = std::max(reach, Dot(u, v.coordinates));
        }
        EXPECT_NEAR(reach, Support(points, u), kTolerance);
    }
}

TEST(StartComputing, PlaneRunFindsTheHullOfPairMeans) {
    const Rows points = {{2.2f, 0.4f}, {0.1f, 0.3f}, {1.3f, 2.9f}, {-0.7f, 1.6f}, {0.9f, -1.1f}};
    InputAg input = MakeInput("zonoid", 0.4f, 2, points);
    ResultAg result;
    EXPECT_EQ(input.StartComputing(&result), QUORVEL_OK);

    // The record now holds the engine's order (ascending coordinate sums) and the mean.
    ASSERT_EQ(input.points.size(), 5u);
    EXPECT_EQ(input.points.front().coordinates, points[4]);
    EXPECT_EQ(input.points.back().coordinates, points[2]);
    EXPECT_EQ(input.centre.dimension, 2);
    EXPECT_NEAR(input.centre.coordinates[0], 0.76, 1e-6);
    EXPECT_NEAR(input.centre.coordinates[1], 0.82, 1e-6);

    // The hull of the ten pair means has six sides, worked out by hand.
    ASSERT_EQ(result.facets.size(), 6u);
    for (const Facet& f : result.facets) EXPECT_EQ(f.vertices.size(), 2u);
    ExpectRegionOfPairMeans(points, result.facets, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0.6f, 0.8f}, {-0.8f, 0.6f}});
}

TEST(StartComputing, SpaceRunListsTheCornersOfEveryFacet) {
    const Rows points = {{1.1f, 0.2f, 0.1f}, {0, 0, 0}, {0.3f, 1.2f, 0.2f}, {0.1f, 0.4f, 1.3f}, {0.9f, 0.8f, 0.7f}};
    InputAg input = MakeInput("zonoid", 0.4f, 3, points);
    ResultAg result;
    EXPECT_EQ(input.StartComputing(&result), QUORVEL_OK);
    ASSERT_GE(result.facets.size(), 4u);
    // The three-dimensional routine gives triangles, quadrilaterals and hexagons.
    for (const Facet& f : result.facets) {
        const std::size_t corners = f.vertices.size();
        EXPECT_TRUE(corners == 3 || corners == 4 || corners == 6) << corners;
    }
    ExpectRegionOfPairMeans(points, result.facets,
                            {{1, 0, 0},
                             {0, 1, 0},
                             {0, 0, 1},
                             {-1, 0, 0},
                             {0, -1, 0},
                             {0, 0, -1},
                             {0.6f, 0.8f, 0},
                             {0, -0.6f, 0.8f},
                             {-0.48f, 0.6f, -0.64f},
                             {0.36f, 0.48f, 0.8f}});
    // The walk recorded the time to its first facet and to its end.
    EXPECT_EQ(timestamps.size(), 4u);
}

TEST(StartComputing, LineGivesAnIntervalThroughTheGeneralRoutine) {
    InputAg input = MakeInput("zonoid", 0.5f, 1, {{3}, {0}, {2}, {1}});
    ResultAg result;
    EXPECT_EQ(input.StartComputing(&result), QUORVEL_OK);
    ASSERT_EQ(result.facets.size(), 2u);
    for (const Facet& f : result.facets) {
        const float u = f.normal.coordinates[0];
        ASSERT_TRUE(u == 1.0f || u == -1.0f);
        // [0.5, 2.5]: the mean of the two lowest and of the two highest points.
        EXPECT_EQ(f.absoluteMember, u > 0 ? -2.5f : 0.5f);
        ASSERT_EQ(f.vertices.size(), 1u);
        EXPECT_EQ(f.vertices[0].coordinates, std::vector<float>({u > 0 ? 2.5f : 0.5f}));
    }
}

TEST(StartComputing, OutcomesWithoutFacets) {
    struct Case {
        const char* name;
        InputAg input;
        int outcome;
    };
    Case cases[] = {
        {"alpha 1 leaves the mean", MakeInput("zonoid", 1.0f, 2, {{0, 0}, {4, 0}, {0, 2}}), QUORVEL_SINGLE_POINT},
        {"points on a line", MakeInput("zonoid", 0.5f, 2, {{3, 3}, {0, 0}, {1, 1}, {2, 2}}), QUORVEL_DEGENERATE_DATA},
    };
    for (Case& c : cases) {
        ResultAg result;
        EXPECT_EQ(c.input.StartComputing(&result), c.outcome) << c.name;
        EXPECT_TRUE(result.facets.empty()) << c.name;
        // The engine's order and mean are copied back all the same.
        EXPECT_EQ(c.input.centre.dimension, 2) << c.name;
        const std::vector<float>& first = c.input.points.front().coordinates;
        EXPECT_EQ(first, std::vector<float>({0, 0})) << c.name;
    }
}

TEST(StartComputing, EmptyInputIsNotBuilt) {
    InputAg none;  // as left by a missing file: no points
    ResultAg result;
    EXPECT_EQ(none.StartComputing(&result), QUORVEL_BAD_SIZE);
    InputAg flat = MakeInput("zonoid", 0.5f, 0, {{}, {}});
    EXPECT_EQ(flat.StartComputing(&result), QUORVEL_BAD_SIZE);
    EXPECT_TRUE(result.facets.empty());
}

}  // namespace
