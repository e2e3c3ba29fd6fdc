/*
 * Solves dense linear systems: SolveLinearSystem copies its rows into one flat array for
 * SolveInPlace, which reduces A to a unit upper triangle and then substitutes backwards.
 */
#include "geometry/kface.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::vector<float> kFace::SolveLinearSystem(std::vector<std::vector<float>> A, std::vector<float> b) const {
    const auto n = static_cast<std::size_t>(dimension > 0 ? dimension : 0);
    std::vector<float> flat(n * n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) flat[i * n + j] = A[i][j];
    }
    SolveInPlace(flat.data(), n, b.data());
    return b;
}

void kFace::SolveInPlace(float* A, std::size_t stride, float* b) const {
    const int n = dimension;
    auto at = [&](int row, int column) -> float& {
        return A[static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column)];
    };
    for (int k = 0; k < n; ++k) {
        float p = at(k, k);
        // The last row has none below it to exchange with, so its pivot is used as it is.
        if (std::fabs(p) < 0.001f && k < n - 1) {
            for (int r = k + 1; r < n; ++r) {
                if (at(r, k) != 0.0f) {
                    std::swap_ranges(&at(k, 0), &at(k, 0) + n, &at(r, 0));
                    std::swap(b[k], b[r]);
                    p = at(k, k);
                    break;
                }
            }
        }
        // p is a copy because the first pass overwrites at(k, k), which the rest of the row still
        // divides by.
        for (int j = k; j < n; ++j) at(k, j) = at(k, j) / p;
        b[k] = b[k] / p;
        for (int i = k + 1; i < n; ++i) {
            const float f = at(i, k);
            for (int j = k; j < n; ++j) at(i, j) = at(i, j) - at(k, j) * f;
            b[i] = b[i] - f * b[k];
        }
    }
    // The diagonal is 1 now, so b[c] is final when column c is reached: row (1, 0.5) with b = (4,
    // 2) gives b[0] = 4 - 0.5 * 2 = 3.
    for (int c = n - 1; c >= 1; --c) {
        for (int row = c - 1; row >= 0; --row) {
            b[row] = b[row] - at(row, c) * b[c];
            at(row, c) = 0.0f;
        }
    }
}
