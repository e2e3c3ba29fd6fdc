/*
 * Finds a unit vector orthogonal to a set of rows. The rows first become an orthonormal basis in
 * the scratch buffers; each coordinate axis then loses its part inside that basis, and the axis
 * with the most left over is normalised into the output.
 */
#include "engine/precise_rotation.h"

#include <cmath>

namespace {

// Two passes of modified Gram-Schmidt against the orthonormal basis keep
// the result orthogonal to it.
void Orthogonalise(double* v, const double* basis, int basisCount, int d) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int b = 0; b < basisCount; ++b) {
            const double* q = basis + static_cast<std::size_t>(b) * d;
            double dot = 0.0;
            for (int k = 0; k < d; ++k) dot += q[k] * v[k];
            for (int k = 0; k < d; ++k) v[k] -= dot * q[k];
        }
    }
}

double SquaredNorm(const double* v, int d) {
    double sum = 0.0;
    for (int k = 0; k < d; ++k) sum += v[k] * v[k];
    return sum;
}

}  // namespace

bool DirectionOutside(const double* rows, int rowCount, int dimension, double* out, OutsideScratch& scratch) {
    const int d = dimension;
    const auto size = static_cast<std::size_t>(d);
    scratch.basis.resize(static_cast<std::size_t>(rowCount) * size);
    scratch.candidate.resize(size);
    scratch.best.resize(size);
    double* basis = scratch.basis.data();
    double* v = scratch.candidate.data();
    int basisCount = 0;
    for (int r = 0; r < rowCount; ++r) {
        const double* row = rows + static_cast<std::size_t>(r) * size;
        double* next = basis + static_cast<std::size_t>(basisCount) * size;
        for (int k = 0; k < d; ++k) next[k] = row[k];
        const double original = SquaredNorm(next, d);
        Orthogonalise(next, basis, basisCount, d);
        double norm = SquaredNorm(next, d);
        // These are squared lengths, so a row is dropped when at most 1e-12 of its length remains.
        // Zero and NaN rows fail too, and the next row overwrites the slot.
        if (!(norm > 1e-24 * original)) continue;
        norm = std::sqrt(norm);
        for (int k = 0; k < d; ++k) next[k] /= norm;
        ++basisCount;
    }
    double bestNorm = 0.0;
    bool haveBest = false;
    for (int j = d - 1; j >= 0; --j) {
        for (int k = 0; k < d; ++k) v[k] = 0.0;
        v[j] = 1.0;
        Orthogonalise(v, basis, basisCount, d);
        const double norm = SquaredNorm(v, d);
        // The margin makes near ties keep the higher axis, tried first. For the single row (3, 4),
        // axis 1 leaves 0.36 and axis 0 leaves 0.64, giving (0.8, -0.6).
        if (norm > bestNorm * 1.000001) {
            bestNorm = norm;
            for (int k = 0; k < d; ++k) scratch.best[k] = v[k];
            haveBest = true;
        }
    }
    // The squared leftovers sum to about d - basisCount, so a free dimension leaves roughly 1/d or
    // more, far above this limit.
    if (!haveBest || !(bestNorm > 1e-20)) return false;
    const double length = std::sqrt(bestNorm);
    for (int k = 0; k < d; ++k) out[k] = scratch.best[k] / length;
    return true;
}
