// The distinct-vertex table and the measures of regions of data far from the
// origin, corner by corner: every corner of the region is a row of the table
// (as many as qhull finds on all support points, for small n; as Euler's
// formula gives from the facets in the plane and in space otherwise), every
// row lies on each facet that lists it, and the volume is the hull's within
// what the float corners can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "quorvel/region.h"
#include "quorvel/region_measures.h"
#include "support/api_region_fixture.h"
#include "support/check_suite.h"
#include "support/convex_hull.h"
#include "support/oracle_weights.h"
#include "support/region_checks.h"
#include "support/support_function.h"

namespace {

using qtest::Coordinates;

struct Case {
    std::string name;
    int d;
    std::vector<float> points;  // rows of d
    std::string notion;
    float alpha;
};

// n points of d coordinates, normal about `centre` with spread `spread`.
std::vector<float> NormalCloud(std::uint32_t seed, int n, int d, double centre, double spread) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    std::vector<float> points(static_cast<std::size_t>(n * d));
    for (float& x : points) x = static_cast<float>(centre + spread * normal(random));
    return points;
}

// The largest disagreement a success allows (the certificate's tolerance,
// by the outcome's kind of walk).
double Tolerance(const Case& c, int outcome) {
    const std::size_t n = c.points.size() / static_cast<std::size_t>(c.d);
    double spread = 0.0, magnitude = 0.0;
    for (int k = 0; k < c.d; ++k) {
        double mean = 0.0;
        for (std::size_t i = 0; i < n; ++i) mean += c.points[i * c.d + k];
        mean /= static_cast<double>(n);
        for (std::size_t i = 0; i < n; ++i) {
            spread = std::max(spread, std::fabs(c.points[i * c.d + k] - mean));
            magnitude = std::max(magnitude, std::fabs(static_cast<double>(c.points[i * c.d + k])));
        }
    }
    return outcome == QUORVEL_OK ? 1e-4 * spread + 1e-6 * magnitude : 1e-6 * spread + 4e-7 * magnitude;
}

// The number of corners the facets imply: a polygon has as many as edges; a
// polyhedron V = 2 + E - F, every edge ending two corners of two facets.
long EulerCorners(const quorvel::Region& r) {
    if (r.dimension == 2) return static_cast<long>(r.FacetCount());
    return 2 + static_cast<long>(r.VertexCount()) / 2 - static_cast<long>(r.FacetCount());
}

// The region computed is left in `computed` when given.
void ExpectCornersKept(const Case& c, quorvel::Region* computed = nullptr) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.points.size()) / c.d;
    quorvel::Region region = quorvel::ComputeRegion(c.points.data(), n, c.d, c.notion, c.alpha);
    const quorvel::Region& r = computed != nullptr ? (*computed = std::move(region)) : region;
    ASSERT_TRUE(r.Computed()) << r.message;
    const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(r);
    const auto d = static_cast<std::size_t>(c.d);
    const double tolerance = Tolerance(c, r.outcome);
    // Every row on every facet that lists it.
    double worst = 0.0;
    for (std::size_t f = 0; f < r.FacetCount(); ++f) {
        for (std::size_t e = r.vertexStarts[f]; e < r.vertexStarts[f + 1]; ++e) {
            const float* x = table.coordinates.data() + table.entryIndex[e] * d;
            double s = r.constants[f];
            for (std::size_t k = 0; k < d; ++k) s += static_cast<double>(r.normals[f * d + k]) * x[k];
            worst = std::max(worst, std::fabs(s));
        }
    }
    EXPECT_LE(worst, tolerance);
    // Every corner a row: qhull on all support points for small n.
    const qtest::PointList rows = qtest::RowsOf(c.points, c.d);
    const quorvel::RegionMeasures measures = quorvel::MeasureRegion(r, table);
    if (n <= 7) {
        const std::vector<double> w = qtest::OracleWeights(c.notion, c.alpha, n);
        std::vector<Coordinates> support;
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) order[i] = i;
        do {
            Coordinates p(d, 0.0);
            for (int i = 0; i < n; ++i)
                for (std::size_t k = 0; k < d; ++k) p[k] += w[i] * rows[order[i]][k];
            support.push_back(std::move(p));
        } while (std::next_permutation(order.begin(), order.end()));
        const qtest::HullMeasures hull = qtest::MeasureHull(support, c.d);
        ASSERT_TRUE(hull.ok);
        EXPECT_EQ(table.Count(), hull.vertexCount);
        // Each corner within the tolerance moves the volume by at most the
        // surface times that.
        EXPECT_NEAR(measures.volume, hull.volume, 2.0 * hull.area * tolerance);
    }
    if (c.d <= 3) EXPECT_EQ(static_cast<long>(table.Count()), EulerCorners(r));
}

TEST(DistinctCornersOffset, FixturesKeepEveryCorner) {
    std::vector<Case> cases = {
        // Five points at 1e5: a decagon whose ten corners the old merge of 64
        // ulps of the coordinates (0.76 here) took for four.
        {"offset decagon",
         2,
         {99999.71f, 100001.10f, 99998.61f, 100000.43f, 99999.11f, 99999.51f, 100000.02f, 99999.68f, 100000.26f,
          100000.75f},
         "zonoid",
         0.5f},
        // GPS-like coordinates, 45.07 +- 0.01: 1,560 corners took for 617.
        {"GPS-like ECH*", 2, NormalCloud(17, 40, 2, 45.07, 0.01), "ECH*", 0.3f},
        // Weights all but equal: a tiny region whose 344 corners the old
        // merge took for 4.
        {"geometrical 0.9999999", 2, NormalCloud(9, 40, 2, 0.0, 1.0), "geometrical", 0.9999999f},
        {"GPS-like space", 3, NormalCloud(23, 14, 3, 45.07, 0.01), "ECH", 0.3f},
    };
    for (const Case& c : cases) ExpectCornersKept(c);
}

// Offsets 1e3 to 1e6 in two to four dimensions, small clouds, so that qhull
// on all support points gives every corner and the volume.
TEST(DistinctCornersOffset, SweepOfOffsets) {
    const int sizes[] = {0, 0, 7, 7, 7};
    for (int d = 2; d <= 4; ++d) {
        for (const double offset : {1e3, 1e4, 1e5, 1e6}) {
            for (const char* notion : {"zonoid", "ECH*", "geometrical"}) {
                const float alpha = std::string(notion) == "geometrical" ? 0.6f : 0.4f;
                const Case c{"d = " + std::to_string(d) + " offset " + std::to_string(offset) + " " + notion, d,
                             NormalCloud(static_cast<std::uint32_t>(d * 31 + offset / 1e3), sizes[d], d, offset, offset < 1e6 ? 1.0 : 10.0),
                             notion, alpha};
                ExpectCornersKept(c);
            }
        }
    }
}

// 25 points of spread 1 at 1e5 in space, where floats are 0.0078 apart: the
// regions have tens of thousands of facets, many narrower than that spacing,
// whose corners round to few float points (two corners that are not
// neighbours can round to one). The walks lose their way on the float grid
// and the tied method computes them. Every corner is a row of the table
// (identified by its exact coordinates, not its floats); the oracle (the support function in
// double on the points as given) judges facets and corners to what the
// floats hold there: a constant near 1.7e5 is a float 0.0156 apart from its
// neighbours, and its corners and normal add as much again, so 4e-7 of the
// coordinates (0.04, the certificate's own allowance).
TEST(DistinctCornersOffset, SliversBelowTheFloatSpacing) {
    const struct {
        std::uint32_t seed;
        const char* notion;
        float alpha;
    } cases[] = {{1, "ECH", 0.2f}, {2, "ECH*", 0.2f}, {1, "geometrical", 0.5f}};
    for (const auto& c : cases) {
        const std::vector<float> points = NormalCloud(c.seed, 25, 3, 1e5, 1.0);
        quorvel::Region r;
        ExpectCornersKept({std::string(c.notion) + " seed " + std::to_string(c.seed), 3, points, c.notion, c.alpha},
                          &r);
        ASSERT_TRUE(r.Computed()) << r.message;
        const qtest::PointList rows = qtest::RowsOf(points, 3);
        const std::vector<double> w = qtest::OracleWeights(c.notion, c.alpha, 25);
        const qtest::Region computed = api_test::ToOracleRegion(r);
        const qtest::Tolerance tolerance = qtest::ToleranceFor(rows, 0.0, 4e-7);
        const std::vector<qtest::CheckResult> results = {
            qtest::CheckFacetsSupport(computed, rows, w, tolerance),
            qtest::CheckVerticesOnFacets(computed, tolerance),
            qtest::CheckVertexCompleteness(computed, rows, w, qtest::RandomUnitDirections(43, 200, 3), tolerance)};
        EXPECT_EQ(qtest::FailedChecks(results), "");
    }
}

}  // namespace
