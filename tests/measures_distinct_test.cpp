// The distinct-vertex table against a direct reading of its rule, entry by
// entry over all vertices found so far: each entry joins the nearest vertex
// (largest coordinate difference in units of the radius, the lowest of
// equals) within the radius in every coordinate that its facet has not
// taken, or makes a new one; a vertex keeps the coordinates of its entry of
// least first coordinate, and the vertices are numbered in ascending order
// of those (NaN last), the lowest leading entry first among equals. The table must come out the same, merge for merge
// and number for number, on computed regions and on hand-made entries a few ulps apart, with signed zeros, repeated
// bits within one facet and NaNs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include "quorvel/region.h"
#include "quorvel/region_measures.h"
#include "support/point_cloud.h"

namespace {

quorvel::DistinctVertexTable ReferenceTable(const quorvel::Region& region) {
    const auto d = static_cast<std::size_t>(region.dimension);
    const std::size_t entries = region.VertexCount();
    const double ulps = region.outcome == QUORVEL_OK ? 64.0 : 4.0;
    std::vector<double> radius(d, 0.0);
    for (std::size_t e = 0; e < entries; ++e) {
        for (std::size_t j = 0; j < d; ++j)
            radius[j] = std::max(radius[j], std::fabs(static_cast<double>(region.vertices[e * d + j])));
    }
    for (double& r : radius) r *= ulps * FLT_EPSILON;
    const float* v = region.vertices.data();
    std::vector<std::size_t> first;      // each vertex's first entry
    std::vector<std::size_t> lead;       // each vertex's entry of least first coordinate
    std::vector<std::size_t> lastFacet;  // the last facet that took it
    std::vector<std::size_t> index(entries);
    for (std::size_t f = 0; f + 1 < region.vertexStarts.size(); ++f) {
        for (std::size_t e = region.vertexStarts[f]; e < region.vertexStarts[f + 1]; ++e) {
            std::size_t best = first.size();
            double bestDistance = 0.0;
            for (std::size_t k = 0; k < first.size(); ++k) {
                if (lastFacet[k] == f) continue;
                bool within = true;
                double distance = 0.0;
                for (std::size_t j = 0; j < d; ++j) {
                    const double apart =
                        std::fabs(static_cast<double>(v[e * d + j]) - static_cast<double>(v[first[k] * d + j]));
                    within = within && apart <= radius[j];
                    distance = std::max(distance, radius[j] > 0.0 ? apart / radius[j] : apart);
                }
                if (within && (best == first.size() || distance < bestDistance)) {
                    best = k;
                    bestDistance = distance;
                }
            }
            if (best == first.size()) {
                first.push_back(e);
                lead.push_back(e);
                lastFacet.push_back(f);
            } else {
                lastFacet[best] = f;
                if (v[e * d] < v[lead[best] * d]) lead[best] = e;
            }
            index[e] = best;
        }
    }
    std::vector<std::size_t> order(first.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // A NaN first coordinate after every number.
        const float xa = v[lead[a] * d];
        const float xb = v[lead[b] * d];
        if (std::isnan(xa) != std::isnan(xb)) return std::isnan(xb);
        return xa < xb || ((xa == xb || std::isnan(xa)) && lead[a] < lead[b]);
    });
    std::vector<std::size_t> number(first.size());
    quorvel::DistinctVertexTable table;
    table.dimension = region.dimension;
    for (std::size_t i = 0; i < order.size(); ++i) {
        number[order[i]] = i;
        table.coordinates.insert(table.coordinates.end(), v + lead[order[i]] * d, v + lead[order[i]] * d + d);
    }
    for (std::size_t e = 0; e < entries; ++e) table.entryIndex.push_back(number[index[e]]);
    return table;
}

void ExpectSameTable(const quorvel::Region& region, const std::string& name) {
    const quorvel::DistinctVertexTable expected = ReferenceTable(region);
    const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
    ASSERT_EQ(table.Count(), expected.Count()) << name;
    EXPECT_EQ(table.entryIndex, expected.entryIndex) << name;
    // Bit for bit (NaN stays NaN).
    ASSERT_EQ(table.coordinates.size(), expected.coordinates.size()) << name;
    for (std::size_t i = 0; i < table.coordinates.size(); ++i) {
        const float a = table.coordinates[i];
        const float b = expected.coordinates[i];
        EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << name << " coordinate " << i;
    }
}

TEST(MeasuresDistinct, ComputedRegionsGiveTheTableOfTheRule) {
    struct Case {
        int d, n;
        const char* notion;
        float alpha;
    };
    const Case cases[] = {{2, 40, "zonoid", 0.2f}, {3, 25, "zonoid", 0.3f}, {3, 12, "ECH", 0.2f},
                          {4, 12, "zonoid", 0.3f}, {4, 7, "general", 0.0f}, {5, 8, "zonoid", 0.3f}};
    std::uint32_t seed = 5100;
    for (const Case& c : cases) {
        std::vector<float> points;
        for (const auto& p : qtest::RandomCloud(++seed, c.n, c.d)) points.insert(points.end(), p.begin(), p.end());
        const std::vector<float> weights =
            std::string(c.notion) == "general" ? qtest::RandomIncreasingWeights(seed, c.n) : std::vector<float>{};
        const quorvel::Region region =
            quorvel::ComputeRegion(points.data(), c.n, c.d, c.notion, c.alpha,
                                   weights.empty() ? nullptr : weights.data(), static_cast<int>(weights.size()));
        ASSERT_TRUE(region.Computed()) << region.message;
        ExpectSameTable(region, "d = " + std::to_string(c.d) + " " + c.notion);
    }
}

// Hand-made entries: the corners of a square's four edges, each copy moved
// by a few ulps (inside the radius of 64 ulps of the largest coordinate),
// by more than the radius (a corner of its own), given as -0 and +0, and
// a facet that lists one corner twice with the same bits; NaN entries
// never merge.
TEST(MeasuresDistinct, NearCopiesSignedZerosRepeatsAndNaNs) {
    const float big = 4.0f;
    const float ulp = big * FLT_EPSILON;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    quorvel::Region region;
    region.outcome = QUORVEL_OK;
    region.dimension = 2;
    const std::vector<std::vector<float>> facets = {
        {-big, 0.0f, 0.0f, -big},
        {0.0f + 3 * ulp, -big, big, -0.0f},
        {big - 5 * ulp, 0.0f, -0.0f, big},
        {0.0f, big + 2 * ulp, -big, 0.0f + ulp},
        {-big + 100 * ulp, 0.0f, -big + 100 * ulp, 0.0f},  // beyond the radius; one corner twice
        {nan, 0.0f, nan, 0.0f, -big, 0.0f},
        {1.0f, 1.0f, 1.0f + 40 * ulp, 1.0f},   // the second a corner of its own: the facet has the first
        {1.0f + 25 * ulp, 1.0f, -0.0f, -big},  // the nearer of the two, not the lower; -0 as 0
    };
    region.vertexStarts.push_back(0);
    for (const std::vector<float>& f : facets) {
        region.vertices.insert(region.vertices.end(), f.begin(), f.end());
        region.vertexStarts.push_back(region.vertexStarts.back() + f.size() / 2);
        region.constants.push_back(0.0f);
        region.normals.insert(region.normals.end(), {0.0f, 0.0f});
        region.polygonal.push_back(0);
    }
    ExpectSameTable(region, "hand-made single precision");
    region.outcome = QUORVEL_OK_ROBUST;  // the radius of 4 ulps
    ExpectSameTable(region, "hand-made double precision");
    // The square's corners are found once each however near their copies lie.
    region.outcome = QUORVEL_OK;
    const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
    EXPECT_EQ(table.entryIndex[0], table.entryIndex[7]);
    EXPECT_EQ(table.entryIndex[1], table.entryIndex[2]);
    EXPECT_NE(table.entryIndex[8], table.entryIndex[9]);
    EXPECT_NE(table.entryIndex[10], table.entryIndex[11]);
    EXPECT_EQ(table.entryIndex[12], table.entryIndex[0]);
    EXPECT_EQ(table.entryIndex[15], table.entryIndex[14]);
    EXPECT_EQ(table.entryIndex[16], table.entryIndex[1]);
}

}  // namespace
