// The extreme point that leaves out the positions of zero weight must equal
// CurrentExtremePoint to the bit: with signs and zeros in the coordinates,
// weights of +0 and -0, tiny and huge values, and for every weight notion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/setup/process_ag.h"

namespace {

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

std::vector<Point> Cloud(std::mt19937& rng, int n, int d) {
    std::uniform_int_distribution<int> kind(0, 5);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        Point p(d);
        for (float& c : p.coordinates) {
            switch (kind(rng)) {
                case 0: c = 0.0f; break;
                case 1: c = -0.0f; break;
                case 2: c = gauss(rng) * 1e-30f; break;
                case 3: c = gauss(rng) * 1e30f; break;
                default: c = gauss(rng); break;
            }
        }
        points.push_back(p);
    }
    return points;
}

TEST(EngineExtremePoint, LeavingOutZeroWeightsChangesNoBit) {
    std::mt19937 rng(21);
    int compared = 0;
    for (const std::string notion : {"zonoid", "ECH", "ECH*", "geometrical", "general"}) {
        for (int d : {1, 2, 3, 4, 5, 6}) {
            const int n = 40;
            std::vector<float> weights;
            if (notion == "general") {
                // Zeros of both signs among the weights.
                for (int i = 0; i < n; ++i) weights.push_back(i % 3 == 0 ? (i % 2 == 0 ? 0.0f : -0.0f) : 0.01f * i);
            }
            ProcessAg engine(notion, 0.3f, d, n, Cloud(rng, n, d), weights, false);
            engine.RecordWeightedPositions();
            std::vector<int> order(n);
            std::iota(order.begin(), order.end(), 0);
            for (int trial = 0; trial < 50; ++trial) {
                std::shuffle(order.begin(), order.end(), rng);
                ASSERT_TRUE(SameBits(engine.ExtremePointOf(order), engine.CurrentExtremePoint(order)))
                    << notion << " d " << d << " trial " << trial;
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 5 * 6 * 50);
}

// A point that is not finite turns a zero weight's term into NaN, so then
// every position is summed.
TEST(EngineExtremePoint, NonFinitePointKeepsEveryPosition) {
    std::vector<Point> points;
    for (int i = 0; i < 6; ++i) {
        Point p(2);
        p.coordinates = {static_cast<float>(i), 1.0f};
        points.push_back(p);
    }
    ProcessAg engine("zonoid", 0.5f, 2, 6, points, {}, false);
    engine.points[0].coordinates[0] = std::numeric_limits<float>::infinity();
    engine.RecordWeightedPositions();
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    const std::vector<float> all = engine.CurrentExtremePoint(order);
    ASSERT_TRUE(std::isnan(all[0]));
    EXPECT_TRUE(SameBits(engine.ExtremePointOf(order), all));
}

}  // namespace
