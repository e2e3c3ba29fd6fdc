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
    Normalize(r);
    return r;
}
