// The argument checks of the in-memory interface: every bad argument gives
// its outcome through both the C++ and the C call, never a crash; the C
// accessors answer a missing handle or facet; the region writer refuses a
// region whose arrays do not fit together.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/api_region_fixture.h"
#include "quorvel/quorvel_region.h"
#include "quorvel/region.h"
#include "support/temp_dir.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Five points in the plane, no two with the same coordinate sum.
const std::vector<float> kPoints = {2.2f, 0.4f, 0.1f, 0.3f, 1.3f, 2.9f, -0.7f, 1.6f, 0.9f, -1.1f};
const std::vector<float> kWeights = {0.1f, 0.15f, 0.2f, 0.25f, 0.3f};

struct Call {
    std::string name;
    std::vector<float> points = kPoints;
    bool nullPoints = false;
    int n = 5;
    int d = 2;
    std::string notion = "zonoid";
    float alpha = 0.4f;
    std::vector<float> weights;
    bool nullWeights = false;
    int weightCount = -1;  // -1: the size of `weights`
    int outcome;
};

Call With(std::string name, int outcome) {
    Call c;
    c.name = std::move(name);
    c.outcome = outcome;
    return c;
}

std::vector<Call> Calls() {
    std::vector<Call> calls;
    calls.push_back(With("valid", QUORVEL_OK));
    {
        Call c = With("no points pointer", QUORVEL_INVALID_ARGUMENT);
        c.nullPoints = true;
        calls.push_back(c);
    }
    for (int n : {0, -1}) {
        Call c = With("n = " + std::to_string(n), QUORVEL_BAD_SIZE);
        c.n = n;
        calls.push_back(c);
    }
    for (int d : {0, -2}) {
        Call c = With("d = " + std::to_string(d), QUORVEL_BAD_SIZE);
        c.d = d;
        calls.push_back(c);
    }
    {
        Call c = With("no points and n = 0", QUORVEL_BAD_SIZE);
        c.nullPoints = true;
        c.n = 0;
        calls.push_back(c);
    }
    const struct {
        const char* name;
        std::size_t index;
        float value;
    } coordinates[] = {
        {"NaN first coordinate", 0, kNaN}, {"infinite coordinate", 5, kInf}, {"-inf last coordinate", 9, -kInf}};
    for (const auto& bad : coordinates) {
        Call c = With(bad.name, QUORVEL_INVALID_ARGUMENT);
        c.points[bad.index] = bad.value;
        calls.push_back(c);
    }
    for (float alpha : {kNaN, kInf}) {
        Call c = With("alpha " + std::to_string(alpha), QUORVEL_INVALID_ARGUMENT);
        c.alpha = alpha;
        calls.push_back(c);
    }
    {
        Call c = With("general with n weights", QUORVEL_OK);
        c.notion = "general";
        c.weights = kWeights;
        calls.push_back(c);
    }
    for (int count : {4, 6, 0}) {
        Call c = With("general with " + std::to_string(count) + " weights", QUORVEL_WEIGHT_COUNT);
        c.notion = "general";
        c.weights = kWeights;
        c.weights.resize(6, 0.5f);
        c.weightCount = count;
        calls.push_back(c);
    }
    {
        Call c = With("general without weights pointer", QUORVEL_INVALID_ARGUMENT);
        c.notion = "general";
        c.nullWeights = true;
        c.weightCount = 5;
        calls.push_back(c);
    }
    for (float w : {kNaN, kInf}) {
        Call c = With("general weight " + std::to_string(w), QUORVEL_INVALID_ARGUMENT);
        c.notion = "general";
        c.weights = kWeights;
        c.weights[4] = w;
        calls.push_back(c);
    }
    for (const auto& bad : std::vector<std::pair<const char*, std::vector<float>>>{
             {"negative", {0.1f, 0.2f, -0.3f, 0.4f, 0.5f}}, {"all zero", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}}) {
        Call c = With(std::string("general weights ") + bad.first, QUORVEL_BAD_WEIGHTS);
        c.notion = "general";
        c.weights = bad.second;
        calls.push_back(c);
    }
    {
        // The weights in another order give the same region.
        Call c = With("general weights in any order", QUORVEL_OK);
        c.notion = "general";
        c.weights = {0.3f, 0.1f, 0.25f, 0.15f, 0.2f};
        calls.push_back(c);
    }
    const std::pair<const char*, float> outOfRange[] = {{"zonoid", 150.0f},   {"zonoid", -0.4f}, {"zonoid", 0.0f},
                                                        {"ECH", 1.0000001f},  {"ECH*", 2.0f},    {"geometrical", 1.0f},
                                                        {"geometrical", 0.0f}};
    for (const auto& [notion, alpha] : outOfRange) {
        Call c = With(std::string(notion) + " alpha " + std::to_string(alpha), QUORVEL_ALPHA_OUT_OF_RANGE);
        c.notion = notion;
        c.alpha = alpha;
        calls.push_back(c);
    }
    {
        // "general" does not use alpha.
        Call c = With("general alpha 150", QUORVEL_OK);
        c.notion = "general";
        c.weights = kWeights;
        c.alpha = 150.0f;
        calls.push_back(c);
    }
    for (const char* word : {"Zonoid", "zonoids", "", "ECH**"}) {
        Call c = With(std::string("unknown notion ") + word, QUORVEL_UNKNOWN_NOTION);
        c.notion = word;
        calls.push_back(c);
    }
    {
        // Only "general" reads weights; another notion ignores a bad list.
        Call c = With("zonoid ignores weights", QUORVEL_OK);
        c.nullWeights = true;
        c.weightCount = 3;
        calls.push_back(c);
    }
    return calls;
}

class ApiArguments : public ::testing::TestWithParam<Call> {};

TEST_P(ApiArguments, CppCallGivesTheOutcome) {
    const Call& c = GetParam();
    const int weightCount = c.weightCount >= 0 ? c.weightCount : static_cast<int>(c.weights.size());
    const quorvel::Region region =
        quorvel::ComputeRegion(c.nullPoints ? nullptr : c.points.data(), c.n, c.d, c.notion, c.alpha,
                               c.nullWeights ? nullptr : c.weights.data(), weightCount);
    EXPECT_EQ(region.outcome, c.outcome);
    if (c.outcome == QUORVEL_OK) {
        EXPECT_GT(region.FacetCount(), 0u);
    } else {
        EXPECT_EQ(region.FacetCount(), 0u);
        EXPECT_TRUE(region.sortedPoints.empty());
    }
}

TEST_P(ApiArguments, CCallGivesTheOutcomeAndAHandleOnlyForARegion) {
    const Call& c = GetParam();
    const int weightCount = c.weightCount >= 0 ? c.weightCount : static_cast<int>(c.weights.size());
    int sentinel = 0;
    QuorvelRegion* const unset = reinterpret_cast<QuorvelRegion*>(&sentinel);
    QuorvelRegion* region = unset;
    EXPECT_EQ(
        QuorvelComputeRegion(c.nullPoints ? nullptr : c.points.data(), c.n, c.d, c.notion.c_str(), c.alpha,
                             c.nullWeights ? nullptr : c.weights.data(), weightCount, nullptr, nullptr, 0, &region),
        c.outcome);
    if (c.outcome == QUORVEL_OK) {
        ASSERT_NE(region, nullptr);
        EXPECT_GT(QuorvelRegionFacetCount(region), 0u);
    } else {
        EXPECT_EQ(region, nullptr);
    }
    if (region != unset) QuorvelReleaseRegion(region);
}

INSTANTIATE_TEST_SUITE_P(Table, ApiArguments, ::testing::ValuesIn(Calls()),
                         [](const ::testing::TestParamInfo<Call>& info) {
                             std::string name;
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name + "_" + std::to_string(info.index);
                         });

TEST(ApiArguments, RefusalsSayWhatWasGiven) {
    const quorvel::Region count = quorvel::ComputeRegion(kPoints.data(), 5, 2, "general", 0.0f, kWeights.data(), 3);
    EXPECT_EQ(count.outcome, QUORVEL_WEIGHT_COUNT);
    EXPECT_NE(count.message.find("3 weights were given for 5 points"), std::string::npos) << count.message;
    const quorvel::Region alpha = quorvel::ComputeRegion(kPoints.data(), 5, 2, "ECH", 1.5f);
    EXPECT_NE(alpha.message.find("alpha 1.5 for ECH"), std::string::npos) << alpha.message;
    const std::vector<float> negative = {0.1f, 0.2f, -0.3f, 0.4f, 0.5f};
    const quorvel::Region weights = quorvel::ComputeRegion(kPoints.data(), 5, 2, "general", 0.0f, negative.data(), 5);
    EXPECT_NE(weights.message.find("Weight 3 is -0.3"), std::string::npos) << weights.message;
    const quorvel::Region notion = quorvel::ComputeRegion(kPoints.data(), 5, 2, "Zonoid", 0.5f);
    EXPECT_NE(notion.message.find("\"Zonoid\""), std::string::npos) << notion.message;
    EXPECT_TRUE(quorvel::ComputeRegion(kPoints.data(), 5, 2, "zonoid", 0.5f).message.empty());
}

// The C call with options hands out the library's message of a region that
// was not computed, cut to the buffer; "" for a region. Epoch seconds (a
// day's spread at 1.7e9, where floats are 128 apart) get the hint to
// subtract an offset.
TEST(ApiArgumentsC, OptionsCallGivesTheMessage) {
    char message[1024] = "unchanged";
    QuorvelRegion* region = nullptr;
    EXPECT_EQ(QuorvelComputeRegionWithOptions(kPoints.data(), 5, 2, "ECH", 1.5f, nullptr, 0, nullptr, nullptr, 0, 0, 0,
                                              message, sizeof message, &region),
              QUORVEL_ALPHA_OUT_OF_RANGE);
    EXPECT_EQ(region, nullptr);
    EXPECT_NE(std::string(message).find("alpha 1.5 for ECH"), std::string::npos) << message;
    char small[8];
    QuorvelComputeRegionWithOptions(kPoints.data(), 5, 2, "ECH", 1.5f, nullptr, 0, nullptr, nullptr, 0, 0, 0, small,
                                    sizeof small, &region);
    EXPECT_EQ(std::string(small), std::string(message).substr(0, 7));
    std::vector<float> epoch;
    const float times[] = {1.7e9f, 1.700003e9f, 1.700007e9f, 1.700011e9f, 1.70002e9f, 1.700024e9f, 1.700031e9f,
                           1.700042e9f};
    const float values[] = {0.3f, 1.2f, -0.4f, 0.8f, 0.1f, -1.1f, 0.6f, 1.4f};
    for (int i = 0; i < 8; ++i) epoch.insert(epoch.end(), {times[i], values[i]});
    EXPECT_EQ(QuorvelComputeRegionWithOptions(epoch.data(), 8, 2, "zonoid", 0.4f, nullptr, 0, nullptr, nullptr, 0, 0, 0,
                                              message, sizeof message, &region),
              QUORVEL_NUMERICAL_BREAKDOWN);
    EXPECT_NE(std::string(message).find("Column 1 holds values near 1.7e+09"), std::string::npos) << message;
    EXPECT_NE(std::string(message).find("subtract an offset"), std::string::npos) << message;
    ASSERT_EQ(QuorvelComputeRegionWithOptions(kPoints.data(), 5, 2, "zonoid", 0.4f, nullptr, 0, nullptr, nullptr, 0, 0,
                                              0, message, sizeof message, &region),
              QUORVEL_OK);
    EXPECT_STREQ(message, "");
    QuorvelReleaseRegion(region);
}

TEST(ApiArgumentsC, MissingNotionOrHandlePointer) {
    QuorvelRegion* region = nullptr;
    EXPECT_EQ(QuorvelComputeRegion(kPoints.data(), 5, 2, nullptr, 0.4f, nullptr, 0, nullptr, nullptr, 0, &region),
              QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(region, nullptr);
    EXPECT_EQ(QuorvelComputeRegion(kPoints.data(), 5, 2, "zonoid", 0.4f, nullptr, 0, nullptr, nullptr, 0, nullptr),
              QUORVEL_INVALID_ARGUMENT);
}

TEST(ApiArgumentsC, AccessorsAnswerAMissingHandleOrFacet) {
    EXPECT_EQ(QuorvelRegionOutcome(nullptr), 0);
    EXPECT_EQ(QuorvelRegionDimension(nullptr), 0);
    EXPECT_EQ(QuorvelRegionFacetCount(nullptr), 0u);
    EXPECT_EQ(QuorvelRegionVertexCount(nullptr), 0u);
    EXPECT_EQ(QuorvelRegionPointCount(nullptr), 0u);
    EXPECT_EQ(QuorvelRegionNormals(nullptr), nullptr);
    EXPECT_EQ(QuorvelRegionVertices(nullptr), nullptr);
    EXPECT_EQ(QuorvelRegionFacetVertices(nullptr, 0), nullptr);
    EXPECT_EQ(QuorvelRegionMean(nullptr), nullptr);
    EXPECT_EQ(QuorvelWriteRegionFiles(nullptr, "/tmp/", 1), QUORVEL_INVALID_ARGUMENT);
    QuorvelReleaseRegion(nullptr);

    QuorvelRegion* region = nullptr;
    ASSERT_EQ(QuorvelComputeRegion(kPoints.data(), 5, 2, "zonoid", 0.4f, nullptr, 0, nullptr, nullptr, 0, &region),
              QUORVEL_OK);
    const std::size_t facets = QuorvelRegionFacetCount(region);
    EXPECT_EQ(QuorvelRegionFacetVertexCount(region, facets), 0u);
    EXPECT_EQ(QuorvelRegionFacetVertices(region, facets), nullptr);
    EXPECT_NE(QuorvelRegionFacetVertices(region, facets - 1), nullptr);
    EXPECT_EQ(QuorvelWriteRegionFiles(region, nullptr, 1), QUORVEL_INVALID_ARGUMENT);
    QuorvelReleaseRegion(region);
}

TEST(ApiWriter, RefusesARegionWhoseArraysDoNotFit) {
    const quorvel::Region good = quorvel::ComputeRegion(kPoints.data(), 5, 2, "zonoid", 0.4f);
    ASSERT_EQ(good.outcome, QUORVEL_OK);
    struct Break {
        const char* name;
        void (*apply)(quorvel::Region&);
    };
    const Break breaks[] = {
        {"a normal short", [](quorvel::Region& r) { r.normals.pop_back(); }},
        {"a polygonal flag missing", [](quorvel::Region& r) { r.polygonal.pop_back(); }},
        {"vertex starts past the vertices", [](quorvel::Region& r) { r.vertexStarts.back() += 1; }},
        {"vertex starts decreasing", [](quorvel::Region& r) { r.vertexStarts[1] = r.vertexStarts[2] + 1; }},
        {"negative dimension", [](quorvel::Region& r) { r.dimension = -2; }},
        {"a point coordinate short", [](quorvel::Region& r) { r.sortedPoints.pop_back(); }},
    };
    for (const Break& b : breaks) {
        quorvel::Region broken = good;
        b.apply(broken);
        qtest::TempDir dir;
        EXPECT_EQ(quorvel::WriteRegionFiles(broken, dir.Prefix(), 1), QUORVEL_INVALID_ARGUMENT) << b.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir.Prefix())) << b.name;
    }
    qtest::TempDir dir;
    EXPECT_EQ(quorvel::WriteRegionFiles(good, dir.Prefix(), 1), QUORVEL_OK);
    EXPECT_EQ(quorvel::WriteRegionFiles(good, dir.Prefix() + "missing/", 1), QUORVEL_OUTPUT_FAILED);
}

}  // namespace
