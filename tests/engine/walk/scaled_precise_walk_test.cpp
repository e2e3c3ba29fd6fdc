// The double-precision walk works on centred points rescaled to a spread of
// 1, so that data far from the origin, very small or near the float limit
// give the region they should: the interval of an offset cloud, and in the
// plane the region of the unscaled cloud with its constants scaled.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/setup/process_ag.h"
#include "support/engine_region.h"
#include "support/point_cloud.h"

namespace qtest {
namespace {

ProcessAg PreciseEngine(const PointList& points, const char* notion, float alpha) {
    ProcessAg engine(notion, alpha, static_cast<int>(points.front().size()), static_cast<int>(points.size()),
                     ToLibraryPoints(points), {}, /*useGlobals=*/false);
    engine.precision = ProcessAg::Precision::Double;
    engine.ComputeHyperplanes();
    engine.CalculateAllVertices();
    return engine;
}

TEST(ScaledPreciseWalk, OffsetIntervalHasItsQuartiles) {
    PointList points;
    for (int i = 0; i < 10000; ++i) points.push_back({1000.0f + static_cast<float>(i) / 10000.0f});
    ProcessAg engine = PreciseEngine(points, "zonoid", 0.5f);
    ASSERT_EQ(engine.outcome, QUORVEL_OK_ROBUST);
    ASSERT_EQ(engine.facets.size(), 2u);
    // The ends: the weighted means of the points in ascending (upper end)
    // and descending order (lower end), summed in double, with the weights
    // taken as summing to 1: the means of the two halves, about 1000.74995
    // and 1000.24995.
    double upper = 0.0;
    double lower = 0.0;
    double total = 0.0;
    for (int i = 0; i < 10000; ++i) {
        upper += static_cast<double>(engine.weights[i]) * points[static_cast<std::size_t>(i)][0];
        lower += static_cast<double>(engine.weights[i]) * points[static_cast<std::size_t>(9999 - i)][0];
        total += engine.weights[i];
    }
    upper /= total;
    lower /= total;
    EXPECT_NEAR(upper, 1000.74995, 1e-4);
    for (const Facet& f : engine.facets) {
        const double end = -f.absoluteMember / f.normal.coordinates[0];
        EXPECT_NEAR(end, f.normal.coordinates[0] > 0 ? upper : lower, 1.5e-4);
        ASSERT_EQ(f.vertices.size(), 1u);
        EXPECT_NEAR(f.vertices[0].coordinates[0], end, 1.5e-4);
    }
}

TEST(ScaledPreciseWalk, ScaledCloudsGiveTheScaledRegion) {
    const PointList base = RandomCloud(11u, 40, 2);
    ProcessAg reference = PreciseEngine(base, "zonoid", 0.3f);
    ASSERT_EQ(reference.outcome, QUORVEL_OK_ROBUST);
    for (double factor : {1e-35, 1e-36, 3.0e37}) {
        PointList scaled = base;
        for (auto& p : scaled)
            for (float& x : p) x = static_cast<float>(x * factor);
        ProcessAg engine = PreciseEngine(scaled, "zonoid", 0.3f);
        ASSERT_EQ(engine.outcome, QUORVEL_OK_ROBUST) << factor;
        ASSERT_EQ(engine.facets.size(), reference.facets.size()) << factor;
        for (const Facet& f : engine.facets) {
            ASSERT_TRUE(std::isfinite(f.absoluteMember)) << factor;
            // The same hyperplane as a facet of the unscaled region.
            bool found = false;
            for (const Facet& g : reference.facets) {
                const bool sameNormal = std::fabs(f.normal.coordinates[0] - g.normal.coordinates[0]) < 1e-5 &&
                                        std::fabs(f.normal.coordinates[1] - g.normal.coordinates[1]) < 1e-5;
                found = found || (sameNormal && std::fabs(f.absoluteMember / factor - g.absoluteMember) < 1e-4);
            }
            EXPECT_TRUE(found) << factor << " " << f.normal.coordinates[0] << " " << f.absoluteMember;
            for (const ExtremePoint& v : f.vertices) {
                const double side = f.normal.coordinates[0] * (v.coordinates[0] / factor) +
                                    f.normal.coordinates[1] * (v.coordinates[1] / factor) + f.absoluteMember / factor;
                EXPECT_NEAR(side, 0.0, 1e-4) << factor;
            }
        }
    }
}

}  // namespace
}  // namespace qtest
