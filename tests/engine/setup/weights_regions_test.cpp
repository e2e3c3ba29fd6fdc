// Regions whose right answer is known in closed form, for the weights and
// data checks: d = 1 intervals (their ends are the weighted sums of the
// sorted points), the mean, and the support function in the plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "quorvel/region.h"
#include "support/support_function.h"

namespace {

// The interval of a d = 1 region: its ends are the facets' points.
struct Interval {
    double low = INFINITY;
    double high = -INFINITY;
};

Interval IntervalOf(const quorvel::Region& region) {
    Interval interval;
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        const quorvel::FacetView f = region.FacetAt(i);
        const double x = -static_cast<double>(f.constant) / static_cast<double>(f.normal[0]);
        interval.low = std::min(interval.low, x);
        interval.high = std::max(interval.high, x);
    }
    return interval;
}

// The ends of the interval for weights w on points x: the sorted weights on
// the points sorted ascending (upper end) and descending (lower end).
Interval ClosedFormInterval(std::vector<double> x, std::vector<double> w) {
    std::sort(x.begin(), x.end());
    std::sort(w.begin(), w.end());
    double sum = 0.0;
    for (double v : w) sum += v;
    Interval interval{0.0, 0.0};
    for (std::size_t i = 0; i < x.size(); ++i) {
        interval.high += w[i] / sum * x[i];
        interval.low += w[i] / sum * x[x.size() - 1 - i];
    }
    return interval;
}

TEST(WeightsRegions, GeneralWeightsInAnyOrderGiveTheIntervalOfTheirSortedValues) {
    const std::vector<float> points = {0, 1, 2, 3};
    const quorvel::Region falling = quorvel::ComputeRegion(points.data(), 4, 1, "general", 0.0f,
                                                           std::vector<float>{0.4f, 0.3f, 0.2f, 0.1f}.data(), 4);
    ASSERT_TRUE(falling.Computed()) << falling.outcome;
    ASSERT_EQ(falling.FacetCount(), 2u);
    const Interval i = IntervalOf(falling);
    EXPECT_NEAR(i.low, 1.0, 1e-6);
    EXPECT_NEAR(i.high, 2.0, 1e-6);

    // Random points and weights, shuffled: the region is the same.
    std::mt19937 generator(2024);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    std::uniform_real_distribution<float> weight(0.05f, 1.0f);
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        const int n = 3 + run % 9;
        std::vector<float> x(static_cast<std::size_t>(n));
        std::vector<float> w(static_cast<std::size_t>(n));
        for (float& v : x) v = coordinate(generator);
        for (float& v : w) v = weight(generator);
        std::vector<float> sorted = w;
        std::sort(sorted.begin(), sorted.end());
        std::shuffle(w.begin(), w.end(), generator);
        const quorvel::Region shuffled = quorvel::ComputeRegion(x.data(), n, 1, "general", 0.0f, w.data(), n);
        const quorvel::Region ascending = quorvel::ComputeRegion(x.data(), n, 1, "general", 0.0f, sorted.data(), n);
        ASSERT_TRUE(shuffled.Computed()) << shuffled.outcome;
        EXPECT_EQ(shuffled.constants, ascending.constants);
        EXPECT_EQ(shuffled.normals, ascending.normals);
        const Interval got = IntervalOf(shuffled);
        const Interval want =
            ClosedFormInterval(std::vector<double>(x.begin(), x.end()), std::vector<double>(w.begin(), w.end()));
        EXPECT_NEAR(got.low, want.low, 1e-5);
        EXPECT_NEAR(got.high, want.high, 1e-5);
    }
}

TEST(WeightsRegions, ACommonFactorOfTheWeightsChangesNothing) {
    // 0.001 ... 0.004 sum to 0.01: the same region as 0.1 ... 0.4, [1, 2],
    // inside the data.
    const std::vector<float> points = {0, 1, 2, 3};
    for (float factor : {0.01f, 1.0f, 100.0f, 1e-20f, 1e20f}) {
        SCOPED_TRACE(factor);
        const std::vector<float> w = {0.1f * factor, 0.2f * factor, 0.3f * factor, 0.4f * factor};
        const quorvel::Region region = quorvel::ComputeRegion(points.data(), 4, 1, "general", 0.0f, w.data(), 4);
        ASSERT_TRUE(region.Computed()) << region.outcome;
        const Interval i = IntervalOf(region);
        EXPECT_NEAR(i.low, 1.0, 1e-6);
        EXPECT_NEAR(i.high, 2.0, 1e-6);
    }
}

TEST(WeightsRegions, EchAboveOneHalfIsTheMean) {
    // One draw: every weight 1/n, whatever the recurrence's rounding.
    std::mt19937 generator(11);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    for (int n = 3; n <= 79; ++n) {
        std::vector<float> points(static_cast<std::size_t>(2 * n));
        for (float& v : points) v = coordinate(generator);
        for (float alpha : {0.51f, 0.75f, 1.0f}) {
            SCOPED_TRACE("n " + std::to_string(n) + " alpha " + std::to_string(alpha));
            const quorvel::Region region = quorvel::ComputeRegion(points.data(), n, 2, "ECH", alpha);
            EXPECT_EQ(region.outcome, QUORVEL_SINGLE_POINT);
            EXPECT_EQ(region.FacetCount(), 0u);
        }
    }
    // A larger n, where the recurrence drifts by hundreds of ulps.
    std::vector<float> points(2 * 10000);
    for (float& v : points) v = coordinate(generator);
    EXPECT_EQ(quorvel::ComputeRegion(points.data(), 10000, 2, "ECH", 0.6f).outcome, QUORVEL_SINGLE_POINT);
    // Two draws are a region.
    EXPECT_EQ(quorvel::ComputeRegion(points.data(), 79, 2, "ECH", 0.5f).outcome, QUORVEL_OK);
}

TEST(WeightsRegions, AFarPointIsNoFlatness) {
    // 30 points of a normal cloud and one at (1e7, 5): full-dimensional.
    std::mt19937 generator(7);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> points;
    for (int i = 0; i < 30; ++i) {
        points.push_back(normal(generator));
        points.push_back(normal(generator));
    }
    points.push_back(1e7f);
    points.push_back(5.0f);
    const quorvel::Region region = quorvel::ComputeRegion(points.data(), 31, 2, "zonoid", 0.5f);
    ASSERT_TRUE(region.outcome == QUORVEL_OK || region.outcome == QUORVEL_OK_ROBUST) << region.message;
    // zonoid 0.5 on 31 points: x = 15.5, position 15 gets 0.5/15.5, the last 15 get 1/15.5.
    std::vector<double> w(31, 0.0);
    w[15] = 0.5 / 15.5;
    for (int i = 16; i < 31; ++i) w[i] = 1.0 / 15.5;
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        const quorvel::FacetView f = region.FacetAt(i);
        const double h = qtest::SupportValue(qtest::RowsOf(points, 2), w, {f.normal[0], f.normal[1]});
        EXPECT_NEAR(h, -static_cast<double>(f.constant), 1e-6 * 1e7) << i;
    }
    // Its lowest and highest facets lie at the support values of (0, -1) and (0, 1).
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (std::size_t i = 0; i < region.VertexCount(); ++i) {
        lowest = std::min(lowest, static_cast<double>(region.vertices[2 * i + 1]));
        highest = std::max(highest, static_cast<double>(region.vertices[2 * i + 1]));
    }
    EXPECT_NEAR(highest, qtest::SupportValue(qtest::RowsOf(points, 2), w, {0.0, 1.0}), 1e-4);
    EXPECT_NEAR(lowest, -qtest::SupportValue(qtest::RowsOf(points, 2), w, {0.0, -1.0}), 1e-4);
}

TEST(WeightsRegions, FlatDataStayFlat) {
    const struct {
        const char* name;
        int d;
        std::vector<float> points;
    } cases[] = {
        {"constant column", 2, {0, 5, 1, 5, 2, 5, 7, 5}},
        {"line through the origin", 2, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"rotated line, not exactly representable", 2, {0.1f, 0.7f, 0.2f, 1.0f, 0.35f, 1.45f, 0.9f, 3.1f, 1.3f, 4.3f}},
        {"rotated line far from the origin",
         2,
         {1000.1f, 3000.7f, 1001.3f, 3004.3f, 1002.2f, 3007.0f, 1000.4f, 3001.6f}},
        {"column the sum of two others", 3, {0.1f, 0.2f, 0.3f, 1.7f, 0.4f, 2.1f, 0.3f, 2.9f, 3.2f, 5.1f, 1.3f, 6.4f}},
        {"a far point on the line", 2, {0, 0, 1, 2, 2, 4, 1e6f, 2e6f}},
        {"a small column proportional to a large one",
         2,
         {1000.5f, 0.0010005f, 2000.25f, 0.00200025f, 3500.75f, 0.00350075f, 1200.125f, 0.001200125f}},
        {"points of the plane x + y + z = 1, one far on it",
         3,
         {0.1f, 0.2f, 0.7f, 0.5f, 0.3f, 0.2f, 0.9f, -0.4f, 0.5f, 0.3f, 0.3f, 0.4f, 1e6f, -1e6f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.points.size()) / c.d;
        EXPECT_EQ(quorvel::ComputeRegion(c.points.data(), n, c.d, "zonoid", 0.6f).outcome, QUORVEL_DEGENERATE_DATA);
    }
}

TEST(WeightsRegions, ThinnerThanTheWalkResolvesIsRefused) {
    // Extent 3 in y beside 3e12 in x: full-dimensional, but below what the
    // walk resolves beside the largest coordinate; refused, not written wrong.
    const std::vector<float> points = {0, 0, 3e12f, 0, 3e12f, 3, 1, 2};
    EXPECT_EQ(quorvel::ComputeRegion(points.data(), 4, 2, "zonoid", 0.5f).outcome, QUORVEL_NUMERICAL_BREAKDOWN);
}

TEST(WeightsRegions, EchStarOfASmallAlphaIsARegion) {
    // alpha 0.002 on 5 points in the plane: exponent 500; the last point
    // takes nearly all the weight, so the region is nearly the hull.
    const std::vector<float> points = {0, 0, 4, 0, 0, 3, 4, 3, 1, 1};
    const quorvel::Region region = quorvel::ComputeRegion(points.data(), 5, 2, "ECH*", 0.002f);
    ASSERT_TRUE(region.outcome == QUORVEL_OK || region.outcome == QUORVEL_OK_ROBUST) << region.message;
    // ((i+1)/5)^500 - (i/5)^500: all but the last weight below 1e-48.
    const std::vector<double> w = {0, 0, 0, 0, 1};
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        const quorvel::FacetView f = region.FacetAt(i);
        EXPECT_NEAR(qtest::SupportValue(qtest::RowsOf(points, 2), w, {f.normal[0], f.normal[1]}),
                    -static_cast<double>(f.constant), 1e-5)
            << i;
    }
    EXPECT_EQ(region.FacetCount(), 4u);
}

}  // namespace
