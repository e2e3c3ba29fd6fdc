// The plane sweep against the double-precision walk: on a table of plane
// clouds the sweep must find the walk's facets, edge for edge (the same two
// tied points at the same weight boundary, the same normal), and each edge
// must be where a direct sort of the points along its normal puts it. On
// data with repeated points or a lattice the sweep must give up rather
// than guess.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "driver/region_engine.h"
#include "engine/plane/plane_sweep.h"
#include "engine/setup/process_ag.h"
#include "support/point_cloud.h"

namespace {

// n normal points in the plane, each coordinate given to nine significant
// digits, row after row.
std::vector<float> NineDigitNormalCloud(std::uint32_t seed, int n) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    std::vector<float> flat(2 * static_cast<std::size_t>(n));
    for (float& x : flat) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", normal(random));
        x = std::strtof(text, nullptr);
    }
    return flat;
}

// The angle of the double-precision walk's start direction.
double PreciseStartAngle() {
    return std::atan2(1.0 + 0.0137 * 2 + 0.000173 * 4, 1.0 + 0.0137 + 0.000173);
}

// An edge by its two points (the lower index first) and its weight boundary.
using EdgeKey = std::tuple<int, int, int>;

struct Case {
    const char* notion;
    float alpha;
    int n;
    std::uint32_t seed;
};

std::unique_ptr<ProcessAg> EngineFor(const Case& c, const std::vector<float>& flat) {
    std::vector<float> weights;
    if (std::string(c.notion) == "general") weights = qtest::RandomIncreasingWeights(c.seed + 1, c.n);
    return quorvel::detail::BuildEngine(
        quorvel::detail::EngineInputOf(c.notion, c.alpha, 2, c.n, flat.data(), std::move(weights)), false);
}

// The weight group of every position.
std::vector<int> GroupOfPosition(const std::vector<int>& sizes) {
    std::vector<int> group;
    for (std::size_t g = 0; g < sizes.size(); ++g) group.insert(group.end(), static_cast<std::size_t>(sizes[g]), g);
    return group;
}

class PlaneSweepAgainstWalk : public ::testing::TestWithParam<Case> {};

TEST_P(PlaneSweepAgainstWalk, FindsTheWalksFacets) {
    const Case c = GetParam();
    const std::vector<float> flat = NineDigitNormalCloud(c.seed, c.n);
    const std::unique_ptr<ProcessAg> engine = EngineFor(c, flat);
    engine->firstMethod = ProcessAg::WalkMethod::Precise;
    engine->keepOrders = true;
    engine->ComputeHyperplanes();
    ASSERT_EQ(engine->outcome, QUORVEL_OK_ROBUST) << engine->certificateFailure;
    const std::vector<int> sizes = plane::WeightGroupSizes(engine->weights);
    const std::vector<int> groupOf = GroupOfPosition(sizes);

    // The walk's facets: in the plane each has one tie group of two points,
    // at the last position of one weight group and the first of the next.
    std::vector<EdgeKey> walked;
    std::vector<std::vector<float>> walkedNormals;
    engine->ForEachFacetWithOrder([&](std::size_t, Facet& f) {
        EXPECT_EQ(f.groupStarts.size(), 1u);
        EXPECT_EQ(f.groupSizes[0], 2);
        const int K = f.groupStarts[0];
        const int a = f.order[K];
        const int b = f.order[K + 1];
        walked.emplace_back(std::min(a, b), std::max(a, b), groupOf[K]);
        walkedNormals.push_back(f.normal.coordinates);
        return true;
    });

    engine->PrepareCentredCoordinates();
    const double* xy = engine->centredCoordinates.data();
    const plane::SweepResult swept = plane::SweepPlane(xy, c.n, sizes, PreciseStartAngle());
    ASSERT_EQ(swept.outcome, plane::SweepOutcome::Complete) << swept.why;
    ASSERT_EQ(swept.edges.size(), walked.size());

    std::vector<std::pair<EdgeKey, std::size_t>> byKey;
    for (std::size_t i = 0; i < walked.size(); ++i) byKey.emplace_back(walked[i], i);
    std::sort(byKey.begin(), byKey.end());
    std::vector<int> lastPosition(sizes.size());
    for (std::size_t g = 0, end = 0; g < sizes.size(); ++g) lastPosition[g] = static_cast<int>(end += sizes[g]) - 1;
    std::vector<bool> used(walked.size(), false);
    double previous = -INFINITY;
    for (const plane::PlaneEdge& e : swept.edges) {
        EXPECT_GT(e.angle, previous);
        previous = e.angle;
        const EdgeKey key{std::min(e.lower, e.upper), std::max(e.lower, e.upper), e.boundary};
        const double ux = std::cos(e.angle);
        const double uy = std::sin(e.angle);
        // The same pair can level at one boundary twice, half a turn apart:
        // the walk's facet of that pair whose normal is this one, once.
        auto at = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(key, std::size_t{0}));
        while (at != byKey.end() && at->first == key &&
               (used[at->second] || walkedNormals[at->second][0] * ux + walkedNormals[at->second][1] * uy < 0.0))
            ++at;
        ASSERT_TRUE(at != byKey.end() && at->first == key) << "an edge the walk does not have";
        used[at->second] = true;
        const std::vector<float>& normal = walkedNormals[at->second];
        EXPECT_NEAR(normal[0], ux, 1e-6);
        EXPECT_NEAR(normal[1], uy, 1e-6);
        // A direct count along the normal: below the two tied points lie
        // exactly the positions before them, above them those after.
        const double level = ux * xy[2 * e.lower] + uy * xy[2 * e.lower + 1];
        int below = 0;
        int above = 0;
        for (int p = 0; p < c.n; ++p) {
            const double x = ux * xy[2 * p] + uy * xy[2 * p + 1];
            below += x < level - 1e-9;
            above += x > level + 1e-9;
        }
        const int K = lastPosition[static_cast<std::size_t>(e.boundary)];
        EXPECT_EQ(below, K);
        EXPECT_EQ(above, c.n - K - 2);
    }
}

INSTANTIATE_TEST_SUITE_P(PlaneClouds, PlaneSweepAgainstWalk,
                         ::testing::Values(Case{"zonoid", 0.3f, 500, 11},   // two weight groups
                                           Case{"zonoid", 0.3f, 1001, 12},  // three
                                           Case{"zonoid", 0.05f, 2000, 13}, Case{"ECH", 0.2f, 150, 14},
                                           Case{"ECH*", 0.5f, 120, 15}, Case{"geometrical", 0.9f, 200, 16},
                                           Case{"general", 0.0f, 100, 17}));

// Data not in general position: the sweep gives up.
TEST(PlaneSweep, GivesUpOnRepeatedPointsAndLattices) {
    std::vector<float> doubled = NineDigitNormalCloud(21, 200);
    doubled.insert(doubled.end(), doubled.begin(), doubled.end());
    std::vector<float> lattice;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) lattice.insert(lattice.end(), {static_cast<float>(i), static_cast<float>(j)});
    for (const std::vector<float>* flat : {&doubled, &lattice}) {
        const int n = static_cast<int>(flat->size() / 2);
        const std::unique_ptr<ProcessAg> engine = quorvel::detail::BuildEngine(
            quorvel::detail::EngineInputOf("zonoid", 0.3f, 2, n, flat->data(), {}), false);
        engine->PrepareCentredCoordinates();
        const plane::SweepResult swept =
            plane::SweepPlane(engine->centredCoordinates.data(), n, plane::WeightGroupSizes(engine->weights), 0.3);
        EXPECT_EQ(swept.outcome, plane::SweepOutcome::Declined);
        EXPECT_TRUE(swept.edges.empty());
        EXPECT_FALSE(swept.why.empty());
    }
}

TEST(PlaneSweep, WeightGroupsOfNonDecreasingWeightsOnly) {
    EXPECT_EQ(plane::WeightGroupSizes({0.0f, 0.0f, 0.25f, 0.75f, 0.75f}), (std::vector<int>{2, 1, 2}));
    EXPECT_TRUE(plane::WeightGroupSizes({0.5f, 0.25f, 0.25f}).empty());
    EXPECT_TRUE(plane::WeightGroupSizes({0.5f, NAN}).empty());
}

}  // namespace
