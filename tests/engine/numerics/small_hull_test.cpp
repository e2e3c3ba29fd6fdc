// The hull of a few points in three dimensions, used for the facets of
// four-dimensional tied regions: its corners and volume against qhull on
// random points and against closed forms on points that lie on edges and
// faces, where the corners are fewer than the points.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>
#include "engine/numerics/small_hull.h"
#include "support/convex_hull.h"

namespace {

using Rows = std::vector<double>;

struct Hull {
    bool ok = false;
    std::vector<std::size_t> corners;
    double volume = 0.0;
};

Hull SmallHullOf(const Rows& points, double tolerance = 1e-9) {
    Hull h;
    h.ok = SmallHull3(points.data(), points.size() / 3, tolerance, h.corners, h.volume);
    return h;
}

TEST(SmallHull, RandomPointsAgreeWithQhull) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int trial = 0; trial < 200; ++trial) {
        const std::size_t count = 4 + static_cast<std::size_t>(trial) % (kSmallHullPoints - 3);
        Rows points;
        std::vector<qtest::Coordinates> rows;
        for (std::size_t i = 0; i < count; ++i) {
            qtest::Coordinates row;
            for (int k = 0; k < 3; ++k) row.push_back(coordinate(random));
            points.insert(points.end(), row.begin(), row.end());
            rows.push_back(row);
        }
        const qtest::HullMeasures expected = qtest::MeasureHull(rows, 3);
        ASSERT_TRUE(expected.ok);
        const Hull h = SmallHullOf(points);
        ASSERT_TRUE(h.ok) << "trial " << trial;
        EXPECT_EQ(h.corners.size(), expected.vertexCount) << "trial " << trial;
        EXPECT_NEAR(h.volume, expected.volume, 1e-12 * expected.volume) << "trial " << trial;
    }
}

// Rotates the rows about the z axis by a tiny angle, so that edges run
// nearly but not exactly along the axes (rounding then orders their points
// along an axis arbitrarily).
Rows NearlyAxisAligned(Rows points) {
    const double c = std::cos(1e-15);
    const double s = std::sin(1e-15);
    for (std::size_t i = 0; i < points.size(); i += 3) {
        const double x = points[i];
        const double y = points[i + 1];
        points[i] = c * x - s * y;
        points[i + 1] = s * x + c * y;
    }
    return points;
}

TEST(SmallHull, PointsOnEdgesAndFacesAreNoCorners) {
    struct Case {
        const char* name;
        Rows points;
        std::vector<std::size_t> corners;
        double volume;
    };
    // A box 2 x 1 x 0.5 with the middle points of four edges and the centre
    // of a face listed between its corners.
    const Rows box = {0, 0, 0,   1, 0, 0,   2, 0, 0,   0, 1, 0,   2, 1,   0,   0, 0,   0.5,
                      2, 0, 0.5, 0, 1, 0.5, 2, 1, 0.5, 1, 1, 0.5, 1, 0.5, 0.5, 0, 0.5, 0};
    // A prism over the triangle (0,0), (3,0), (0,1) of height 2, with a point
    // near one end of each of its three long edges.
    const Rows prism = {0, 0, 0, 0, 0, 0.01, 0, 0, 2, 3, 0, 0, 3, 0, 0.01, 3, 0, 2, 0, 1, 0, 0, 1, 0.01, 0, 1, 2};
    const Case cases[] = {
        {"box", box, {0, 2, 3, 4, 5, 6, 7, 8}, 1.0},
        {"box nearly along the axes", NearlyAxisAligned(box), {0, 2, 3, 4, 5, 6, 7, 8}, 1.0},
        {"prism", prism, {0, 2, 3, 5, 6, 8}, 3.0},
        {"prism nearly along the axes", NearlyAxisAligned(prism), {0, 2, 3, 5, 6, 8}, 3.0},
    };
    for (const Case& c : cases) {
        const Hull h = SmallHullOf(c.points);
        ASSERT_TRUE(h.ok) << c.name;
        EXPECT_EQ(h.corners, c.corners) << c.name;
        EXPECT_NEAR(h.volume, c.volume, 1e-12) << c.name;
    }
}

// The facet of a four-dimensional region whose hull a sweep along an axis
// got wrong: four layers of three points on one line each, the middle one
// close to an end, with the lines' direction along an axis of the sweep to
// rounding. Its corners are the ends of the four segments (qhull agrees).
TEST(SmallHull, SegmentsWithAMiddlePointAlongAnAxis) {
    const Rows points = {
        0,
        0,
        0,
        9.1732687472866918e-05,
        -5.8164509034133388e-05,
        5.4593408858741774e-22,
        0.0067698745832532716,
        -0.0042925421919447811,
        4.0289949114918233e-20,
        -0.00014269528840588826,
        0.00043027578024961642,
        0.00023743625109747023,
        -5.0962600933021325e-05,
        0.00037211127121548302,
        0.00023743625109747023,
        0.006627179294847383,
        -0.003862266411695165,
        0.00023743625109747028,
        -0.0057078103775997698,
        -0.0025943174215978101,
        0.0099279990972520101,
        -0.0056160776901269032,
        -0.0026524819306319438,
        0.0099279990972520101,
        0.0010620642056535013,
        -0.0068868596135425912,
        0.0099279990972520101,
        -0.0058505056660056575,
        -0.0021640416413481935,
        0.010165435348349482,
        -0.0057587729785327909,
        -0.0022222061503823273,
        0.010165435348349482,
        0.00091936891724761298,
        -0.0064565838332929755,
        0.010165435348349482,
    };
    std::vector<qtest::Coordinates> rows;
    for (std::size_t i = 0; i < points.size(); i += 3) rows.push_back({points[i], points[i + 1], points[i + 2]});
    const qtest::HullMeasures expected = qtest::MeasureHull(rows, 3);
    ASSERT_TRUE(expected.ok);
    const Hull h = SmallHullOf(points);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.corners, (std::vector<std::size_t>{0, 2, 3, 5, 6, 8, 9, 11}));
    EXPECT_NEAR(h.volume, expected.volume, 1e-9 * expected.volume);
}

TEST(SmallHull, FlatOrTooFewPointsAreLeftToTheGeneralHull) {
    const Rows square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0.5, 0};
    const Rows three = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    EXPECT_FALSE(SmallHullOf(square).ok);
    EXPECT_FALSE(SmallHullOf(three).ok);
    Rows many;
    for (std::size_t i = 0; i <= kSmallHullPoints; ++i) {
        const double t = static_cast<double>(i);
        many.insert(many.end(), {std::cos(t), std::sin(t), t});
    }
    EXPECT_FALSE(SmallHullOf(many).ok);
}

}  // namespace
