#pragma once
// Helpers of the in-memory interface tests: data sets as flat arrays, exact
// comparison of regions, and a region in the oracle's form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "quorvel/region.h"
#include "support/data_file.h"
#include "support/point_cloud.h"
#include "support/region.h"

namespace api_test {

// The points of a data set, row after row.
inline std::vector<float> FlatPoints(const qtest::DataSet& data) {
    std::vector<float> flat;
    for (const auto& p : data.points) flat.insert(flat.end(), p.begin(), p.end());
    return flat;
}

// A random cloud of n points in d dimensions (coordinates in [-10, 10]),
// with random increasing weights for "general".
inline qtest::DataSet RandomData(const std::string& notion, float alpha, int d, int n, std::uint32_t seed) {
    qtest::DataSet data;
    data.notion = notion;
    data.alpha = alpha;
    data.dimension = d;
    data.points = qtest::RandomCloud(seed, n, d);
    if (notion == "general") data.weights = qtest::RandomIncreasingWeights(seed + 1, n);
    return data;
}

inline quorvel::Region Compute(const qtest::DataSet& data, const quorvel::RegionOptions& options = {}) {
    const std::vector<float> flat = FlatPoints(data);
    return quorvel::ComputeRegion(flat.data(), static_cast<int>(data.points.size()), data.dimension, data.notion,
                                  data.alpha, data.weights.data(), static_cast<int>(data.weights.size()), options);
}

// The bit patterns of floats, so that equality means bit for bit (a NaN
// equals itself, 0.0 differs from -0.0).
inline std::vector<std::uint32_t> Bits(const float* values, std::size_t count) {
    std::vector<std::uint32_t> bits(count);
    if (count > 0) std::memcpy(bits.data(), values, count * sizeof(float));
    return bits;
}

inline std::vector<std::uint32_t> Bits(const std::vector<float>& values) { return Bits(values.data(), values.size()); }

// Two regions hold the same facets, points and mean, bit for bit.
inline void ExpectSameRegion(const quorvel::Region& a, const quorvel::Region& b, const std::string& what) {
    EXPECT_EQ(a.outcome, b.outcome) << what;
    EXPECT_EQ(a.dimension, b.dimension) << what;
    EXPECT_EQ(Bits(a.normals), Bits(b.normals)) << what;
    EXPECT_EQ(Bits(a.constants), Bits(b.constants)) << what;
    EXPECT_EQ(a.polygonal, b.polygonal) << what;
    EXPECT_EQ(a.vertexStarts, b.vertexStarts) << what;
    EXPECT_EQ(Bits(a.vertices), Bits(b.vertices)) << what;
    EXPECT_EQ(Bits(a.sortedPoints), Bits(b.sortedPoints)) << what;
    EXPECT_EQ(Bits(a.mean), Bits(b.mean)) << what;
}

// The region in the oracle's form, for the geometric checks.
inline qtest::Region ToOracleRegion(const quorvel::Region& region) {
    qtest::Region converted;
    converted.dimension = region.dimension;
    converted.outcome = region.outcome;
    const auto d = static_cast<std::size_t>(region.dimension);
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        const quorvel::FacetView f = region.FacetAt(i);
        qtest::RegionFacet facet;
        facet.normal.assign(f.normal, f.normal + d);
        facet.constant = f.constant;
        for (std::size_t k = 0; k < f.vertexCount; ++k)
            facet.vertices.emplace_back(f.vertices + k * d, f.vertices + (k + 1) * d);
        converted.facets.push_back(std::move(facet));
    }
    return converted;
}

}  // namespace api_test
