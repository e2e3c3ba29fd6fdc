// Weights of the engine: every notion, the clean-up and the weight groups of
// the ridge table, against values worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "quorvel/process_ag.h"

namespace {

// n one-dimensional points 0, 1, ..., n-1; the weights do not depend on them.
std::vector<Point> LinePoints(int n) {
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        Point p(1);
        p.coordinates[0] = static_cast<float>(i);
        points.push_back(p);
    }
    return points;
}

struct WeightCase {
    const char* name;
    std::string notion;
    float alpha;
    int n;
    std::vector<float> given;  // the data file's weights, for "general"
    std::vector<double> expected;
    std::vector<int> groups;
};

std::vector<double> Repeat(double value, int count) { return std::vector<double>(static_cast<std::size_t>(count), value); }

std::vector<double> Concat(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "zonoid" with n = 10, alpha = 0.25: n alpha = 2.5, so the last two
// positions get 1/2.5 and position 7 the remainder 0.5/2.5.
const std::vector<double> kZonoidQuarter = Concat(Repeat(0.0, 7), {0.2, 0.4, 0.4});
const std::vector<int> kZonoidQuarterGroups = {1, 1, 1, 1, 1, 1, 1, 2, 3, 3};

const std::vector<WeightCase> kWeightCases = {
    {"zonoid n10 a0.25", "zonoid", 0.25f, 10, {}, kZonoidQuarter, kZonoidQuarterGroups},
    {"zonoid a1", "zonoid", 1.0f, 5, {}, Repeat(0.2, 5), {1, 1, 1, 1, 1}},
    {"ECH a1", "ECH", 1.0f, 5, {}, Repeat(0.2, 5), {1, 1, 1, 1, 1}},
    {"ECH* a1", "ECH*", 1.0f, 5, {}, Repeat(0.2, 5), {1, 1, 1, 1, 1}},
    // m = 2: position i holds the larger of two of four points with probability i/6.
    {"ECH n4 a0.5", "ECH", 0.5f, 4, {}, {0.0, 1.0 / 6, 1.0 / 3, 0.5}, {1, 2, 3, 4}},
    // Exponent 2: ((i+1)^2 - i^2) / 9.
    {"ECH* n3 a0.5", "ECH*", 0.5f, 3, {}, {1.0 / 9, 3.0 / 9, 5.0 / 9}, {1, 2, 3}},
    // c = 0.5 / (1 - 0.125) = 4/7, each earlier weight half the next.
    {"geometrical n3 a0.5", "geometrical", 0.5f, 3, {}, {1.0 / 7, 2.0 / 7, 4.0 / 7}, {1, 2, 3}},
    // Keywords are matched with their case: these words are no keywords.
    {"Zonoid", "Zonoid", 0.25f, 10, {}, kZonoidQuarter, kZonoidQuarterGroups},
    {"ech", "ech", 0.25f, 10, {}, kZonoidQuarter, kZonoidQuarterGroups},
    {"general 2 2 4", "general", 0.7f, 3, {2, 2, 4}, {0.25, 0.25, 0.5}, {1, 1, 2}},
    // The negative weight is set to 0 before the sum (4) is taken.
    {"general negative", "general", 0.7f, 3, {-1, 1, 3}, {0.0, 0.25, 0.75}, {1, 2, 3}},
    {"general all zero", "general", 0.7f, 4, {0, 0, 0, 0}, {0.0, 0.0, 0.0, 1.0}, {1, 1, 1, 2}},
};

TEST(EngineWeights, NotionsAndCleanUpGiveTheHandComputedWeights) {
    for (const WeightCase& c : kWeightCases) {
        SCOPED_TRACE(c.name);
        ProcessAg engine(c.notion, c.alpha, 1, c.n, LinePoints(c.n), c.given, /*useGlobals=*/false);
        ASSERT_EQ(engine.weights.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(engine.weights[i], static_cast<float>(c.expected[i]));
        }
        // The ridge table works with the same weights and their groups.
        EXPECT_EQ(engine.hashTable.weights, engine.weights);
        EXPECT_EQ(engine.hashTable.weightGroups, c.groups);
    }
}

TEST(EngineWeights, SmallSumSetsTheLastWeightToOneWithoutRescaling) {
    // Both non-zero weights lie above the threshold 1/1000, but their sum
    // 0.008 is below 0.01: they stay as given and the last weight becomes 1.
    std::vector<float> given(10, 0.0f);
    given[0] = 0.005f;
    given[1] = 0.003f;
    ProcessAg engine("general", 0.5f, 1, 10, LinePoints(10), given, /*useGlobals=*/false);
    std::vector<float> expected = given;
    expected[9] = 1.0f;
    EXPECT_EQ(engine.weights, expected);
    // A weight below its predecessor opens no new group.
    EXPECT_EQ(engine.hashTable.weightGroups, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
}

TEST(EngineWeights, WeightsBelowTheThresholdAreDroppedBeforeTheSum) {
    // n = 4: threshold 1/400 = 0.0025. The weight 0.002 falls below it and is
    // dropped; the rest (1 + 1 + 2) is divided by 4.
    ProcessAg engine("general", 0.5f, 1, 4, LinePoints(4), {0.002f, 1.0f, 1.0f, 2.0f}, /*useGlobals=*/false);
    EXPECT_EQ(engine.weights, (std::vector<float>{0.0f, 0.25f, 0.25f, 0.5f}));
}

}  // namespace
