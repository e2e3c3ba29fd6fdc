/*
 * Builds and solves the linear system that gives the direction in which a face's normal turns. Its
 * rows are the coordinate differences of tied points, then the normal, then unit rows; the
 * right-hand side is 1 in its last place and 0 elsewhere. One version returns a new vector, while
 * the other fills the caller's buffers and falls back on the first when the dimensions do not suit
 * it.
 */
#include <algorithm>
#include "quorvel/process_ag.h"
#include "engine/face_ops.h"

std::vector<std::vector<float>> ProcessAg::GetDefVectors_kFace(const kFace& f) const {
    const auto d = static_cast<std::size_t>(dimension);
    std::vector<std::vector<float>> rows;
    ForEachTiedPair(f, d, [&](int lower, int upper) {
        std::vector<float> row(d);
        for (std::size_t k = 0; k < d; ++k) row[k] = points[upper].coordinates[k] - points[lower].coordinates[k];
        rows.push_back(std::move(row));
    });
    // The rows after the last definition vector are empty.
    rows.resize(d);
    return rows;
}

Vector ProcessAg::FindRotDirection(const kFace& f) const {
    const int d = dimension;
    const int k = f.removedDofCount;
    std::vector<std::vector<float>> M = GetDefVectors_kFace(f);
    // With d = 3 and k = 1 the rows are one tie difference, the normal and (0, 0, 1), so r is
    // orthogonal to the first two and turning along it keeps the tie.
    if (k < d) M[k] = f.normal.coordinates;
    for (int i = k + 1; i < d; ++i) {
        M[i].assign(static_cast<std::size_t>(d), 0.0f);
        M[i][i] = 1.0f;
    }
    // Rows that the ties did not fill (a broken invariant) stay finite zeros.
    for (std::vector<float>& row : M) row.resize(static_cast<std::size_t>(d), 0.0f);
    std::vector<float> b(static_cast<std::size_t>(d), 0.0f);
    b[d - 1] = 1.0f;
    Vector r(d);
    r.coordinates = f.SolveLinearSystem(std::move(M), std::move(b));
    // TryRemoveOneDoF rescales by 1 / sqrt(t * t + 1), which restores unit length only when r is a
    // unit vector orthogonal to a unit normal.
    Normalize(r);
    return r;
}

void ProcessAg::FindRotDirectionInto(const kFace& f, Vector& r, std::vector<float>& matrix) const {
    const int d = dimension;
    const int k = f.removedDofCount;
    if (f.dimension != d || d < 1) {
        r = FindRotDirection(f);
        return;
    }
    const auto size = static_cast<std::size_t>(d);
    // The rows FindRotDirection builds: the definition vectors, the normal
    // in row k, unit rows after it, zeros wherever a row was left empty.
    matrix.assign(size * size, 0.0f);
    std::size_t row = 0;
    ForEachTiedPair(f, size, [&](int lower, int upper) {
        float* m = matrix.data() + row * size;
        for (std::size_t c = 0; c < size; ++c) m[c] = points[upper].coordinates[c] - points[lower].coordinates[c];
        ++row;
    });
    if (k >= 0 && k < d) {
        float* m = matrix.data() + static_cast<std::size_t>(k) * size;
        const std::size_t held = std::min(size, f.normal.coordinates.size());
        for (std::size_t c = 0; c < size; ++c) m[c] = c < held ? f.normal.coordinates[c] : 0.0f;
    }
    for (int i = k + 1; i < d; ++i) {
        if (i < 0) continue;
        float* m = matrix.data() + static_cast<std::size_t>(i) * size;
        // The row is cleared first because a tie difference may already have been written there.
        for (std::size_t c = 0; c < size; ++c) m[c] = 0.0f;
        m[i] = 1.0f;
    }
    r.dimension = d;
    r.coordinates.assign(size, 0.0f);
    // r goes into the solve as the right-hand side, so no separate vector is needed.
    r.coordinates[size - 1] = 1.0f;
    f.SolveInPlace(matrix.data(), size, r.coordinates.data());
    Normalize(r);
}
