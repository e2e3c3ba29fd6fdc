// Data near the bottom of single precision: below its normal range the
// floats are spaced by 1.4e-45, too coarse for any region to meet the
// tolerance, and the computation is refused with a message that says so;
// just above it the region is computed and supports the data to the
// tolerance of the double-precision walk, judged by the support function.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "support/api_region_fixture.h"
#include "quorvel/region.h"
#include "support/oracle_weights.h"
#include "support/region_checks.h"

namespace {

qtest::PointList NormalCloud(std::uint32_t seed, int n, int d, double scale) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    qtest::PointList points(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(d)));
    for (auto& p : points)
        for (float& x : p) x = static_cast<float>(scale * normal(random));
    return points;
}

std::vector<float> Flat(const qtest::PointList& points) {
    std::vector<float> flat;
    for (const auto& p : points) flat.insert(flat.end(), p.begin(), p.end());
    return flat;
}

TEST(SubnormalData, RefusedBelowTheNormalRangeComputedAboveIt) {
    for (int d = 2; d <= 3; ++d) {
        for (const char* notion : {"zonoid", "ECH", "ECH*", "geometrical"}) {
            const float alpha = std::string(notion) == "geometrical" ? 0.6f : 0.3f;
            const int n = 12;
            SCOPED_TRACE("d = " + std::to_string(d) + " " + notion);
            const qtest::PointList tiny = NormalCloud(40 + d, n, d, 1e-40);
            const quorvel::Region refused = quorvel::ComputeRegion(Flat(tiny).data(), n, d, notion, alpha);
            EXPECT_EQ(refused.outcome, QUORVEL_NUMERICAL_BREAKDOWN);
            EXPECT_NE(refused.message.find("subnormal"), std::string::npos) << refused.message;
            for (const double scale : {3e-38, 1e-30}) {
                const qtest::PointList points = NormalCloud(50 + d, n, d, scale);
                const quorvel::Region region = quorvel::ComputeRegion(Flat(points).data(), n, d, notion, alpha);
                ASSERT_TRUE(region.Computed()) << region.message;
                double spread = 0.0, magnitude = 0.0;
                for (int k = 0; k < d; ++k) {
                    double mean = 0.0;
                    for (const auto& p : points) mean += p[k];
                    mean /= n;
                    for (const auto& p : points) {
                        spread = std::max(spread, std::fabs(p[k] - mean));
                        magnitude = std::max(magnitude, std::fabs(static_cast<double>(p[k])));
                    }
                }
                // The tolerance of the double-precision walk, which computes these.
                qtest::Tolerance tolerance;
                tolerance.value = 1e-6 * spread + 4e-7 * magnitude;
                tolerance.normal = 1e-5;
                const qtest::Region oracle = api_test::ToOracleRegion(region);
                const std::vector<double> w = qtest::OracleWeights(notion, alpha, n);
                const qtest::CheckResult supports = qtest::CheckFacetsSupport(oracle, points, w, tolerance);
                EXPECT_TRUE(supports.ok()) << scale << ": " << supports.Describe();
                const qtest::CheckResult onFacets = qtest::CheckVerticesOnFacets(oracle, tolerance);
                EXPECT_TRUE(onFacets.ok()) << scale << ": " << onFacets.Describe();
            }
        }
    }
}

}  // namespace
