// Measures of regions of random clouds against qhull's hull of the region's
// vertices, and containment against the support function, for d = 2 to 5
// and every notion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "support/api_region_fixture.h"
#include "quorvel/region.h"
#include "quorvel/region_measures.h"
#include "support/convex_hull.h"
#include "support/data_file.h"
#include "support/oracle_weights.h"
#include "support/point_cloud.h"
#include "support/random_data_set.h"
#include "support/support_function.h"
#include "support/vertex_index.h"

namespace {

using qtest::Coordinates;

struct Case {
    int d;
    int n;
    std::string notion;
    float alpha;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // Sizes that keep the regions at a few thousand facets: with weights
    // that all differ, the regions have many more facets than the zonoid's.
    const int zonoidSizes[] = {0, 0, 30, 20, 14, 11};
    const int otherSizes[] = {0, 0, 30, 10, 8, 6};
    for (int d = 2; d <= 5; ++d) {
        for (const std::string notion : {"zonoid", "ECH", "ECH*", "geometrical", "general"}) {
            const float alpha = notion == "ECH" ? 0.2f : notion == "geometrical" ? 0.7f : 0.3f;
            cases.push_back({d, notion == "zonoid" ? zonoidSizes[d] : otherSizes[d], notion, alpha});
        }
    }
    return cases;
}

std::string Name(const Case& c) {
    return "d = " + std::to_string(c.d) + " " + c.notion + " alpha " + std::to_string(c.alpha);
}

qtest::DataSet Data(const Case& c, std::uint32_t seed) {
    return qtest::RandomDataSet(c.notion, c.alpha, c.d, c.n, seed, seed + 1);
}

TEST(MeasuresOracle, VolumeSurfaceBarycenterAndCornersMatchTheHullOfTheVertices) {
    std::uint32_t seed = 1800;
    for (const Case& c : Cases()) {
        const qtest::DataSet data = Data(c, ++seed);
        const quorvel::Region region = api_test::Compute(data);
        ASSERT_TRUE(region.Computed()) << Name(c) << ": " << region.message;
        const auto d = static_cast<std::size_t>(c.d);
        // qhull on the vertices with the copies of each corner dropped (the
        // oracle's own grouping), so that near-duplicates do not slow it.
        const qtest::Region oracle = api_test::ToOracleRegion(region);
        const qtest::HullMeasures hull = qtest::MeasureHull(qtest::VertexIndex(oracle, 1e-5).DistinctVertices(), c.d);
        ASSERT_TRUE(hull.ok) << Name(c);
        const quorvel::RegionMeasures m = quorvel::MeasureRegion(region);
        EXPECT_NEAR(m.volume, hull.volume, 1e-5 * hull.volume) << Name(c);
        EXPECT_NEAR(m.surface, hull.area, 1e-5 * hull.area) << Name(c);
        const double scale = std::pow(hull.volume, 1.0 / c.d);
        for (std::size_t j = 0; j < d; ++j) EXPECT_NEAR(m.barycenter[j], hull.centroid[j], 1e-5 * scale) << Name(c);

        // Each corner once: a facet's corners are distinct (no two true
        // corners merged) and every corner lies on at least d facets (none
        // split in two); in the plane there are as many corners as edges,
        // in space V - E + F = 2 with every edge on two facets.
        const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
        ASSERT_EQ(table.entryIndex.size(), region.VertexCount());
        std::vector<std::size_t> facetsOn(table.Count(), 0);
        for (const std::size_t k : table.entryIndex) ++facetsOn[k];
        EXPECT_GE(*std::min_element(facetsOn.begin(), facetsOn.end()), d) << Name(c);
        if (c.d == 2) {
            EXPECT_EQ(table.Count(), region.FacetCount()) << Name(c);
        }
        if (c.d == 3) {
            EXPECT_EQ(table.Count() + region.FacetCount(), 2 + region.VertexCount() / 2) << Name(c);
        }
        for (std::size_t f = 0; f < region.FacetCount(); ++f) {
            std::vector<std::size_t> corners(table.entryIndex.begin() + region.vertexStarts[f],
                                             table.entryIndex.begin() + region.vertexStarts[f + 1]);
            std::sort(corners.begin(), corners.end());
            EXPECT_EQ(std::adjacent_find(corners.begin(), corners.end()), corners.end()) << Name(c) << " facet " << f;
            for (const std::size_t k : corners) {
                double value = region.constants[f];
                for (std::size_t j = 0; j < d; ++j) value += region.normals[f * d + j] * table.coordinates[k * d + j];
                EXPECT_NEAR(value, 0.0, 1e-4) << Name(c) << " facet " << f;
            }
        }
    }
}

// Points just outside each facet (beyond its centroid along its normal)
// exceed the support value in that direction, so they are outside; points
// just inside it (moved a little towards the mean) are within the support
// value in the facet's normal and in random directions.
TEST(MeasuresOracle, ContainsAgreesWithTheSupportFunction) {
    std::uint32_t seed = 2800;
    for (const Case& c : Cases()) {
        const qtest::DataSet data = Data(c, ++seed);
        const quorvel::Region region = api_test::Compute(data);
        ASSERT_TRUE(region.Computed()) << Name(c) << ": " << region.message;
        const auto d = static_cast<std::size_t>(c.d);
        const std::vector<double> weights = qtest::OracleWeights(c.notion, c.alpha, c.n, data.weights);
        const std::vector<Coordinates> directions = qtest::RandomUnitDirections(seed, 20, c.d);
        const double spread = 20.0;  // the clouds' coordinates lie in [-10, 10]
        std::vector<float> probes;
        std::vector<unsigned char> expected;
        for (std::size_t f = 0; f < region.FacetCount(); ++f) {
            const quorvel::FacetView facet = region.FacetAt(f);
            Coordinates centroid(d, 0.0);
            for (std::size_t k = 0; k < facet.vertexCount; ++k) {
                for (std::size_t j = 0; j < d; ++j) centroid[j] += facet.vertices[k * d + j] / facet.vertexCount;
            }
            const Coordinates normal(facet.normal, facet.normal + d);
            Coordinates out(d);
            Coordinates in(d);
            for (std::size_t j = 0; j < d; ++j) {
                out[j] = static_cast<float>(centroid[j] + 1e-4 * spread * normal[j]);
                in[j] = static_cast<float>(centroid[j] + 1e-3 * (region.mean[j] - centroid[j]));
            }
            const double support = qtest::SupportValue(data.points, weights, normal);
            ASSERT_GT(qtest::Dot(normal, out), support) << Name(c);
            ASSERT_LE(qtest::Dot(normal, in), support) << Name(c);
            for (const Coordinates& u : directions) {
                ASSERT_LE(qtest::Dot(u, in), qtest::SupportValue(data.points, weights, u) + 1e-6 * spread) << Name(c);
            }
            for (const Coordinates* p : {&out, &in}) {
                for (const double x : *p) probes.push_back(static_cast<float>(x));
            }
            expected.push_back(0);
            expected.push_back(1);
        }
        EXPECT_EQ(quorvel::Contains(region, probes.data(), expected.size()), expected) << Name(c);
    }
}

}  // namespace
