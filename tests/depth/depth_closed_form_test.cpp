// Depths known in closed form: a vertex of the hull has zonoid depth 1/n,
// the mean of the data depth 1 for every notion, a point outside the hull
// depth 0; ECH depths are 1/m.
#include <gtest/gtest.h>

#include <cmath>
#include "depth_fixture.h"

namespace {

using depth_test::DepthOf;
using depth_test::Flat;

const char* const kNotions[] = {"zonoid", "ECH", "ECH*", "geometrical"};

// A cloud and its mirror image: their mean is exactly the origin.
std::vector<float> SymmetricCloud(std::uint32_t seed, int n, int d) {
    std::vector<float> flat = Flat(qtest::RandomCloud(seed, n, d));
    const std::size_t half = flat.size();
    for (std::size_t i = 0; i < half; ++i) flat.push_back(-flat[i]);
    return flat;
}

TEST(DepthClosedForm, HullVertexHasZonoidDepthOneOverN) {
    for (int d = 2; d <= 4; ++d) {
        const int n = 40;
        const std::vector<float> data = Flat(qtest::RandomCloud(300 + d, n, d));
        // The point of largest first coordinate is a vertex of the hull.
        int top = 0;
        for (int i = 1; i < n; ++i) {
            if (data[static_cast<std::size_t>(i) * d] > data[static_cast<std::size_t>(top) * d]) top = i;
        }
        const std::vector<float> vertex(data.begin() + top * d, data.begin() + (top + 1) * d);
        const quorvel::DepthResult r = DepthOf(vertex, data, d, "zonoid");
        ASSERT_EQ(r.outcome, QUORVEL_OK) << r.message;
        EXPECT_NEAR(r.values[0], 1.0 / n, 1e-12) << "d = " << d;
    }
}

TEST(DepthClosedForm, MeanHasDepthOneAndFarPointsZero) {
    for (int d = 2; d <= 4; ++d) {
        const std::vector<float> data = SymmetricCloud(310 + d, 20, d);
        std::vector<float> query(static_cast<std::size_t>(d), 0.0f);         // the mean
        for (int j = 0; j < d; ++j) query.push_back(j == 0 ? 25.0f : 0.0f);  // beyond every coordinate (10)
        for (const char* notion : kNotions) {
            const quorvel::DepthResult r = DepthOf(query, data, d, notion);
            ASSERT_EQ(r.outcome, QUORVEL_OK) << notion << ": " << r.message;
            EXPECT_NEAR(r.values[0], 1.0, 1e-9) << notion << ", d = " << d;
            EXPECT_EQ(r.values[1], 0.0) << notion << ", d = " << d;
            EXPECT_EQ(r.upper[1], 0.0) << notion << ", d = " << d;
        }
    }
}

TEST(DepthClosedForm, EchDepthsAreOneOverM) {
    const int d = 3;
    const std::vector<float> data = Flat(qtest::RandomCloud(320, 30, d));
    const std::vector<float> query = Flat(qtest::RandomCloud(321, 20, d));
    const quorvel::DepthResult r = DepthOf(query, data, d, "ECH");
    ASSERT_EQ(r.outcome, QUORVEL_OK) << r.message;
    int inside = 0;
    for (std::size_t i = 0; i < r.values.size(); ++i) {
        if (r.values[i] == 0.0) continue;
        ++inside;
        const double m = 1.0 / r.values[i];
        EXPECT_EQ(m, std::round(m)) << "point " << i + 1;
        EXPECT_EQ(r.upper[i], r.values[i]);
    }
    EXPECT_GT(inside, 5);
}

// The bounds of the continuous notions close to 1e-9, and the depths fall
// as the notions' regions shrink: no notion gives a point outside the
// hull's interior a positive depth where zonoid gives none.
TEST(DepthClosedForm, BoundsAreTight) {
    const int d = 2;
    const std::vector<float> data = Flat(qtest::RandomCloud(330, 25, d));
    const std::vector<float> query = Flat(qtest::RandomCloud(331, 25, d));
    const quorvel::DepthResult zonoid = DepthOf(query, data, d, "zonoid");
    ASSERT_EQ(zonoid.outcome, QUORVEL_OK);
    for (const char* notion : kNotions) {
        const quorvel::DepthResult r = DepthOf(query, data, d, notion);
        ASSERT_EQ(r.outcome, QUORVEL_OK) << notion << ": " << r.message;
        for (std::size_t i = 0; i < r.values.size(); ++i) {
            EXPECT_LE(r.values[i], r.upper[i]);
            EXPECT_LE(r.upper[i] - r.values[i], 1e-9) << notion << ", point " << i + 1;
            EXPECT_EQ(r.values[i] == 0.0, zonoid.values[i] == 0.0) << notion << ", point " << i + 1;
        }
    }
}

}  // namespace
