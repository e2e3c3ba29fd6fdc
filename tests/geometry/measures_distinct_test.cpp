// The distinct-vertex table against a direct reading of its rule, entry by
// entry over all vertices found so far: an entry with an arrangement key
// joins the vertex first made for that key, unless its facet has taken it;
// an entry without one joins the nearest vertex (largest coordinate
// difference in units of the radius, 2^-20 of the largest coordinate range,
// the lowest of equals) within the radius in every coordinate that its facet
// has not taken; otherwise it makes a new one. A vertex keeps the
// coordinates of its entry of least first coordinate, and the vertices are
// numbered in ascending order of those (NaN last), the lowest leading entry
// first among equals. The table must come out the same, merge for merge and
// number for number, on computed regions and on hand-made entries near one
// another, with signed zeros, repeated bits within one facet, NaNs and keys.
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
    const bool keyed = region.vertexKeys.size() == entries;
    double range = 0.0;
    for (std::size_t j = 0; j < d; ++j) {
        double low = INFINITY, high = -INFINITY;
        for (std::size_t e = 0; e < entries; ++e) {
            const double x = region.vertices[e * d + j];
            if (std::isfinite(x)) low = std::min(low, x), high = std::max(high, x);
        }
        if (high >= low) range = std::max(range, high - low);
    }
    const std::vector<double> radius(d, std::ldexp(range, -20));
    const float* v = region.vertices.data();
    std::vector<std::pair<std::uint64_t, std::size_t>> keyVertex;  // the vertex first made for each key
    std::vector<std::size_t> first;      // each vertex's first entry
    std::vector<std::size_t> lead;       // each vertex's entry of least first coordinate
    std::vector<std::size_t> lastFacet;  // the last facet that took it
    std::vector<std::size_t> index(entries);
    for (std::size_t f = 0; f + 1 < region.vertexStarts.size(); ++f) {
        for (std::size_t e = region.vertexStarts[f]; e < region.vertexStarts[f + 1]; ++e) {
            std::size_t best = first.size();
            double bestDistance = 0.0;
            const std::uint64_t key = keyed ? region.vertexKeys[e] : 0;
            const auto known = std::find_if(keyVertex.begin(), keyVertex.end(),
                                            [&](const auto& kv) { return kv.first == key; });
            if (key != 0 && known != keyVertex.end() && lastFacet[known->second] != f) best = known->second;
            for (std::size_t k = 0; k < first.size() && key == 0; ++k) {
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
            if (key != 0 && known == keyVertex.end()) keyVertex.emplace_back(key, best);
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
// by a share of the radius (2^-20 of the square's side, 8), by more than the
// radius (a corner of its own), given as -0 and +0, and a facet that lists
// one corner twice with the same bits; NaN entries never merge. The radius
// is the region's size, not the coordinates': the same square at an offset
// of 1e5 merges the same entries.
TEST(MeasuresDistinct, NearCopiesSignedZerosRepeatsAndNaNs) {
    const float big = 4.0f;
    const float r = std::ldexp(8.0f, -20);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    quorvel::Region region;
    region.outcome = QUORVEL_OK;
    region.dimension = 2;
    const std::vector<std::vector<float>> facets = {
        {-big, 0.0f, 0.0f, -big},
        {0.0f + 0.3f * r, -big, big, -0.0f},
        {big - 0.5f * r, 0.0f, -0.0f, big},
        {0.0f, big + 0.2f * r, -big, 0.0f + 0.1f * r},
        {-big + 10 * r, 0.0f, -big + 10 * r, 0.0f},  // beyond the radius; one corner twice
        {nan, 0.0f, nan, 0.0f, -big, 0.0f},
        {1.0f, 1.0f, 1.0f + 0.8f * r, 1.0f},   // the second a corner of its own: the facet has the first
        {1.0f + 0.5f * r, 1.0f, -0.0f, -big},  // the nearer of the two, not the lower; -0 as 0
    };
    region.vertexStarts.push_back(0);
    for (const std::vector<float>& f : facets) {
        region.vertices.insert(region.vertices.end(), f.begin(), f.end());
        region.vertexStarts.push_back(region.vertexStarts.back() + f.size() / 2);
        region.constants.push_back(0.0f);
        region.normals.insert(region.normals.end(), {0.0f, 0.0f});
        region.polygonal.push_back(0);
    }
    ExpectSameTable(region, "hand-made");
    // The square's corners are found once each however near their copies lie.
    const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
    EXPECT_EQ(table.entryIndex[0], table.entryIndex[7]);
    EXPECT_EQ(table.entryIndex[1], table.entryIndex[2]);
    EXPECT_NE(table.entryIndex[8], table.entryIndex[9]);
    EXPECT_NE(table.entryIndex[10], table.entryIndex[11]);
    EXPECT_EQ(table.entryIndex[12], table.entryIndex[0]);
    EXPECT_EQ(table.entryIndex[15], table.entryIndex[14]);
    EXPECT_EQ(table.entryIndex[16], table.entryIndex[1]);
    // At an offset of 1e5 the radius stays 2^-20 of the side: copies 0.5 of
    // it apart still merge; at 1e5 their floats are equal or one ulp apart.
    quorvel::Region offset = region;
    for (float& x : offset.vertices) x += 1e5f;
    ExpectSameTable(offset, "hand-made at an offset");
}

// Keys decide where a region has them: entries of one key are one corner
// wherever their floats lie, entries of two keys are two even with the same
// bits (two corners closer than their float spacing), and an entry without a
// key falls back to the coordinates.
TEST(MeasuresDistinct, KeysIdentifyCorners) {
    quorvel::Region region;
    region.outcome = QUORVEL_OK;
    region.dimension = 2;
    // Facets of two corners each; key 0 is no key.
    const std::vector<std::vector<float>> facets = {
        {1e5f, 1e5f, 1e5f + 0.5f, 1e5f}, {1e5f + 0.5f, 1e5f, 1e5f, 1e5f + 0.5f}, {1e5f + 0.0625f, 1e5f, 1e5f + 0.5f, 1e5f}};
    const std::vector<std::uint64_t> keys = {11, 12, 13, 14, 11, 0};
    region.vertexStarts.push_back(0);
    for (const std::vector<float>& f : facets) {
        region.vertices.insert(region.vertices.end(), f.begin(), f.end());
        region.vertexStarts.push_back(region.vertexStarts.back() + 2);
        region.constants.push_back(0.0f);
        region.normals.insert(region.normals.end(), {0.0f, 0.0f});
        region.polygonal.push_back(0);
    }
    region.vertexKeys = keys;
    ExpectSameTable(region, "keyed");
    const quorvel::DistinctVertexTable table = quorvel::DistinctVertices(region);
    EXPECT_EQ(table.Count(), 4u);
    EXPECT_EQ(table.entryIndex[4], table.entryIndex[0]);  // key 11, 0.0625 apart
    EXPECT_NE(table.entryIndex[2], table.entryIndex[1]);  // equal bits, keys 12 and 13
    EXPECT_EQ(table.entryIndex[5], table.entryIndex[1]);  // no key: the lowest corner of its bits
}

}  // namespace
