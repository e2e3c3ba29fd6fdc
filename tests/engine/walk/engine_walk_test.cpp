// The walk over the facets: how it ends on data without a region, the facets of small
// regions whose facet count is known, and its repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>
#include "driver/region_engine.h"
#include "engine/setup/process_ag.h"
#include "support/convex_hull.h"
#include "support/engine_region.h"
#include "support/point_cloud.h"
#include "support/support_function.h"

namespace {

using qtest::Coordinates;
using qtest::PointList;

std::vector<double> Normalised(const std::vector<float>& weights) {
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<double> w;
    for (float x : weights) w.push_back(x / sum);
    return w;
}

using qtest::AsCoordinates;

// Every facet has a unit normal and supports the region: the farthest point
// of the region in the direction of the normal lies on the facet.
void ExpectFacetsSupport(const ProcessAg& engine, const PointList& points, const std::vector<double>& weights) {
    for (std::size_t i = 0; i < engine.facets.size(); ++i) {
        SCOPED_TRACE(i);
        const Facet& f = engine.facets[i];
        const Coordinates u = AsCoordinates(f.normal.coordinates);
        EXPECT_NEAR(qtest::Dot(u, u), 1.0, 1e-5);
        EXPECT_NEAR(-f.absoluteMember, qtest::SupportValue(points, weights, u),
                    1e-4 * (1.0 + qtest::MaxAbsCoordinate(points)));
        EXPECT_TRUE(f.visited);
    }
}

// No two facets share a normal.
void ExpectDistinctNormals(const ProcessAg& engine) {
    for (std::size_t i = 0; i < engine.facets.size(); ++i) {
        for (std::size_t j = i + 1; j < engine.facets.size(); ++j) {
            const Coordinates a = AsCoordinates(engine.facets[i].normal.coordinates);
            const Coordinates b = AsCoordinates(engine.facets[j].normal.coordinates);
            EXPECT_LT(qtest::Dot(a, b), 1.0 - 1e-6) << "facets " << i << " and " << j;
        }
    }
}

TEST(EngineWalk, OneDimensionGivesTheUpperThenTheLowerEnd) {
    // "zonoid", n = 5, alpha = 0.4: weights (0, 0, 0, 0.5, 0.5). The region is
    // the interval from the mean of the two smallest points, -0.5, to the
    // mean of the two largest, 4.
    const PointList points = {{3}, {-1}, {5}, {0}, {2}};
    ProcessAg engine("zonoid", 0.4f, 1, 5, qtest::ToLibraryPoints(points), {}, /*useGlobals=*/false);
    engine.ComputeHyperplanes();
    EXPECT_EQ(engine.outcome, QUORVEL_OK);
    ASSERT_EQ(engine.facets.size(), 2u);
    EXPECT_EQ(engine.facets[0].normal.coordinates, (std::vector<float>{1.0f}));
    EXPECT_FLOAT_EQ(engine.facets[0].absoluteMember, -4.0f);
    EXPECT_EQ(engine.facets[1].normal.coordinates, (std::vector<float>{-1.0f}));
    EXPECT_FLOAT_EQ(engine.facets[1].absoluteMember, -0.5f);
    EXPECT_TRUE(engine.pendingFacets.empty());
}

TEST(EngineWalk, EqualWeightsEndAtOnceWithASinglePoint) {
    ProcessAg engine("zonoid", 1.0f, 2, 4, qtest::ToLibraryPoints({{0, 0}, {4, 1}, {3, 5}, {-1, 3}}), {},
                     /*useGlobals=*/false);
    engine.ComputeHyperplanes();
    EXPECT_EQ(engine.outcome, QUORVEL_SINGLE_POINT);
    EXPECT_TRUE(engine.facets.empty());
    EXPECT_TRUE(engine.pendingFacets.empty());
}

TEST(EngineWalk, PointsOnAPlaneInSpaceAreDegenerate) {
    const PointList points = {{0, 0, 0}, {4, 1, 0}, {3, 5, 0}, {-1, 3, 0}, {2, -3, 0}};
    ProcessAg engine("general", 0.5f, 3, 5, qtest::ToLibraryPoints(points), {1, 2, 3, 4, 5}, /*useGlobals=*/false);
    engine.ComputeHyperplanes();
    EXPECT_EQ(engine.outcome, QUORVEL_DEGENERATE_DATA);
    EXPECT_TRUE(engine.facets.empty());
    EXPECT_TRUE(engine.pendingFacets.empty());
}

struct PlaneCase {
    const char* name;
    PointList points;
    std::size_t edges;
};

// With n distinct weights, two points in general position tie on exactly two
// edge directions (the two normals of their difference), where they sit at
// neighbouring positions of different weight: n(n-1) edges.
const std::vector<PlaneCase> kPlaneCases = {
    {"quadrilateral", {{0, 0}, {4, 1}, {3, 5}, {-1, 3}}, 12},
    {"five points", {{0, 0}, {4, 1}, {3, 5}, {-1, 3}, {2, -3}}, 20},
};

// Data with exact coincidences. When two differences are parallel, both
// pairs tie on the same two directions, and each such direction gives one
// edge instead of two. (Counts checked against the hull of all orderings.)
const std::vector<PlaneCase> kCoincidentCases = {
    // Only the pair (0,0), (3,0) at the same height: an edge with normal (0, 1).
    {"two points at the same height", {{0, 0}, {3, 0}, {0.5f, 1}, {5, 2}}, 12},
    // Only (1,2), (2,1) with equal sums: the start direction (1, 1) is the
    // normal of one of their edges.
    {"two points with equal sums", {{0, 0}, {1, 2}, {2, 1}, {4, 7}}, 12},
};

// Parallel differences: two pairs tie at the same moment, which the walks
// cannot follow; the computation gets the region from the tied method.
const std::vector<PlaneCase> kParallelCases = {
    // Parallel sides, two points at the same height, and (1,0), (0,1) with
    // equal coordinate sums.
    {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 8},
    // Only parallel sides, no axis-parallel difference, distinct sums.
    {"tilted square", {{0, 0}, {2, 1}, {1, 3}, {-1, 2}}, 8},
};

// With `whole`, the computation runs as the library's entry points run it
// (every walk in turn, the tied method last, the vertices); otherwise the
// walks alone.
void ExpectEdges(const PlaneCase& c, bool whole = false) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.points.size());
    std::vector<float> weights(static_cast<std::size_t>(n));
    std::iota(weights.begin(), weights.end(), 1.0f);
    ProcessAg engine("general", 0.5f, 2, n, qtest::ToLibraryPoints(c.points), weights, /*useGlobals=*/false);
    if (whole) {
        quorvel::detail::RunEngine(engine);
    } else {
        engine.ComputeHyperplanes();
    }
    // Either walk may find the region; the robust one says so.
    EXPECT_TRUE(engine.outcome == QUORVEL_OK || engine.outcome == QUORVEL_OK_ROBUST) << engine.outcome;
    EXPECT_EQ(engine.facets.size(), c.edges);
    EXPECT_TRUE(engine.pendingFacets.empty());
    ExpectFacetsSupport(engine, c.points, Normalised(weights));
    ExpectDistinctNormals(engine);
}

TEST(EngineWalk, PlaneRegionsHaveTheExpectedEdges) {
    for (const PlaneCase& c : kPlaneCases) ExpectEdges(c);
}

TEST(EngineWalk, PlaneRegionsOfCoincidentDataHaveTheExpectedEdges) {
    for (const PlaneCase& c : kCoincidentCases) ExpectEdges(c);
}

TEST(EngineWalk, PlaneRegionsWithParallelDifferencesHaveTheExpectedEdges) {
    for (const PlaneCase& c : kParallelCases) ExpectEdges(c, /*whole=*/true);
}

TEST(EngineWalk, FirstFacetFoundIsStoredFirst) {
    // The walk starts from the direction (1, 1) and turns it
    // counter-clockwise (towards a positive last coordinate) to the first
    // tie: the first facet is the edge whose normal follows (1, 1) at the
    // smallest positive angle.
    const PointList points = {{0, 0}, {4, 1}, {3, 5}, {-1, 3}, {2, -3}};
    ProcessAg engine("general", 0.5f, 2, 5, qtest::ToLibraryPoints(points), {1, 2, 3, 4, 5}, /*useGlobals=*/false);
    engine.ComputeHyperplanes();
    ASSERT_EQ(engine.facets.size(), 20u);
    const double pi = std::acos(-1.0);
    auto angleFromStart = [&](const Facet& f) {
        double a = std::atan2(f.normal.coordinates[1], f.normal.coordinates[0]) - pi / 4;
        while (a <= 0) a += 2 * pi;
        return a;
    };
    std::size_t first = 0;
    for (std::size_t i = 1; i < engine.facets.size(); ++i) {
        if (angleFromStart(engine.facets[i]) < angleFromStart(engine.facets[first])) first = i;
    }
    EXPECT_LT(angleFromStart(engine.facets[first]), pi / 2);  // reached by a forward turn
    EXPECT_EQ(first, 0u);
}

TEST(EngineWalk, SpaceRegionHasTheFacetsOfTheHullOfAllOrderings) {
    // Six points in space with distinct weights: the region is the convex
    // hull of the points of all 720 orderings.
    const PointList points = qtest::RandomCloud(20240611u, 6, 3);
    const std::vector<float> weights = {1, 2, 3, 5, 8, 13};
    const std::vector<double> w = Normalised(weights);
    ProcessAg engine("general", 0.5f, 3, 6, qtest::ToLibraryPoints(points), weights, /*useGlobals=*/false);
    engine.ComputeHyperplanes();
    ASSERT_EQ(engine.outcome, QUORVEL_OK);
    ExpectFacetsSupport(engine, points, w);
    ExpectDistinctNormals(engine);

    std::vector<Coordinates> corners;
    std::vector<int> perm(6);
    std::iota(perm.begin(), perm.end(), 0);
    do {
        Coordinates x(3, 0.0);
        for (int i = 0; i < 6; ++i) {
            for (int k = 0; k < 3; ++k) x[k] += w[i] * points[perm[i]][k];
        }
        corners.push_back(x);
    } while (std::next_permutation(perm.begin(), perm.end()));
    const qtest::HullResult hull = qtest::ConvexHull(corners, 3, 1e-6 * (1.0 + qtest::MaxAbsCoordinate(points)));
    ASSERT_TRUE(hull.ok) << hull.error;
    EXPECT_EQ(engine.facets.size(), hull.facets.size());
    // Every hull facet was found by the walk.
    for (std::size_t h = 0; h < hull.facets.size(); ++h) {
        const bool found = std::any_of(engine.facets.begin(), engine.facets.end(), [&](const Facet& f) {
            return qtest::Dot(AsCoordinates(f.normal.coordinates), hull.facets[h].normal) > 1.0 - 1e-6;
        });
        EXPECT_TRUE(found) << "hull facet " << h;
    }
}

TEST(EngineWalk, SecondWalkOnTheSameDataIsBitwiseIdentical) {
    const PointList points = qtest::RandomCloud(7u, 7, 3);
    const std::vector<float> weights = qtest::RandomIncreasingWeights(7u, 7);
    auto walk = [&] {
        ProcessAg engine("general", 0.5f, 3, 7, qtest::ToLibraryPoints(points), weights, /*useGlobals=*/false);
        engine.ComputeHyperplanes();
        return engine.facets;
    };
    const std::vector<Facet> a = walk();
    const std::vector<Facet> b = walk();
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(a[i].normal.coordinates.size(), b[i].normal.coordinates.size());
        EXPECT_EQ(std::memcmp(a[i].normal.coordinates.data(), b[i].normal.coordinates.data(),
                              a[i].normal.coordinates.size() * sizeof(float)),
                  0);
        EXPECT_EQ(std::memcmp(&a[i].absoluteMember, &b[i].absoluteMember, sizeof(float)), 0);
        EXPECT_EQ(a[i].order, b[i].order);
        EXPECT_EQ(a[i].groupStarts, b[i].groupStarts);
        EXPECT_EQ(a[i].groupSizes, b[i].groupSizes);
        EXPECT_EQ(a[i].removedDofCount, b[i].removedDofCount);
    }
}

}  // namespace
