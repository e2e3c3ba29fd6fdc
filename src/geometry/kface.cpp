#include "quorvel/kface.h"

#include <cmath>
#include <utility>

std::vector<float> kFace::SolveLinearSystem(std::vector<std::vector<float>> A, std::vector<float> b) const {
    const int n = dimension;
    for (int k = 0; k < n; ++k) {
        float p = A[k][k];
        if (std::fabs(p) < 0.001f && k < n - 1) {
            for (int r = k + 1; r < n; ++r) {
                if (A[r][k] != 0.0f) {
                    std::swap(A[k], A[r]);
                    std::swap(b[k], b[r]);
                    p = A[k][k];
                    break;
                }
            }
        }
        for (int j = k; j < n; ++j) A[k][j] = A[k][j] / p;
        b[k] = b[k] / p;
        for (int i = k + 1; i < n; ++i) {
            const float f = A[i][k];
            for (int j = k; j < n; ++j) A[i][j] = A[i][j] - A[k][j] * f;
            b[i] = b[i] - f * b[k];
        }
    }
    for (int c = n - 1; c >= 1; --c) {
        for (int row = c - 1; row >= 0; --row) {
            b[row] = b[row] - A[row][c] * b[c];
            A[row][c] = 0.0f;
        }
    }
    return b;
}
