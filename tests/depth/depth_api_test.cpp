// The depth entry points: their argument checks, threads, cancellation,
// "general" weights, data in a subspace, and the C interface.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "depth_fixture.h"
#include "quorvel/quorvel_depth.h"

namespace {

using depth_test::DepthOf;
using depth_test::Flat;

TEST(DepthApi, RefusesBadArgumentsNamingThem) {
    const std::vector<float> data = Flat(qtest::RandomCloud(600, 10, 2));
    std::vector<float> query = {0.0f, 0.0f, 1.0f, NAN};
    struct Row {
        const char* notion;
        int outcome;
        const char* says;
    };
    const quorvel::DepthResult bad = DepthOf(query, data, 2, "zonoid");
    EXPECT_EQ(bad.outcome, QUORVEL_INVALID_ARGUMENT);
    EXPECT_NE(bad.message.find("Query point 2"), std::string::npos) << bad.message;
    query[3] = 0.0f;
    EXPECT_EQ(DepthOf(query, data, 2, "Zonoid").outcome, QUORVEL_UNKNOWN_NOTION);
    EXPECT_EQ(quorvel::Depth(query.data(), 0, data.data(), 10, 2, "zonoid").outcome, QUORVEL_BAD_SIZE);
    EXPECT_EQ(depth_test::MembershipOf(query, data, 2, "geometrical", 1.0f).outcome, QUORVEL_ALPHA_OUT_OF_RANGE);
    EXPECT_EQ(DepthOf(query, data, 2, "general").outcome, QUORVEL_WEIGHT_COUNT);
    quorvel::DepthOptions negative;
    negative.weights.assign(10, 1.0f);
    negative.weights[3] = -1.0f;
    EXPECT_EQ(DepthOf(query, data, 2, "general", negative).outcome, QUORVEL_BAD_WEIGHTS);
}

TEST(DepthApi, ThreadsGiveTheSameValues) {
    const int d = 3;
    const std::vector<float> data = Flat(qtest::RandomCloud(610, 200, d));
    const std::vector<float> query = Flat(qtest::RandomCloud(611, 120, d));
    for (const char* notion : {"zonoid", "ECH*"}) {
        const quorvel::DepthResult one = DepthOf(query, data, d, notion);
        quorvel::DepthOptions four;
        four.threads = 4;
        const quorvel::DepthResult many = DepthOf(query, data, d, notion, four);
        ASSERT_EQ(one.outcome, QUORVEL_OK);
        ASSERT_EQ(many.outcome, QUORVEL_OK);
        ASSERT_EQ(std::memcmp(one.values.data(), many.values.data(), one.values.size() * sizeof(double)), 0) << notion;
    }
}

TEST(DepthApi, ProgressCancels) {
    const int d = 2;
    const std::vector<float> data = Flat(qtest::RandomCloud(620, 300, d));
    const std::vector<float> query = Flat(qtest::RandomCloud(621, 3000, d));
    quorvel::DepthOptions options;
    options.threads = 2;
    std::atomic<int> calls{0};
    options.progress = [&calls](std::size_t) { return ++calls >= 1 ? 1 : 0; };
    const quorvel::DepthResult r = DepthOf(query, data, d, "geometrical", options);
    EXPECT_EQ(r.outcome, QUORVEL_CANCELLED);
    EXPECT_TRUE(r.values.empty());
    EXPECT_GE(calls.load(), 1);
}

// "general" weights: membership in their one region. Weights 0, ..., 0, 1
// give the convex hull.
TEST(DepthApi, GeneralWeightsGiveMembership) {
    const std::vector<float> data = {0, 0, 4, 0, 0, 4, 4, 4};
    const std::vector<float> query = {1, 1, 5, 1, 4, 4};
    quorvel::DepthOptions options;
    options.weights = {0, 0, 0, 1};
    const quorvel::DepthResult r = DepthOf(query, data, 2, "general", options);
    ASSERT_EQ(r.outcome, QUORVEL_OK) << r.message;
    EXPECT_EQ(r.values, (std::vector<double>{1, 0, 1}));
    EXPECT_TRUE(r.upper.empty());
}

// Points on a line in the plane: depth within the line, 0 off it.
TEST(DepthApi, DataInASubspace) {
    const std::vector<float> data = {0, 0, 1, 1, 2, 2, 3, 3};
    const std::vector<float> query = {1.5f, 1.5f, 0, 0, 1.5f, 1.0f};
    const quorvel::DepthResult r = DepthOf(query, data, 2, "zonoid");
    ASSERT_EQ(r.outcome, QUORVEL_OK) << r.message;
    EXPECT_NEAR(r.values[0], 1.0, 1e-12);
    EXPECT_NEAR(r.values[1], 0.25, 1e-12);
    EXPECT_EQ(r.values[2], 0.0);
}

TEST(DepthApi, CInterfaceMatches) {
    const int d = 2;
    const std::vector<float> data = Flat(qtest::RandomCloud(630, 30, d));
    const std::vector<float> query = Flat(qtest::RandomCloud(631, 15, d));
    const quorvel::DepthResult expected = DepthOf(query, data, d, "ECH");
    std::vector<double> values(15);
    std::vector<double> upper(15);
    std::vector<int> status(15, -1);
    QuorvelDepthOptions options;
    QuorvelDepthOptionsInit(&options);
    options.threads = 3;
    ASSERT_EQ(
        QuorvelDepth(query.data(), 15, data.data(), 30, d, "ECH", &options, values.data(), upper.data(), status.data()),
        QUORVEL_OK);
    EXPECT_EQ(values, expected.values);
    EXPECT_EQ(upper, expected.upper);
    EXPECT_EQ(status, std::vector<int>(15, QUORVEL_OK));
    options.membership = 1;
    options.alpha = 0.2f;
    ASSERT_EQ(QuorvelDepth(query.data(), 15, data.data(), 30, d, "ECH", &options, values.data(), nullptr, nullptr),
              QUORVEL_OK);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], expected.values[i] >= 0.2 ? 1.0 : 0.0);
    EXPECT_EQ(QuorvelDepth(query.data(), 15, data.data(), 30, d, nullptr, nullptr, values.data(), nullptr, nullptr),
              QUORVEL_INVALID_ARGUMENT);
}

}  // namespace
