// Facet areas in closed form from the tie groups of the vertices (four or
// more dimensions): the rearrangement polytopes' volumes against their
// closed forms, and whole regions' measures against those through the
// region's face lattice (the same region without its tie records).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "support/api_region_fixture.h"
#include "geometry/tie_measure.h"
#include "quorvel/region.h"
#include "quorvel/region_measures.h"
#include "support/convex_hull.h"
#include "support/point_cloud.h"

namespace {

TEST(MeasuresTies, RearrangementVolumesHaveTheirClosedForms) {
    struct Case {
        std::vector<float> weights;
        double volume;
    };
    const double root2 = std::sqrt(2.0);
    const double root3 = std::sqrt(3.0);
    const Case cases[] = {
        {{0.25f, 0.75f}, 0.5 * root2},  // a segment from (w1, w2) to (w2, w1)
        {{0.5f, 0.5f}, 0.0},            // one rearrangement: a point
        {{0, 0, 1}, root3 / 2.0},       // the triangle of the unit vectors, sides sqrt 2
        {{1, 2, 3}, 3.0 * root3},       // the regular hexagon of sides sqrt 2: n^(n-2) sqrt n
        {{0, 0, 0, 1}, 1.0 / 3.0},      // the regular tetrahedron of edges sqrt 2
        {{1, 2, 3, 4}, 32.0},           // 4^2 sqrt 4
        {{0, 1, 2, 3, 4}, 125.0 * std::sqrt(5.0)},
        {{2, 4, 6}, 4.0 * 3.0 * root3},  // scaled by 2 in two dimensions
    };
    for (const Case& c : cases) {
        const double v = quorvel::detail::RearrangementVolume(c.weights.data(), c.weights.size());
        EXPECT_NEAR(v, c.volume, 1e-12 * std::max(1.0, c.volume)) << c.weights.size() << " weights";
    }
    // The permutohedron of order 7 (7^5 sqrt 7), in any order of its weights.
    const std::vector<float> seven = {7, 3, 5, 1, 2, 6, 4};
    EXPECT_NEAR(quorvel::detail::RearrangementVolume(seven.data(), seven.size()), 16807.0 * std::sqrt(7.0), 1e-8);
}

// Random weights with ties, against qhull's volume of every rearrangement
// in orthonormal coordinates of the hyperplane of their sum.
TEST(MeasuresTies, RearrangementVolumesMatchTheHullOfTheRearrangements) {
    std::mt19937 random(5100);
    std::uniform_int_distribution<int> level(0, 4);
    for (std::size_t m = 3; m <= 6; ++m) {
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<float> w(m);
            for (float& x : w) x = 0.25f * static_cast<float>(level(random));
            std::sort(w.begin(), w.end());
            if (w.front() == w.back()) w.back() += 1.0f;
            std::vector<qtest::Coordinates> points;
            std::vector<float> y = w;
            do {
                qtest::Coordinates p;
                double prefix = 0.0;
                for (std::size_t k = 1; k < m; ++k) {
                    prefix += y[k - 1];
                    p.push_back((prefix - static_cast<double>(k) * y[k]) / std::sqrt(static_cast<double>(k * (k + 1))));
                }
                points.push_back(p);
            } while (std::next_permutation(y.begin(), y.end()));
            const qtest::HullMeasures hull = qtest::MeasureHull(points, static_cast<int>(m - 1));
            const double volume = quorvel::detail::RearrangementVolume(w.data(), m);
            if (!hull.ok) {
                // Every rearrangement in a hyperplane: no volume.
                EXPECT_NEAR(volume, 0.0, 1e-12) << m << " weights, trial " << trial;
                continue;
            }
            EXPECT_NEAR(volume, hull.volume, 1e-10 * hull.volume) << m << " weights, trial " << trial;
        }
    }
}

quorvel::Region Cloud(int d, int n, const std::string& notion, float alpha, std::uint32_t seed) {
    return api_test::Compute(api_test::RandomData(notion, alpha, d, n, seed));
}

void ExpectSameMeasures(const quorvel::RegionMeasures& a, const quorvel::RegionMeasures& b, double tolerance,
                        const std::string& what) {
    EXPECT_NEAR(a.volume, b.volume, tolerance * b.volume) << what;
    EXPECT_NEAR(a.surface, b.surface, tolerance * b.surface) << what;
    ASSERT_EQ(a.barycenter.size(), b.barycenter.size()) << what;
    const double scale = std::pow(b.volume, 1.0 / static_cast<double>(b.barycenter.size()));
    for (std::size_t j = 0; j < a.barycenter.size(); ++j)
        EXPECT_NEAR(a.barycenter[j], b.barycenter[j], tolerance * scale) << what;
}

TEST(MeasuresTies, ClosedFormAgreesWithTheFaceLattice) {
    struct Case {
        int d;
        int n;
        std::string notion;
        float alpha;
    };
    const Case cases[] = {
        {4, 16, "zonoid", 0.3f},     {4, 30, "zonoid", 0.05f}, {4, 8, "ECH", 0.2f},     {4, 8, "ECH*", 0.5f},
        {4, 8, "geometrical", 0.9f}, {4, 8, "general", 0.0f},  {5, 11, "zonoid", 0.3f}, {5, 7, "ECH", 0.2f},
        {5, 6, "geometrical", 0.9f}, {5, 6, "general", 0.0f},
    };
    std::uint32_t seed = 5200;
    for (const Case& c : cases) {
        const std::string what = "d = " + std::to_string(c.d) + " " + c.notion + " n " + std::to_string(c.n);
        const quorvel::Region region = Cloud(c.d, c.n, c.notion, c.alpha, ++seed);
        ASSERT_TRUE(region.Computed()) << what << ": " << region.message;
        ASSERT_EQ(region.tieStarts.size(), region.FacetCount() + 1) << what;
        quorvel::detail::TieMeasurer ties(region);
        ASSERT_TRUE(ties.Usable()) << what;
        quorvel::Region untied = region;
        untied.tieStarts.clear();
        untied.ties.clear();
        // The lattice measures the float corners, the closed form the facets
        // of the data: they differ by the corners' rounding.
        ExpectSameMeasures(quorvel::MeasureRegion(region), quorvel::MeasureRegion(untied), 1e-6, what);
    }
}

// Records that do not describe the facets (a caller's region, or damage)
// are not used: the measures are then those through the face lattice.
TEST(MeasuresTies, RecordsThatDoNotFitAreLeftAside) {
    const quorvel::Region region = Cloud(4, 14, "zonoid", 0.3f, 5300);
    ASSERT_TRUE(region.Computed()) << region.message;
    quorvel::Region untied = region;
    untied.tieStarts.clear();
    untied.ties.clear();
    const quorvel::RegionMeasures lattice = quorvel::MeasureRegion(untied);
    ASSERT_GT(lattice.volume, 0.0);
    ASSERT_FALSE(region.ties.empty());
    const auto damaged = [&](auto damage) {
        quorvel::Region r = region;
        damage(r);
        return r;
    };
    const quorvel::Region broken[] = {
        damaged([](quorvel::Region& r) { r.ties[2] = static_cast<int>(r.PointCount()); }),  // no such point
        damaged([](quorvel::Region& r) { r.ties[0] = -1; }),                                // an unusable record
        damaged([](quorvel::Region& r) { r.ties[1] = 1000; }),                              // past the records
        damaged([](quorvel::Region& r) { r.tieStarts.back() += 1; }),                       // past the array
        damaged([](quorvel::Region& r) { r.tieStarts.pop_back(); }),                        // a start missing
        damaged([](quorvel::Region& r) { r.vertexStarts[1] -= 1; }),  // fewer vertices than rearrangements
    };
    for (std::size_t k = 0; k < std::size(broken); ++k) {
        quorvel::detail::TieMeasurer ties(broken[k]);
        EXPECT_FALSE(ties.Usable()) << "damage " << k;
    }
    // Damage the records only: the region's facets are whole.
    for (std::size_t k = 0; k < 5; ++k) ExpectSameMeasures(quorvel::MeasureRegion(broken[k]), lattice, 0.0, "damage");
}

}  // namespace
