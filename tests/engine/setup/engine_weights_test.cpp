// Weights of the engine: every notion, the clean-up and the weight groups of
// the ridge table, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "engine/setup/process_ag.h"
#include "support/hand_weights.h"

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

std::vector<double> Repeat(double value, int count) {
    return std::vector<double>(static_cast<std::size_t>(count), value);
}

const std::vector<double> kZonoidQuarter = qtest::ZonoidTenQuarter();
const std::vector<int> kZonoidQuarterGroups = {1, 1, 1, 1, 1, 1, 1, 2, 3, 3};

const std::vector<WeightCase> kWeightCases = {
    {"zonoid n10 a0.25", "zonoid", 0.25f, 10, {}, kZonoidQuarter, kZonoidQuarterGroups},
    {"zonoid a1", "zonoid", 1.0f, 5, {}, Repeat(0.2, 5), {1, 1, 1, 1, 1}},
    {"ECH a1", "ECH", 1.0f, 5, {}, Repeat(0.2, 5), {1, 1, 1, 1, 1}},
    {"ECH* a1", "ECH*", 1.0f, 5, {}, Repeat(0.2, 5), {1, 1, 1, 1, 1}},
    {"ECH n4 a0.5", "ECH", 0.5f, 4, {}, qtest::EchFourHalf(), {1, 2, 3, 4}},
    {"ECH* n3 a0.5", "ECH*", 0.5f, 3, {}, qtest::EchStarThreeHalf(), {1, 2, 3}},
    {"geometrical n3 a0.5", "geometrical", 0.5f, 3, {}, qtest::GeometricalThreeHalf(), {1, 2, 3}},
    // Keywords are matched with their case: these words are no keywords.
    {"Zonoid", "Zonoid", 0.25f, 10, {}, kZonoidQuarter, kZonoidQuarterGroups},
    {"ech", "ech", 0.25f, 10, {}, kZonoidQuarter, kZonoidQuarterGroups},
    {"general 2 2 4", "general", 0.7f, 3, {2, 2, 4}, {0.25, 0.25, 0.5}, {1, 1, 2}},
    // "general" weights are used in ascending order.
    {"general 4 2 2", "general", 0.7f, 3, {4, 2, 2}, {0.25, 0.25, 0.5}, {1, 1, 2}},
    // All "ECH" weights 0 (more draws than points): the last becomes 1.
    {"ECH more draws than points", "ECH", 0.1f, 4, {}, {0.0, 0.0, 0.0, 1.0}, {1, 1, 1, 2}},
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

TEST(EngineWeights, ASmallSumIsACommonFactorLikeAnyOther) {
    // 0.005 and 0.003 sum to 0.008, below 0.01: they are 5/8 and 3/8 of it,
    // sorted to the last two positions, and no weight becomes 1.
    std::vector<float> given(10, 0.0f);
    given[0] = 0.005f;
    given[1] = 0.003f;
    ProcessAg engine("general", 0.5f, 1, 10, LinePoints(10), given, /*useGlobals=*/false);
    EXPECT_EQ(engine.setupOutcome, QUORVEL_OK);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(engine.weights[i], 0.0f) << i;
    EXPECT_FLOAT_EQ(engine.weights[8], 0.375f);
    EXPECT_FLOAT_EQ(engine.weights[9], 0.625f);
    EXPECT_EQ(engine.hashTable.weightGroups, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 3}));
}

TEST(EngineWeights, WeightsBelowTheThresholdAreDroppedBeforeTheSum) {
    // n = 4: threshold 1/400 of the sum. 0.002 of 4.002 falls below it and is
    // dropped; the rest (1 + 1 + 2) is divided by 4.
    ProcessAg engine("general", 0.5f, 1, 4, LinePoints(4), {0.002f, 1.0f, 1.0f, 2.0f}, /*useGlobals=*/false);
    EXPECT_EQ(engine.weights, (std::vector<float>{0.0f, 0.25f, 0.25f, 0.5f}));
}

// The single-precision clean-up of weights that sum to 1.
std::vector<float> CutAndDivide(std::vector<float> w) {
    const float threshold = 1.0f / static_cast<float>(100 * static_cast<int>(w.size()));
    for (float& x : w) x = x < threshold ? 0.0f : x;
    float sum = 0.0f;
    for (float x : w) sum += x;
    for (float& x : w) x = x / sum;
    return w;
}

TEST(EngineWeights, WeightsThatSumToOneKeepTheSinglePrecisionSteps) {
    // Each sums to 1 up to the rounding of its decimals; one holds a weight
    // below the threshold 1/(100 n).
    const std::vector<std::vector<float>> cases = {
        {0.1f, 0.2f, 0.3f, 0.4f},
        {0.001f, 0.099f, 0.2f, 0.3f, 0.4f},
        {0.0001f, 0.1999f, 0.2f, 0.6f},
        {1.0f / 3, 1.0f / 3, 1.0f / 3},
    };
    for (const std::vector<float>& w : cases) {
        const int n = static_cast<int>(w.size());
        ProcessAg engine("general", 0.5f, 1, n, LinePoints(n), w, /*useGlobals=*/false);
        EXPECT_EQ(engine.weights, CutAndDivide(w)) << w[0];
    }
}

TEST(EngineWeights, AnyCommonFactorGivesWeightsThatSumToOne) {
    // Whatever the scale, the cleaned weights sum to 1 and equal, up to
    // rounding, those of the same weights divided by their sum.
    const std::vector<float> shape = {3.0f, 0.001f, 1.0f, 0.5f, 2.0f, 0.0f, 7.0f, 0.02f};
    const std::vector<float> reference = CutAndDivide(
        {0.0f, 0.0f, 0.02f / 13.521f, 0.5f / 13.521f, 1.0f / 13.521f, 2.0f / 13.521f, 3.0f / 13.521f, 7.0f / 13.521f});
    for (float factor : {1e-36f, 1e-30f, 1e-3f, 0.07f, 1.0f, 9.0f, 1e20f, 1e36f}) {
        std::vector<float> given;
        for (float x : shape) given.push_back(x * factor);
        ProcessAg engine("general", 0.5f, 1, 8, LinePoints(8), given, /*useGlobals=*/false);
        double sum = 0.0;
        for (float x : engine.weights) sum += x;
        EXPECT_NEAR(sum, 1.0, 1e-6) << factor;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            EXPECT_NEAR(engine.weights[i], reference[i], 4e-7 * reference[i] + 1e-12) << factor << " position " << i;
        }
    }
}

TEST(EngineWeights, GeneralWeightsThatGiveNoRegionAreRefused) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const struct {
        const char* name;
        std::vector<float> weights;
        int outcome;
    } cases[] = {
        {"negative", {0.5f, -0.1f, 0.6f}, QUORVEL_BAD_WEIGHTS},
        {"negative zero is zero", {-0.0f, 0.4f, 0.6f}, QUORVEL_OK},
        {"all zero", {0.0f, 0.0f, 0.0f}, QUORVEL_BAD_WEIGHTS},
        {"not a number", {0.5f, nan, 0.5f}, QUORVEL_BAD_WEIGHTS},
        {"infinite", {0.5f, inf, 0.5f}, QUORVEL_BAD_WEIGHTS},
        {"too few", {0.5f, 0.5f}, QUORVEL_WEIGHT_COUNT},
        {"too many", {0.25f, 0.25f, 0.25f, 0.25f}, QUORVEL_WEIGHT_COUNT},
    };
    const std::vector<Point> triangle = {Point(2), Point(2), Point(2)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point> points = triangle;
        points[1].coordinates = {1.0f, 0.0f};
        points[2].coordinates = {0.0f, 1.0f};
        ProcessAg engine("general", 0.5f, 2, 3, points, c.weights, /*useGlobals=*/false);
        EXPECT_EQ(engine.setupOutcome, c.outcome);
        engine.ComputeHyperplanes();
        if (c.outcome == QUORVEL_OK) {
            EXPECT_TRUE(engine.outcome == QUORVEL_OK || engine.outcome == QUORVEL_OK_ROBUST) << engine.outcome;
        } else {
            EXPECT_EQ(engine.outcome, c.outcome);
        }
        if (c.outcome != QUORVEL_OK) {
            EXPECT_EQ(engine.finishedFacets.Size() + engine.facets.size(), 0u);
        }
    }
}

TEST(EngineWeights, AlphaOutsideItsNotionsRangeIsRefused) {
    const float below = std::nextafter(0.0f, -1.0f);
    const float aboveOne = std::nextafter(1.0f, 2.0f);
    const float belowOne = std::nextafter(1.0f, 0.0f);
    const float tiny = std::nextafter(0.0f, 1.0f);
    const struct {
        const char* notion;
        float alpha;
        bool inRange;
    } cases[] = {
        {"zonoid", 1.0f, true},
        {"zonoid", tiny, true},
        {"zonoid", 0.0f, false},
        {"zonoid", below, false},
        {"zonoid", aboveOne, false},
        {"zonoid", 150.0f, false},
        {"ECH", 1.0f, true},
        {"ECH", aboveOne, false},
        {"ECH", -0.4f, false},
        {"ECH*", 1.0f, true},
        {"ECH*", 0.0f, false},
        {"ECH*", 1e-38f, true},
        {"geometrical", belowOne, true},
        {"geometrical", 1.0f, false},
        {"geometrical", 0.0f, false},
        {"general", 150.0f, true},
        {"general", -1.0f, true},
        // A word that is no notion gets the "zonoid" weights and range.
        {"Zonoid", 1.0f, true},
        {"Zonoid", 2.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.notion) + " " + std::to_string(c.alpha));
        ProcessAg engine(c.notion, c.alpha, 1, 4, LinePoints(4), {0.1f, 0.2f, 0.3f, 0.4f}, /*useGlobals=*/false);
        EXPECT_EQ(engine.setupOutcome, c.inRange ? QUORVEL_OK : QUORVEL_ALPHA_OUT_OF_RANGE);
    }
}

// ((i+1)/n)^e - (i/n)^e in long double, from logarithms.
double EchStarByLogs(int i, int n, double e) {
    const long double upper = std::exp(static_cast<long double>(e) * std::log(static_cast<long double>(i + 1) / n));
    const long double lower =
        i == 0 ? 0.0L : std::exp(static_cast<long double>(e) * std::log(static_cast<long double>(i) / n));
    return static_cast<double>(upper - lower);
}

TEST(EngineWeights, EchStarWeightsOfASmallAlphaDoNotOverflow) {
    // n^(1/alpha) overflows a double for each of these; the weights are the
    // same quotients all the same, and sum to 1.
    const struct {
        float alpha;
        int n;
    } cases[] = {{0.002f, 5}, {0.01f, 10000}, {0.003f, 50}, {1e-38f, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + " n " + std::to_string(c.n));
        ProcessAg engine("ECH*", c.alpha, 1, c.n, LinePoints(c.n), {}, /*useGlobals=*/false);
        const double e = static_cast<double>(1.0f / c.alpha);
        ASSERT_FALSE(std::isfinite(std::pow(static_cast<double>(c.n), e)));
        // The closed form, cleaned up: weights below 1/(100 n) dropped, the
        // rest divided by their sum.
        std::vector<double> expected(static_cast<std::size_t>(c.n));
        double kept = 0.0;
        for (int i = 0; i < c.n; ++i) {
            expected[i] = EchStarByLogs(i, c.n, e);
            if (expected[i] < 1.0 / (100.0 * c.n)) expected[i] = 0.0;
            kept += expected[i];
        }
        double sum = 0.0;
        for (int i = 0; i < c.n; ++i) {
            const float w = engine.weights[i];
            ASSERT_TRUE(std::isfinite(w)) << i;
            sum += w;
            const double x = expected[i] / kept;
            // (Weights at the threshold may fall on either side of it.)
            if (expected[i] > 1.01 / (100.0 * c.n) || (expected[i] == 0.0 && w == 0.0f)) {
                EXPECT_NEAR(w, x, 1e-6 * x) << i;
            }
        }
        EXPECT_NEAR(sum, 1.0, 1e-6);
        EXPECT_GT(engine.weights[c.n - 1], 0.0f);
    }
    // Where n^(1/alpha) is finite, the formula and its bits are kept:
    // ((i+1)^2 - i^2) / 9 for n = 3, alpha = 0.5 (the table above), and here
    // exponent 100 for n = 1000 (1000^100 = 1e300).
    ProcessAg large("ECH*", 0.01f, 1, 1000, LinePoints(1000), {}, /*useGlobals=*/false);
    const double e = static_cast<double>(1.0f / 0.01f);
    std::vector<float> raw(1000);
    for (int i = 0; i < 1000; ++i) {
        raw[i] = static_cast<float>((std::pow(i + 1.0, e) - std::pow(static_cast<double>(i), e)) / std::pow(1000.0, e));
    }
    EXPECT_EQ(large.weights, CutAndDivide(raw));
}

}  // namespace
