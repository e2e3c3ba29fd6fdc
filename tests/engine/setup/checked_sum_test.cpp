// The double-precision extreme point from a sum with a bound (CheckedSum)
// must give the floats of the sequential sum (PreciseExtremePoint) to the
// bit whenever it gives any, for orders formed from scratch and reached by
// exchanges, and the hyperplane constant as the walk stores it; where the
// bound cannot tell, it says so and the engine falls back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/setup/checked_sum.h"
#include "engine/setup/process_ag.h"

namespace {

bool SameBits(const float* a, const float* b, int count) {
    return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(float)) == 0;
}

// Gaussian points at an offset, some of them rounded to a coarse grid so
// that partial sums meet ties and exact values.
std::vector<Point> Cloud(std::mt19937& rng, int n, int d) {
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        Point p(d);
        for (float& c : p.coordinates) {
            c = 100.0f + gauss(rng);
            if (i % 4 == 0) c = std::round(c * 4.0f) / 4.0f;
        }
        points.push_back(p);
    }
    return points;
}

ProcessAg PreparedEngine(const std::string& notion, int d, int n, std::vector<Point> points) {
    std::vector<float> weights;
    if (notion == "general") {
        for (int i = 0; i < n; ++i) weights.push_back(0.01f * static_cast<float>(i + 1));
    }
    ProcessAg engine(notion, 0.3f, d, n, std::move(points), weights, false);
    engine.RecordWeightedPositions();
    engine.PrepareCentredCoordinates();
    engine.preciseSums = true;
    return engine;
}

// The floats and the constant as the sequential sum gives them.
void Sequential(const ProcessAg& engine, const std::vector<int>& order, const std::vector<float>& normal,
                std::vector<float>& point, float& constant) {
    const int d = engine.dimension;
    std::vector<double> x(static_cast<std::size_t>(d));
    engine.PreciseExtremePoint(order, x.data());
    point.resize(static_cast<std::size_t>(d));
    double dot = 0.0;
    for (int k = 0; k < d; ++k) {
        point[k] = static_cast<float>(x[k]);
        dot += static_cast<double>(normal[k]) * x[k];
    }
    constant = static_cast<float>(-dot);
}

TEST(CheckedSum, GivesTheSequentialSumsFloatsFromScratchAndAfterExchanges) {
    std::mt19937 rng(35);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::size_t sums = 0;
    std::size_t settled = 0;
    for (const std::string notion : {"zonoid", "ECH", "ECH*", "geometrical", "general"}) {
        for (int d : {1, 2, 3, 4, 5, 7}) {
            const int n = 60;
            const ProcessAg engine = PreparedEngine(notion, d, n, Cloud(rng, n, d));
            std::vector<int> order(n);
            std::iota(order.begin(), order.end(), 0);
            std::uniform_int_distribution<int> position(0, n - 1);
            for (int trial = 0; trial < 40; ++trial) {
                std::shuffle(order.begin(), order.end(), rng);
                std::vector<float> normal(static_cast<std::size_t>(d));
                for (float& u : normal) u = gauss(rng);
                CheckedSum sum;
                ASSERT_TRUE(sum.Start(engine, order));
                for (int step = 0; step <= 30; ++step) {
                    if (step > 0) {
                        const int a = position(rng);
                        const int b = position(rng);
                        sum.Exchange(engine, a, b, order[a], order[b]);
                        std::swap(order[a], order[b]);
                    }
                    std::vector<float> expected;
                    float expectedConstant = 0.0f;
                    Sequential(engine, order, normal, expected, expectedConstant);
                    std::vector<float> point(static_cast<std::size_t>(d));
                    float constant = 0.0f;
                    ++sums;
                    if (sum.RoundWithConstant(engine, normal.data(), point.data(), &constant)) {
                        ++settled;
                        ASSERT_TRUE(SameBits(point.data(), expected.data(), d)) << notion << " d " << d;
                        ASSERT_EQ(std::memcmp(&constant, &expectedConstant, sizeof constant), 0) << notion;
                    }
                    if (sum.Round(engine, point.data())) {
                        ASSERT_TRUE(SameBits(point.data(), expected.data(), d)) << notion << " d " << d;
                    }
                    // The engine's own extreme point gives the same floats,
                    // settled or not.
                    std::vector<float> own;
                    engine.ExtremePointInto(order, own);
                    ASSERT_TRUE(SameBits(own.data(), expected.data(), d)) << notion << " d " << d;
                }
            }
        }
    }
    // The bound settles nearly every sum of such data.
    EXPECT_GT(settled, sums * 9 / 10) << settled << " of " << sums;
}

TEST(CheckedSum, LeavesZerosAndLargeDimensionsToTheSequentialSum) {
    // Equal weights over points symmetric about their mean: the sum is 0,
    // whose sign the bound cannot tell.
    std::vector<Point> points;
    for (const auto& xy : std::vector<std::vector<float>>{{1, 0}, {-1, 0}, {0, 2}, {0, -2}}) {
        Point p(2);
        p.coordinates = xy;
        points.push_back(p);
    }
    ProcessAg engine("zonoid", 1.0f, 2, 4, points, {}, false);
    engine.RecordWeightedPositions();
    engine.PrepareCentredCoordinates();
    engine.preciseSums = true;
    const std::vector<int> order{0, 1, 2, 3};
    CheckedSum sum;
    ASSERT_TRUE(sum.Start(engine, order));
    float point[2];
    EXPECT_FALSE(sum.Round(engine, point));
    std::vector<float> own;
    engine.ExtremePointInto(order, own);
    std::vector<float> expected;
    float constant = 0.0f;
    Sequential(engine, order, {1.0f, 0.0f}, expected, constant);
    EXPECT_TRUE(SameBits(own.data(), expected.data(), 2));

    std::mt19937 rng(9);
    const int d = CheckedSum::kLargestDimension + 1;
    const ProcessAg wide = PreparedEngine("zonoid", d, 30, Cloud(rng, 30, d));
    std::vector<int> identity(30);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_FALSE(sum.Start(wide, identity));
}

}  // namespace
