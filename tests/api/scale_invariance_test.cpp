// A region does not depend on where the data sit or on their unit: the
// region of a X + b is a times the region of X, moved by b, whatever the
// offset b and the scale a (offset data at 1000, data scaled by 1e-35 or
// 1e-36). Each case compares the transformed data's region, facet by facet,
// with the region of the data themselves, to a tolerance relative to the
// data's spread (and to what single precision holds at the offset).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/api_region_fixture.h"
#include "quorvel/quorvel.h"
#include "support/point_cloud.h"

namespace {

bool Success(int outcome) { return outcome == QUORVEL_OK || outcome == QUORVEL_OK_ROBUST; }

// Normal points on a grid of 2^-14: moved by 1000 they stay exact in single
// precision, so that the moved data are the data moved.
qtest::PointList NormalCloud(std::uint32_t seed, int n, int d) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    qtest::PointList points(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(d)));
    for (auto& p : points)
        for (float& x : p)
            x = static_cast<float>(std::round(std::clamp(normal(random), -3.9, 3.9) * 16384.0) / 16384.0);
    return points;
}

struct ScaleCase {
    std::string name;
    qtest::DataSet data;
    double scale;
    double offset;
};

std::vector<ScaleCase> Cases() {
    std::vector<ScaleCase> cases;
    qtest::DataSet example{
        "zonoid", 0.4f, 2, {{2.2f, 0.4f}, {0.1f, 0.3f}, {1.3f, 2.9f}, {-0.7f, 1.6f}, {0.9f, -1.1f}}, {}};
    cases.push_back({"ExampleTimes1e-35", example, 1e-35, 0.0});
    cases.push_back({"NormalCloud3dTimes1e-36", {"ECH*", 0.6f, 3, NormalCloud(3, 10, 3), {}}, 1e-36, 0.0});
    cases.push_back({"NormalCloud2dAt1000", {"zonoid", 0.3f, 2, NormalCloud(5, 1000, 2), {}}, 1.0, 1000.0});
    cases.push_back({"NormalCloud3dAt1000", {"geometrical", 0.9f, 3, NormalCloud(6, 12, 3), {}}, 1.0, 1000.0});
    return cases;
}

TEST(ScaleInvariance, RegionOfScaledAndMovedDataIsTheRegionScaledAndMoved) {
    for (const ScaleCase& c : Cases()) {
        const quorvel::Region plain = api_test::Compute(c.data);
        ASSERT_TRUE(Success(plain.outcome)) << c.name;
        qtest::DataSet moved = c.data;
        for (auto& p : moved.points)
            for (float& x : p) x = static_cast<float>(c.scale * x + c.offset);
        const quorvel::Region region = api_test::Compute(moved);
        ASSERT_TRUE(Success(region.outcome)) << c.name << ": " << QuorvelOutcomeMessage(region.outcome);
        ASSERT_EQ(region.FacetCount(), plain.FacetCount()) << c.name;
        const int d = c.data.dimension;
        double spread = 0.0;
        for (const auto& p : c.data.points)
            for (float x : p) spread = std::max(spread, std::fabs(static_cast<double>(x)));
        // Single precision holds the constants of data at an offset to some
        // units in the last place of the offset.
        const double tolerance = 1e-4 * spread + 1e-6 * std::fabs(c.offset) / c.scale;
        // Each facet of the moved region is a facet of the plain one: the
        // same normal, and the constant moved by the offset along it.
        std::vector<bool> matched(plain.FacetCount(), false);
        for (std::size_t i = 0; i < region.FacetCount(); ++i) {
            const float* u = region.normals.data() + i * d;
            double along = 0.0;
            for (int k = 0; k < d; ++k) along += u[k] * c.offset;
            const double constant = (region.constants[i] + along) / c.scale;
            bool found = false;
            for (std::size_t j = 0; j < plain.FacetCount() && !found; ++j) {
                const float* v = plain.normals.data() + j * d;
                double gap = 0.0;
                for (int k = 0; k < d; ++k) gap = std::max(gap, std::fabs(static_cast<double>(u[k]) - v[k]));
                if (matched[j] || gap > 1e-4 || std::fabs(constant - plain.constants[j]) > tolerance) continue;
                matched[j] = true;
                found = true;
            }
            EXPECT_TRUE(found) << c.name << ": facet " << i << " is not a facet of the plain region moved";
        }
    }
}

// 10,000 points 1000.0000 ... 1000.9999 in one dimension, "zonoid" 0.5: the
// region is the interval between the means of the lower and upper halves.
TEST(ScaleInvariance, OffsetIntervalIsTheMeansOfTheHalves) {
    qtest::DataSet data{"zonoid", 0.5f, 1, {}, {}};
    for (int i = 0; i < 10000; ++i) data.points.push_back({1000.0f + static_cast<float>(i) / 10000.0f});
    const quorvel::Region region = api_test::Compute(data);
    ASSERT_TRUE(Success(region.outcome));
    ASSERT_EQ(region.FacetCount(), 2u);
    double lower = INFINITY, upper = -INFINITY;
    for (std::size_t i = 0; i < 2; ++i) {
        const double end = -region.constants[i] / region.normals[i];
        lower = std::min(lower, end);
        upper = std::max(upper, end);
    }
    EXPECT_NEAR(lower, 1000.25, 1e-3);
    EXPECT_NEAR(upper, 1000.75, 1e-3);
}

}  // namespace
