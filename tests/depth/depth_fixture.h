#pragma once
// Helpers of the depth tests: data as flat rows, and the depth of points
// through the C++ interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>
#include "quorvel/depth.h"
#include "support/point_cloud.h"

namespace depth_test {

inline std::vector<float> Flat(const qtest::PointList& points) {
    std::vector<float> flat;
    for (const auto& p : points) flat.insert(flat.end(), p.begin(), p.end());
    return flat;
}

inline quorvel::DepthResult DepthOf(const std::vector<float>& query, const std::vector<float>& data, int d,
                                    const std::string& notion, quorvel::DepthOptions options = {}) {
    return quorvel::Depth(query.data(), static_cast<int>(query.size()) / d, data.data(),
                          static_cast<int>(data.size()) / d, d, notion, options);
}

inline quorvel::DepthResult MembershipOf(const std::vector<float>& query, const std::vector<float>& data, int d,
                                         const std::string& notion, float alpha) {
    quorvel::DepthOptions options;
    options.membership = true;
    options.alpha = alpha;
    return DepthOf(query, data, d, notion, options);
}

}  // namespace depth_test
