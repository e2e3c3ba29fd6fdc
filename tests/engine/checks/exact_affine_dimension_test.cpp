// The affine dimension of float points decided exactly: points within 1e-10
// of a plane but not on it, as the facets of large regions meet them, span
// space; points exactly on a plane, a line or a point do not.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/checks/exact_affine_dimension.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::vector<float>> points;
    int dimension;
};

int DimensionOf(const Case& c) {
    std::vector<const float*> rows;
    for (const auto& p : c.points) rows.push_back(p.data());
    return ExactAffineDimension(rows, 3);
}

TEST(ExactAffineDimension, DecidesCoplanarityExactly) {
    // Four points of a 3,000-point normal cloud: the fourth lies 2.4e-10 off
    // the plane of the other three (their determinant, exactly in the floats'
    // values, is 6.8e-10).
    const std::vector<std::vector<float>> nearPlane = {{-1.36221397f, 0.676229f, 0.374958992f},
                                                       {1.84068799f, 0.279597014f, 0.244807005f},
                                                       {1.09789598f, 0.323799998f, 1.13339496f},
                                                       {2.05245399f, 0.228611007f, 0.681061029f}};
    const float z = 0.1f;
    const float above = std::nextafter(z, 1.0f);
    const std::vector<Case> cases = {
        {"near a plane", nearPlane, 3},
        {"on the plane z = 0.1", {{0.3f, 0.7f, z}, {1e-30f, 2.5f, z}, {-4.0f, 1e6f, z}, {3.25f, -0.125f, z}}, 2},
        {"one ulp above it", {{0.3f, 0.7f, z}, {1e-30f, 2.5f, z}, {-4.0f, 1e6f, z}, {3.25f, -0.125f, above}}, 3},
        // x = 2y, exactly, whatever the points' scales.
        {"on a line", {{0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {-6e-20f, -3e-20f, 0.0f}, {8e10f, 4e10f, 0.0f}}, 1},
        {"one point repeated", {{0.5f, -0.5f, 3.0f}, {0.5f, -0.5f, 3.0f}}, 0},
        {"the origin", {{0.0f, 0.0f, 0.0f}, {-0.0f, 0.0f, 0.0f}}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DimensionOf(c), c.dimension) << c.name;
    EXPECT_EQ(ExactAffineDimension({}, 3), -1);
}

}  // namespace
