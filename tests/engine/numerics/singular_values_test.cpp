// The singular values and right singular vectors of small matrices with a
// known decomposition.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/numerics/singular_values.h"

namespace {

// Orthogonal columns of lengths 5, 2 and 0, turned by a rotation about the
// third axis and one about the first: the singular values stay, and the
// right singular vectors are the rotated axes.
TEST(SingularValues, OfOrthogonalColumnsTurned) {
    const double a = 0.3;
    const double b = -1.1;
    // R = Rx(b) Rz(a); row i of A R' is row i of A turned by R.
    const double rz[3][3] = {{std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1}};
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(b), -std::sin(b)}, {0, std::sin(b), std::cos(b)}};
    double r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += rx[i][k] * rz[k][j];
    const double plain[4][3] = {{2.5, 1, 0}, {2.5, -1, 0}, {2.5, 1, 0}, {2.5, -1, 0}};
    std::vector<double> rows;
    for (const auto& row : plain) {
        for (int i = 0; i < 3; ++i) rows.push_back(r[i][0] * row[0] + r[i][1] * row[1] + r[i][2] * row[2]);
    }
    const SingularSystem s = RightSingularSystem(rows, 4, 3);
    ASSERT_EQ(s.values.size(), 3u);
    EXPECT_NEAR(s.values[0], 5.0, 1e-14);
    EXPECT_NEAR(s.values[1], 2.0, 1e-14);
    EXPECT_NEAR(s.values[2], 0.0, 1e-14);
    // Column k of the vectors is the turned axis k, up to its sign.
    for (int k = 0; k < 3; ++k) {
        double along = 0.0;
        for (int i = 0; i < 3; ++i) along += s.vectors[i * 3 + k] * r[i][k];
        EXPECT_NEAR(std::fabs(along), 1.0, 1e-14) << k;
    }
}

// Fewer rows than columns: the missing values are zeros, last.
TEST(SingularValues, OfAWideMatrix) {
    const SingularSystem s = RightSingularSystem({3, 0, 4, 0, 0, 0}, 1, 6);
    ASSERT_EQ(s.values.size(), 6u);
    EXPECT_NEAR(s.values[0], 5.0, 1e-14);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(s.values[k], 0.0) << k;
    EXPECT_NEAR(std::fabs(s.vectors[0 * 6 + 0]), 0.6, 1e-14);
    EXPECT_NEAR(std::fabs(s.vectors[2 * 6 + 0]), 0.8, 1e-14);
}

}  // namespace
