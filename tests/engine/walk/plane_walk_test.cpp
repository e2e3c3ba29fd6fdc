// The plane walk gives the double-precision walk's region to the bit: on a
// table of plane clouds (general position for every notion, rounded to a
// grid, listed twice, a lattice) the computation with the plane walk and
// the one without it end with the same outcome, the same arrays and the same
// files, byte for byte. On the clouds in general position the plane walk is
// the one that ran; on the others it gives up and the walks that follow it
// today take over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/region_engine.h"
#include "engine/setup/process_ag.h"
#include "quorvel/region.h"
#include "support/point_cloud.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Shape { NineDigitNormal, Rounded, Doubled, Lattice };

struct Case {
    const char* name;
    Shape shape;
    const char* notion;
    float alpha;
    int n;  // points of the cloud before it is doubled
    std::uint32_t seed;
    ProcessAg::WalkMethod first;
    // The walk the computation without the plane walk starts from: the
    // same, or the double-precision walk where the plane walk stands in for
    // the walk with mends.
    ProcessAg::WalkMethod reference;
};

std::vector<float> Points(const Case& c) {
    std::vector<float> flat;
    if (c.shape == Shape::Lattice) {
        const int side = static_cast<int>(std::lround(std::sqrt(c.n)));
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) flat.insert(flat.end(), {static_cast<float>(i), static_cast<float>(j)});
        return flat;
    }
    if (c.shape == Shape::Rounded) {
        for (const auto& p : qtest::RandomCloud(c.seed, c.n, 2))
            for (float x : p) flat.push_back(std::round(x) / 4.0f);
        return flat;
    }
    std::mt19937 random(c.seed);
    std::normal_distribution<double> normal;
    flat.resize(2 * static_cast<std::size_t>(c.n));
    for (float& x : flat) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", normal(random));
        x = std::strtof(text, nullptr);
    }
    if (c.shape == Shape::Doubled) flat.insert(flat.end(), flat.begin(), flat.end());
    return flat;
}

struct Computed {
    quorvel::Region region;
    ProcessAg::WalkMethod method;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
};

Computed Compute(const Case& c, bool planeWalk, ProcessAg::WalkMethod first) {
    const std::vector<float> flat = Points(c);
    const int n = static_cast<int>(flat.size() / 2);
    std::vector<float> weights;
    if (std::string(c.notion) == "general") weights = qtest::RandomIncreasingWeights(c.seed + 1, n);
    const std::unique_ptr<ProcessAg> engine = quorvel::detail::BuildEngine(
        quorvel::detail::EngineInputOf(c.notion, c.alpha, 2, n, flat.data(), std::move(weights)), false);
    engine->planeWalk = planeWalk;
    engine->firstMethod = first;
    quorvel::detail::RunEngine(*engine);
    Computed run;
    run.method = engine->method;
    quorvel::detail::TakeResults(*engine, run.region);
    qtest::TempDir dir;
    if (quorvel::WriteRegionFiles(run.region, dir.Prefix(), 0, 0) == QUORVEL_OK) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Prefix())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::ifstream in(fs::path(dir.Prefix()) / name, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            run.files.emplace_back(name, bytes.str());
        }
    }
    return run;
}

bool SameFloats(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class PlaneWalkTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlaneWalkTest, GivesTheWalksRegionByteForByte) {
    const Case c = GetParam();
    const Computed with = Compute(c, true, c.first);
    const Computed without = Compute(c, false, c.reference);
    ASSERT_EQ(with.region.outcome, without.region.outcome);
    EXPECT_EQ(with.method, without.method);
    EXPECT_TRUE(SameFloats(with.region.normals, without.region.normals));
    EXPECT_TRUE(SameFloats(with.region.constants, without.region.constants));
    EXPECT_TRUE(SameFloats(with.region.vertices, without.region.vertices));
    EXPECT_EQ(with.region.vertexStarts, without.region.vertexStarts);
    ASSERT_EQ(with.files.size(), without.files.size());
    for (std::size_t i = 0; i < with.files.size(); ++i) {
        EXPECT_EQ(with.files[i].first, without.files[i].first);
        EXPECT_TRUE(with.files[i].second == without.files[i].second) << with.files[i].first << " differs";
    }
    if (c.shape == Shape::NineDigitNormal) {
        // A region, from the double-precision walk's place.
        EXPECT_EQ(with.region.outcome, QUORVEL_OK_ROBUST);
        EXPECT_GT(with.region.FacetCount(), 0u);
        EXPECT_FALSE(with.files.empty());
    }
}

using M = ProcessAg::WalkMethod;
INSTANTIATE_TEST_SUITE_P(
    PlaneClouds, PlaneWalkTest,
    ::testing::Values(Case{"zonoid_two_groups", Shape::NineDigitNormal, "zonoid", 0.3f, 600, 31, M::Precise, M::Precise},
                      Case{"zonoid_three_groups", Shape::NineDigitNormal, "zonoid", 0.3f, 1001, 32, M::Precise, M::Precise},
                      // From 4096 points the plane walk follows the literal walk,
                      // in the place of the walk with mends.
                      Case{"zonoid_ladder", Shape::NineDigitNormal, "zonoid", 0.1f, 5000, 33, M::Literal, M::Precise},
                      Case{"ECH", Shape::NineDigitNormal, "ECH", 0.2f, 120, 34, M::Precise, M::Precise},
                      Case{"ECHstar", Shape::NineDigitNormal, "ECH*", 0.5f, 100, 35, M::Precise, M::Precise},
                      Case{"geometrical", Shape::NineDigitNormal, "geometrical", 0.9f, 300, 36, M::Precise, M::Precise},
                      Case{"general", Shape::NineDigitNormal, "general", 0.0f, 80, 37, M::Precise, M::Precise},
                      Case{"rounded", Shape::Rounded, "zonoid", 0.3f, 500, 38, M::Literal, M::Literal},
                      Case{"doubled", Shape::Doubled, "zonoid", 0.3f, 300, 39, M::Literal, M::Literal},
                      Case{"lattice", Shape::Lattice, "zonoid", 0.3f, 225, 40, M::Literal, M::Literal}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
