#include "quorvel/process_ag.h"

std::vector<std::vector<float>> ProcessAg::GetDefVectors_kFace(const kFace& f) const {
    const int d = dimension;
    std::vector<std::vector<float>> rows(static_cast<std::size_t>(d));
    int row = 0;
    for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
        const int s = f.groupStarts[g];
        const int m = f.groupSizes[g];
        for (int j = 0; j + 1 < m && row < d; ++j) {
            const std::vector<float>& lower = points[f.order[s + j]].coordinates;
            const std::vector<float>& upper = points[f.order[s + j + 1]].coordinates;
            std::vector<float>& r = rows[row];
            r.resize(static_cast<std::size_t>(d));
            for (int k = 0; k < d; ++k) r[k] = upper[k] - lower[k];
            ++row;
        }
    }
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
