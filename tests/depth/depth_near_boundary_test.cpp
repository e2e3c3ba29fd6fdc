// Depths of points within 1e-9 of the hull's boundary, known in closed form:
// the triangle P = (0, 0), Q = (1.7, 0.3), R = (0, 1) and float points on,
// just outside and just inside its edge PQ (by about 1e-10 of the spread).
// Inside, near the middle of PQ, the regions of ECH* and geometrical meet x
// with their facet parallel to PQ, whose distance from PQ is the smallest
// weight times R's: so w_0(depth) = r, x's height above PQ relative to R's.
#include <gtest/gtest.h>

#include <cmath>
#include "depth_fixture.h"

namespace {

using depth_test::DepthOf;

const std::vector<float> kTriangle = {0.0f, 0.0f, 1.70000005f, 0.300000012f, 0.0f, 1.0f};
// Below PQ by 1.5e-10, on it (its midpoint), above it by 9.2e-11.
const std::vector<float> kQuery = {0.500004947f, 0.088236168f, 0.850000024f, 0.150000006f,
                                   0.592996299f, 0.104646407f};

// x's height above the line PQ over R's (which is 1): the products of floats
// and their difference are exact in double.
double HeightAbovePQ(float x, float y) {
    const double qx = kTriangle[2];
    const double qy = kTriangle[3];
    return (static_cast<double>(y) * qx - static_cast<double>(x) * qy) / qx;
}

TEST(DepthNearBoundary, OutsideByLessThanTheOldToleranceIsOutside) {
    ASSERT_LT(HeightAbovePQ(kQuery[0], kQuery[1]), 0.0);
    for (const char* notion : {"ECH", "ECH*", "geometrical"}) {
        const quorvel::DepthResult r = DepthOf({kQuery[0], kQuery[1]}, kTriangle, 2, notion);
        ASSERT_EQ(r.outcome, QUORVEL_OK) << notion << ": " << r.message;
        EXPECT_EQ(r.values[0], 0.0) << notion;
        EXPECT_EQ(r.upper[0], 0.0) << notion;
    }
    for (const float alpha : {0.05f, 0.5f}) {
        const quorvel::DepthResult m = depth_test::MembershipOf({kQuery[0], kQuery[1]}, kTriangle, 2, "zonoid", alpha);
        ASSERT_EQ(m.outcome, QUORVEL_OK) << m.message;
        EXPECT_EQ(m.values[0], 0.0) << alpha;
    }
}

TEST(DepthNearBoundary, OnTheHullsBoundaryOnlyTheHullHoldsAPoint) {
    ASSERT_EQ(HeightAbovePQ(kQuery[2], kQuery[3]), 0.0);
    const std::vector<float> x = {kQuery[2], kQuery[3]};
    for (const char* notion : {"ECH*", "geometrical"}) {
        const quorvel::DepthResult r = DepthOf(x, kTriangle, 2, notion);
        ASSERT_EQ(r.outcome, QUORVEL_OK) << notion << ": " << r.message;
        EXPECT_EQ(r.values[0], 0.0) << notion;
        EXPECT_EQ(r.upper[0], 0.0) << notion;
    }
    // ECH with m = 2 (weights 0, 1/3, 2/3) has an edge on PQ from P/3 + 2Q/3
    // to 2P/3 + Q/3, which holds the midpoint exactly.
    const quorvel::DepthResult ech = DepthOf(x, kTriangle, 2, "ECH");
    ASSERT_EQ(ech.outcome, QUORVEL_OK) << ech.message;
    EXPECT_EQ(ech.values[0], 0.5);
    const quorvel::DepthResult member = depth_test::MembershipOf(x, kTriangle, 2, "ECH", 0.5f);
    EXPECT_EQ(member.values[0], 1.0);
}

TEST(DepthNearBoundary, JustInsideTheDepthIsWhereTheSmallestWeightMeetsTheHeight) {
    const double r = HeightAbovePQ(kQuery[4], kQuery[5]);
    ASSERT_GT(r, 0.0);
    ASSERT_LT(r, 1e-9);
    // ECH*: w_0 = (1/3)^(1/alpha). Geometrical: w_0 = a^2 (1 - a) / (1 - a^3)
    // = a^2 / (1 + a + a^2), a root of (1 - r) a^2 - r a - r.
    const double echStar = std::log(3.0) / -std::log(r);
    const double geometrical = (r + std::sqrt(r * r + 4.0 * r * (1.0 - r))) / (2.0 * (1.0 - r));
    const std::pair<const char*, double> cases[] = {{"ECH*", echStar}, {"geometrical", geometrical}};
    for (const auto& [notion, depth] : cases) {
        const quorvel::DepthResult got = DepthOf({kQuery[4], kQuery[5]}, kTriangle, 2, notion);
        ASSERT_EQ(got.outcome, QUORVEL_OK) << notion << ": " << got.message;
        // The closed form is good to a few units of 1e-16 relative.
        EXPECT_LE(got.values[0], depth * (1.0 + 1e-13)) << notion;
        EXPECT_GE(got.upper[0], depth * (1.0 - 1e-13)) << notion;
        EXPECT_LE(got.upper[0] - got.values[0], 1e-6) << notion;
    }
}

}  // namespace
