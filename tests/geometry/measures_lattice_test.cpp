// Facets that are not simplices, in four and five dimensions: their
// (d-1)-volume and centroid from the region's face lattice (the pulling
// triangulation) against qhull's hull of the facet's corners in the
// facet's hyperplane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "support/api_region_fixture.h"
#include "engine/numerics/facet_corners.h"
#include "geometry/corner_incidence.h"
#include "geometry/facet_measure.h"
#include "geometry/pulling_triangulation.h"
#include "quorvel/region.h"
#include "quorvel/region_measures.h"
#include "support/convex_hull.h"
#include "support/point_cloud.h"

namespace {

struct Case {
    int d;
    int n;
    std::string notion;
    float alpha;
    bool rounded;  // coordinates rounded to one decimal: tied data
};

std::string Name(const Case& c) {
    return "d = " + std::to_string(c.d) + " " + c.notion + " n " + std::to_string(c.n) + (c.rounded ? " rounded" : "");
}

TEST(MeasuresLattice, NonSimplexFacetsMatchTheHullOfTheirCorners) {
    const Case cases[] = {
        {4, 14, "zonoid", 0.3f, false}, {4, 8, "ECH", 0.2f, false},     {4, 8, "general", 0.0f, false},
        {4, 14, "zonoid", 0.3f, true},  {5, 11, "zonoid", 0.3f, false}, {5, 6, "ECH*", 0.5f, false},
        {5, 6, "general", 0.0f, false},
    };
    std::uint32_t seed = 4100;
    for (const Case& c : cases) {
        qtest::DataSet data;
        data.notion = c.notion;
        data.alpha = c.alpha;
        data.dimension = c.d;
        data.points = qtest::RandomCloud(++seed, c.n, c.d);
        if (c.rounded) {
            for (auto& p : data.points)
                for (auto& x : p) x = std::round(x * 10.0) / 10.0;
        }
        if (c.notion == "general") data.weights = qtest::RandomIncreasingWeights(seed + 1, c.n);
        const quorvel::Region region = api_test::Compute(data);
        ASSERT_TRUE(region.Computed()) << Name(c) << ": " << region.message;
        const auto d = static_cast<std::size_t>(c.d);

        const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
        const quorvel::detail::CornerIncidence incidence(table, region.vertexStarts);
        quorvel::detail::PullingTriangulation lattice(incidence);
        quorvel::detail::FacetMeasurer measurer(c.d);
        std::vector<std::size_t> simplices;
        std::size_t checked = 0;
        for (std::size_t f = 0; f < region.FacetCount(); ++f) {
            const quorvel::FacetView facet = region.FacetAt(f);
            if (facet.vertexCount <= d) continue;
            // The lattice holds together wherever the data are in general
            // position; each simplex has d distinct corners of the facet.
            const bool whole = lattice.Triangulate(f, c.d - 1, simplices);
            if (!c.rounded) {
                ASSERT_TRUE(whole) << Name(c) << " facet " << f;
            }
            for (std::size_t s = 0; s + d <= simplices.size(); s += d) {
                std::vector<std::size_t> corners(simplices.begin() + s, simplices.begin() + s + d);
                std::sort(corners.begin(), corners.end());
                ASSERT_EQ(std::adjacent_find(corners.begin(), corners.end()), corners.end()) << Name(c);
                ASSERT_LT(corners.back(), facet.vertexCount) << Name(c);
            }

            // qhull on the corners in an orthonormal basis of the hyperplane,
            // about their mean.
            const std::vector<double> normal(facet.normal, facet.normal + d);
            const std::vector<double> basis = PlaneBasis(c.d, normal);
            std::vector<double> mean(d, 0.0);
            double largest = 0.0;
            for (std::size_t k = 0; k < facet.vertexCount; ++k) {
                for (std::size_t j = 0; j < d; ++j) {
                    mean[j] += facet.vertices[k * d + j] / static_cast<double>(facet.vertexCount);
                    largest = std::max(largest, std::fabs(static_cast<double>(facet.vertices[k * d + j])));
                }
            }
            std::vector<qtest::Coordinates> projected;
            for (std::size_t k = 0; k < facet.vertexCount; ++k) {
                qtest::Coordinates p(d - 1, 0.0);
                for (std::size_t r = 0; r + 1 < d; ++r) {
                    for (std::size_t j = 0; j < d; ++j)
                        p[r] += basis[r * d + j] * (facet.vertices[k * d + j] - mean[j]);
                }
                projected.push_back(p);
            }
            const qtest::HullMeasures hull = qtest::MeasureHull(projected, c.d - 1);
            ASSERT_TRUE(hull.ok) << Name(c) << " facet " << f;
            const quorvel::detail::FacetMeasure& m =
                measurer.Measure(facet.normal, facet.constant, facet.vertices, facet.vertexCount, lattice, f);
            // The float corners are known to a few units in the last place of
            // the largest coordinate, which is much for a small facet.
            const double size = std::pow(hull.volume, 1.0 / static_cast<double>(d - 1));
            const double relative = 1e-5 + 1e-6 * largest / size;
            EXPECT_NEAR(m.area, hull.volume, relative * hull.volume) << Name(c) << " facet " << f;
            for (std::size_t j = 0; j < d; ++j) {
                double x = mean[j];
                for (std::size_t r = 0; r + 1 < d; ++r) x += hull.centroid[r] * basis[r * d + j];
                EXPECT_NEAR(m.centroid[j], x, relative * size) << Name(c) << " facet " << f;
            }
            ++checked;
        }
        EXPECT_GT(checked, 0u) << Name(c) << ": no facet with more than d corners";
    }
}

}  // namespace

namespace {

quorvel::Region LatticeRegion(const Case& c, std::uint32_t seed) {
    qtest::DataSet data;
    data.notion = c.notion;
    data.alpha = c.alpha;
    data.dimension = c.d;
    data.points = qtest::RandomCloud(seed, c.n, c.d);
    if (c.rounded) {
        for (auto& p : data.points)
            for (auto& x : p) x = std::round(x * 10.0) / 10.0;
    }
    if (c.notion == "general") data.weights = qtest::RandomIncreasingWeights(seed + 1, c.n);
    return api_test::Compute(data);
}

const Case kReuseCases[] = {
    {4, 14, "zonoid", 0.3f, false}, {4, 8, "general", 0.0f, false}, {4, 14, "zonoid", 0.3f, true},
    {5, 11, "zonoid", 0.3f, false}, {5, 6, "ECH*", 0.5f, false},
};

// Facets of one shape share a kept triangulation: each must be the one a
// lattice that has seen no other facet finds for it.
TEST(MeasuresLattice, KeptTriangulationsAreThoseFoundAfresh) {
    std::uint32_t seed = 4300;
    for (const Case& c : kReuseCases) {
        const quorvel::Region region = LatticeRegion(c, ++seed);
        ASSERT_TRUE(region.Computed()) << Name(c) << ": " << region.message;
        const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
        const quorvel::detail::CornerIncidence incidence(table, region.vertexStarts);
        quorvel::detail::PullingTriangulation shared(incidence);
        std::vector<std::size_t> kept, fresh;
        std::size_t nonSimplices = 0;
        for (std::size_t f = 0; f < region.FacetCount(); ++f) {
            const bool keptWhole = shared.Triangulate(f, c.d - 1, kept);
            quorvel::detail::PullingTriangulation alone(incidence);
            const bool freshWhole = alone.Triangulate(f, c.d - 1, fresh);
            ASSERT_EQ(keptWhole, freshWhole) << Name(c) << " facet " << f;
            ASSERT_EQ(kept, fresh) << Name(c) << " facet " << f;
            if (region.FacetAt(f).vertexCount > static_cast<std::size_t>(c.d)) ++nonSimplices;
        }
        EXPECT_GT(nonSimplices, 10u) << Name(c) << ": too few facets to share a triangulation";
    }
}

// The measures find the corners themselves or take them from the table:
// both number them alike, so the measures agree bit for bit.
TEST(MeasuresLattice, TheTableAndTheMergeGiveTheSameMeasures) {
    std::uint32_t seed = 4400;
    for (const Case& c : kReuseCases) {
        const quorvel::Region region = LatticeRegion(c, ++seed);
        ASSERT_TRUE(region.Computed()) << Name(c) << ": " << region.message;
        const quorvel::RegionMeasures own = quorvel::MeasureRegion(region);
        const quorvel::RegionMeasures given = quorvel::MeasureRegion(region, quorvel::DistinctVertices(region));
        EXPECT_GT(own.volume, 0.0) << Name(c);
        EXPECT_EQ(own.volume, given.volume) << Name(c);
        EXPECT_EQ(own.surface, given.surface) << Name(c);
        EXPECT_EQ(own.barycenter, given.barycenter) << Name(c);
    }
}

}  // namespace
