// Volume, surface and barycenter of regions whose answer is known in closed
// form, the distinct vertices of those regions, and the C accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>
#include "quorvel/quorvel_region.h"
#include "quorvel/region.h"
#include "quorvel/region_measures.h"

namespace {

double Factorial(int m) {
    double f = 1.0;
    for (int k = 2; k <= m; ++k) f *= k;
    return f;
}

quorvel::Region Compute(const std::vector<float>& points, int d, const std::string& notion, float alpha) {
    return quorvel::ComputeRegion(points.data(), static_cast<int>(points.size()) / d, d, notion, alpha);
}

// The corners of the standard simplex: the origin and the d unit vectors.
std::vector<float> SimplexCorners(int d) {
    std::vector<float> points(static_cast<std::size_t>(d) * static_cast<std::size_t>(d + 1), 0.0f);
    for (int i = 0; i < d; ++i) points[static_cast<std::size_t>((i + 1) * d + i)] = 1.0f;
    return points;
}

// The 2^d corners of [-1, 1]^d.
std::vector<float> CubeCorners(int d) {
    std::vector<float> points;
    for (int mask = 0; mask < (1 << d); ++mask) {
        for (int j = 0; j < d; ++j) points.push_back((mask >> j & 1) ? 1.0f : -1.0f);
    }
    return points;
}

// With alpha 1/n the zonoid region of the simplex's corners is the simplex:
// volume 1/d!, d coordinate faces of (d-1)-volume 1/(d-1)! and the slanted
// face of sqrt(d)/(d-1)!, barycenter 1/(d+1) in every coordinate.
TEST(MeasuresClosedForm, SimplexCornersGiveTheSimplex) {
    for (int d = 1; d <= 5; ++d) {
        const quorvel::Region region = Compute(SimplexCorners(d), d, "zonoid", 1.0f / static_cast<float>(d + 1));
        ASSERT_TRUE(region.Computed()) << "d = " << d << ": " << region.message;
        const quorvel::RegionMeasures m = quorvel::MeasureRegion(region);
        EXPECT_NEAR(m.volume, 1.0 / Factorial(d), 1e-5) << "d = " << d;
        EXPECT_NEAR(m.surface, (d + std::sqrt(static_cast<double>(d))) / Factorial(d - 1), 1e-5) << "d = " << d;
        ASSERT_EQ(m.barycenter.size(), static_cast<std::size_t>(d));
        for (int j = 0; j < d; ++j) EXPECT_NEAR(m.barycenter[j], 1.0 / (d + 1), 1e-5) << "d = " << d;
        const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
        EXPECT_EQ(table.Count(), static_cast<std::size_t>(d + 1)) << "d = " << d;
    }
}

// The cube's corners (tied data) with alpha 1/2^d: the cube [-1, 1]^d.
// With alpha 1/2 in the plane: the averages of adjacent corners, the
// diamond |x| + |y| <= 1.
TEST(MeasuresClosedForm, SquareAndCube) {
    struct Case {
        int d;
        float alpha;
        double volume, surface;
        std::size_t corners;
    };
    const Case cases[] = {
        {2, 0.25f, 4.0, 8.0, 4},
        {3, 0.125f, 8.0, 24.0, 8},
        {4, 0.0625f, 16.0, 64.0, 16},
        {2, 0.5f, 2.0, 4.0 * std::sqrt(2.0), 4},
    };
    for (const Case& c : cases) {
        const quorvel::Region region = Compute(CubeCorners(c.d), c.d, "zonoid", c.alpha);
        ASSERT_TRUE(region.Computed()) << "d = " << c.d << ": " << region.message;
        const quorvel::RegionMeasures m = quorvel::MeasureRegion(region);
        EXPECT_NEAR(m.volume, c.volume, 1e-5 * c.volume) << "d = " << c.d << " alpha " << c.alpha;
        EXPECT_NEAR(m.surface, c.surface, 1e-5 * c.surface) << "d = " << c.d << " alpha " << c.alpha;
        for (double x : m.barycenter) EXPECT_NEAR(x, 0.0, 1e-6) << "d = " << c.d;
        EXPECT_EQ(quorvel::DistinctVertices(region).Count(), c.corners) << "d = " << c.d << " alpha " << c.alpha;
    }
}

// A centrally symmetric set (pairs m + x, m - x): its zonoid regions are
// symmetric about the mean m, so that is their barycenter.
TEST(MeasuresClosedForm, SymmetricSetHasTheMeanAsBarycenter) {
    const float halves[] = {1.3f, -0.4f, 0.7f,  0.2f, 1.1f, -0.9f, -0.6f, 0.8f,
                            0.5f, 0.3f,  -0.2f, 1.4f, 0.9f, 0.6f,  0.1f};
    const float middle[] = {2.0f, -3.0f, 0.5f};
    for (int d = 2; d <= 3; ++d) {
        std::vector<float> points;
        for (int i = 0; i < 5; ++i) {
            for (int sign : {1, -1}) {
                for (int j = 0; j < d; ++j) points.push_back(middle[j] + static_cast<float>(sign) * halves[i * 3 + j]);
            }
        }
        for (const float alpha : {0.15f, 0.3f, 0.55f, 0.8f}) {
            const quorvel::Region region = Compute(points, d, "zonoid", alpha);
            ASSERT_TRUE(region.Computed()) << region.message;
            const quorvel::RegionMeasures m = quorvel::MeasureRegion(region);
            EXPECT_GT(m.volume, 0.0);
            for (int j = 0; j < d; ++j) {
                EXPECT_NEAR(m.barycenter[j], region.mean[j], 1e-5) << "d = " << d << " alpha " << alpha;
            }
        }
    }
}

TEST(MeasuresClosedForm, SinglePointAndRefusedRegions) {
    const std::vector<float> points = {1.0f, 2.0f, 3.0f, 5.0f, 0.0f, 4.0f};
    const quorvel::Region single = Compute(points, 2, "zonoid", 1.0f);
    ASSERT_EQ(single.outcome, QUORVEL_SINGLE_POINT);
    const quorvel::RegionMeasures m = quorvel::MeasureRegion(single);
    EXPECT_EQ(m.volume, 0.0);
    EXPECT_EQ(m.surface, 0.0);
    ASSERT_EQ(m.barycenter.size(), 2u);
    EXPECT_NEAR(m.barycenter[0], 4.0 / 3.0, 1e-6);
    EXPECT_NEAR(m.barycenter[1], 11.0 / 3.0, 1e-6);
    const float near[] = {4.0f / 3.0f, 11.0f / 3.0f, 1.5f, 11.0f / 3.0f};
    EXPECT_EQ(quorvel::Contains(single, near, 2), (std::vector<unsigned char>{1, 0}));

    const quorvel::Region refused = Compute(points, 2, "zonoid", 2.0f);
    ASSERT_FALSE(refused.Computed());
    const quorvel::RegionMeasures none = quorvel::MeasureRegion(refused);
    EXPECT_EQ(none.volume, 0.0);
    EXPECT_TRUE(none.barycenter.empty());
    EXPECT_EQ(quorvel::DistinctVertices(refused).Count(), 0u);
    EXPECT_EQ(quorvel::Contains(refused, near, 2), (std::vector<unsigned char>{0, 0}));
}

// The C handle hands out what the C++ functions compute, and refuses bad
// arguments without touching the output.
TEST(MeasuresClosedForm, CInterface) {
    const std::vector<float> points = CubeCorners(3);
    QuorvelRegion* handle = nullptr;
    ASSERT_EQ(QuorvelComputeRegion(points.data(), 8, 3, "zonoid", 0.3f, nullptr, 0, nullptr, nullptr, 0, &handle),
              QUORVEL_OK_ROBUST);
    ASSERT_NE(handle, nullptr);
    const quorvel::Region region = Compute(points, 3, "zonoid", 0.3f);
    const quorvel::RegionMeasures m = quorvel::MeasureRegion(region);
    double volume = -1.0;
    double surface = -1.0;
    double barycenter[3] = {-1.0, -1.0, -1.0};
    ASSERT_EQ(QuorvelRegionMeasures(handle, &volume, &surface, barycenter), QUORVEL_OK);
    EXPECT_EQ(volume, m.volume);
    EXPECT_EQ(surface, m.surface);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(barycenter[j], m.barycenter[j]);
    EXPECT_EQ(QuorvelRegionMeasures(handle, nullptr, nullptr, nullptr), QUORVEL_OK);

    const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
    ASSERT_EQ(QuorvelRegionDistinctVertexCount(handle), table.Count());
    const float* corners = QuorvelRegionDistinctVertices(handle);
    const size_t* indices = QuorvelRegionVertexIndices(handle);
    ASSERT_NE(corners, nullptr);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(std::vector<float>(corners, corners + 3 * table.Count()), table.coordinates);
    EXPECT_EQ(std::vector<std::size_t>(indices, indices + QuorvelRegionVertexCount(handle)), table.entryIndex);

    const float probes[] = {0.0f, 0.0f, 0.0f, 0.99f, 0.99f, 0.99f};
    unsigned char inside[2] = {7, 7};
    ASSERT_EQ(QuorvelRegionContains(handle, probes, 2, 1e-6, inside), QUORVEL_OK);
    EXPECT_EQ(inside[0], 1);
    EXPECT_EQ(inside[1], 0);
    unsigned char untouched = 7;
    EXPECT_EQ(QuorvelRegionContains(handle, probes, 1, -1.0, &untouched), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(QuorvelRegionContains(handle, probes, 1, NAN, &untouched), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(QuorvelRegionContains(handle, nullptr, 1, 0.0, &untouched), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(QuorvelRegionContains(handle, probes, 1, 0.0, nullptr), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(QuorvelRegionContains(nullptr, probes, 1, 0.0, &untouched), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(untouched, 7);
    QuorvelReleaseRegion(handle);

    EXPECT_EQ(QuorvelRegionMeasures(nullptr, &volume, nullptr, nullptr), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(QuorvelRegionDistinctVertexCount(nullptr), 0u);
    EXPECT_EQ(QuorvelRegionDistinctVertices(nullptr), nullptr);
    EXPECT_EQ(QuorvelRegionVertexIndices(nullptr), nullptr);
}

}  // namespace
