// A large plane cloud through the in-memory interface: 14,000 normal points
// given to nine digits, "zonoid" 0.3 (a region of some 17,000 facets, whose
// vertices each have two blocks of thousands of points, so that every turn
// meets two large blocks). The region must be a success and agree with the
// independent oracle: the support function in 300 random directions is
// reached by the vertices, a sample of facets supports the region, and every
// vertex lies on its facet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "quorvel/quorvel.h"
#include "quorvel/region.h"
#include "support/oracle_weights.h"
#include "support/region_checks.h"
#include "support/support_function.h"

namespace qtest {
namespace {

// n normal points in the plane, each coordinate written with nine
// significant digits and read back, as a data file would give them.
PointList NineDigitNormalCloud(std::uint32_t seed, int n) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    PointList points(static_cast<std::size_t>(n), std::vector<float>(2));
    for (auto& p : points) {
        for (float& x : p) {
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", normal(random));
            x = std::strtof(text, nullptr);
        }
    }
    return points;
}

// The facets of a region of the in-memory interface, every `step`-th one
// (all of them for 1), as the oracle's checks take them.
Region OracleRegion(const quorvel::Region& computed, std::size_t step) {
    Region region;
    region.dimension = computed.dimension;
    region.outcome = computed.outcome;
    for (std::size_t i = 0; i < computed.FacetCount(); i += step) {
        const quorvel::FacetView view = computed.FacetAt(i);
        RegionFacet facet;
        facet.normal.assign(view.normal, view.normal + computed.dimension);
        facet.constant = view.constant;
        for (std::size_t v = 0; v < view.vertexCount; ++v) {
            const float* x = view.vertices + v * static_cast<std::size_t>(computed.dimension);
            facet.vertices.emplace_back(x, x + computed.dimension);
        }
        region.facets.push_back(std::move(facet));
    }
    return region;
}

TEST(LargePlaneCloud, FourteenThousandNormalPointsGiveTheRegion) {
    const int n = 14000;
    const PointList points = NineDigitNormalCloud(17, n);
    std::vector<float> flat;
    for (const auto& p : points) flat.insert(flat.end(), p.begin(), p.end());
    const quorvel::Region computed = quorvel::ComputeRegion(flat.data(), n, 2, "zonoid", 0.3f);
    ASSERT_TRUE(computed.outcome == QUORVEL_OK || computed.outcome == QUORVEL_OK_ROBUST)
        << QuorvelOutcomeMessage(computed.outcome);
    // A zonoid region of n points in general position in the plane has
    // about as many facets as points.
    EXPECT_GT(computed.FacetCount(), static_cast<std::size_t>(n));
    EXPECT_LT(computed.FacetCount(), static_cast<std::size_t>(2 * n));

    const std::vector<double> weights = OracleWeights("zonoid", 0.3f, n);
    const Tolerance tolerance = ToleranceFor(points);
    const Region all = OracleRegion(computed, 1);
    const CheckResult complete =
        CheckVertexCompleteness(all, points, weights, RandomUnitDirections(99, 300, 2), tolerance);
    EXPECT_TRUE(complete.ok()) << complete.Describe();
    // Every vertex on its facet and inside every other facet's half-plane.
    const CheckResult onFacets = CheckVerticesOnFacets(all, tolerance);
    EXPECT_TRUE(onFacets.ok()) << onFacets.Describe();
    // The support function at a sample of the facets' normals (one in 50;
    // each costs a sort of the points).
    const CheckResult support = CheckFacetsSupport(OracleRegion(computed, 50), points, weights, tolerance);
    EXPECT_TRUE(support.ok()) << support.Describe();
}

}  // namespace
}  // namespace qtest
