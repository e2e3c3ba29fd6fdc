// The vertex routines on regions found by the walk: every vertex must be a
// point of the region farthest in the direction of its facet's normal, and in
// three dimensions the corners must run around the facet's boundary.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <ostream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "engine/setup/process_ag.h"
#include "support/engine_region.h"
#include "support/support_function.h"

namespace {

struct RegionCase {
    std::string name;
    std::string notion;
    float alpha;
    int dimension;
    int pointCount;
    std::uint32_t seed;
};

// Names the case in failure messages.
void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

// Coordinates are multiples of 0.01 in [-5, 5].
std::vector<Point> RandomPoints(std::uint32_t seed, int n, int d) {
    std::mt19937 random(seed);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        Point p(d);
        for (int j = 0; j < d; ++j)
            p.coordinates[j] = static_cast<float>(static_cast<int>(random() % 1001) - 500) / 100.0f;
        points.push_back(p);
    }
    return points;
}

using qtest::Dot;

// The largest value of u . x over the region.
double SupportValue(const std::vector<Point>& points, const std::vector<float>& weights, const std::vector<float>& u) {
    return qtest::SupportValue(qtest::FromLibraryPoints(points), std::vector<double>(weights.begin(), weights.end()),
                               qtest::AsCoordinates(u));
}

std::vector<double> Minus(const std::vector<float>& a, const std::vector<float>& b) {
    return {static_cast<double>(a[0]) - b[0], static_cast<double>(a[1]) - b[1], static_cast<double>(a[2]) - b[2]};
}

class VerticesOfRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(VerticesOfRegion, LieOnTheirSupportingHyperplanes) {
    const RegionCase& c = GetParam();
    const std::vector<Point> points = RandomPoints(c.seed, c.pointCount, c.dimension);
    ProcessAg engine(c.notion, c.alpha, c.dimension, c.pointCount, points, {}, false);
    ASSERT_TRUE(std::is_sorted(engine.weights.begin(), engine.weights.end()));
    engine.ComputeHyperplanes();
    ASSERT_EQ(engine.outcome, QUORVEL_OK);
    ASSERT_GT(engine.facets.size(), static_cast<std::size_t>(c.dimension));

    if (c.dimension == 3) {
        engine.CalculateAllVertices3d();
    } else {
        engine.CalculateAllVertices();
    }

    const double tolerance = 1e-4 * 5.0;
    std::size_t polygons = 0;
    for (std::size_t f = 0; f < engine.facets.size(); ++f) {
        const Facet& facet = engine.facets[f];
        const double support = SupportValue(points, engine.weights, facet.normal.coordinates);
        // A facet spans d - 1 dimensions: at least d corners.
        ASSERT_GE(facet.vertices.size(), static_cast<std::size_t>(c.dimension)) << "facet " << f;
        for (const ExtremePoint& v : facet.vertices) {
            ASSERT_EQ(v.coordinates.size(), static_cast<std::size_t>(c.dimension));
            EXPECT_NEAR(Dot(facet.normal.coordinates, v.coordinates), support, tolerance) << "facet " << f;
            EXPECT_NEAR(Dot(facet.normal.coordinates, v.coordinates) + facet.absoluteMember, 0.0, tolerance)
                << "facet " << f;
        }
        if (c.dimension != 3) continue;

        // Three, four or six corners, in order around a convex polygon: every
        // turn along the outline goes the same way about the normal.
        const std::size_t k = facet.vertices.size();
        EXPECT_TRUE(k == 3 || k == 4 || k == 6) << "facet " << f << " has " << k << " corners";
        EXPECT_EQ(facet.polygonal, k > 3) << "facet " << f;
        if (k > 3) ++polygons;
        int positive = 0, negative = 0;
        for (std::size_t i = 0; i < k; ++i) {
            const std::vector<double> e1 =
                Minus(facet.vertices[(i + 1) % k].coordinates, facet.vertices[i].coordinates);
            const std::vector<double> e2 =
                Minus(facet.vertices[(i + 2) % k].coordinates, facet.vertices[(i + 1) % k].coordinates);
            const double turn = (e1[1] * e2[2] - e1[2] * e2[1]) * facet.normal.coordinates[0] +
                                (e1[2] * e2[0] - e1[0] * e2[2]) * facet.normal.coordinates[1] +
                                (e1[0] * e2[1] - e1[1] * e2[0]) * facet.normal.coordinates[2];
            if (turn > 1e-6) ++positive;
            if (turn < -1e-6) ++negative;
        }
        EXPECT_TRUE(positive == 0 || negative == 0) << "facet " << f << " is not traced around its boundary";
        EXPECT_GT(positive + negative, 0) << "facet " << f << " has collapsed corners";
    }
    // The boundary-order check must have met quadrilaterals or hexagons.
    if (c.dimension == 3) {
        EXPECT_GT(polygons, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(WalkedClouds, VerticesOfRegion,
                         ::testing::Values(RegionCase{"plane", "zonoid", 0.3f, 2, 12, 11u},
                                           RegionCase{"space_zonoid", "zonoid", 0.35f, 3, 11, 12u},
                                           RegionCase{"space_geometrical", "geometrical", 0.8f, 3, 9, 13u},
                                           RegionCase{"four_dimensions", "ECH*", 0.5f, 4, 9, 14u}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
