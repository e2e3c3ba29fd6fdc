#include <algorithm>
#include <limits>
#include "engine/setup/process_ag.h"
#include "engine/walk/face_ops.h"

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
    Vector r(0);
    std::vector<float> matrix;
    FindRotDirectionInto(f, r, matrix);
    return r;
}

void ProcessAg::FindRotDirectionInto(const kFace& f, Vector& r, std::vector<float>& matrix) const {
    const int d = dimension;
    const int k = f.removedDofCount;
    r.dimension = d > 0 ? d : 0;
    if (d < 1 || f.dimension > d) {
        // No system of the face's dimension fits in the data's: no direction.
        r.coordinates.assign(static_cast<std::size_t>(r.dimension), std::numeric_limits<float>::quiet_NaN());
        return;
    }
    const auto size = static_cast<std::size_t>(d);
    // The system's rows: the definition vectors of the tie groups, the
    // normal in row k, unit rows after it, and zeros in every row the ties
    // leave empty; the right-hand side is the last unit vector. The face's
    // own dimension (at most d) is the size of the system solved.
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
        for (std::size_t c = 0; c < size; ++c) m[c] = 0.0f;
        m[i] = 1.0f;
    }
    r.coordinates.assign(size, 0.0f);
    r.coordinates[size - 1] = 1.0f;
    f.SolveInPlace(matrix.data(), size, r.coordinates.data());
    Normalize(r);
}
