/*
 * Finds the rank and the normal of a set of difference vectors by Gram-Schmidt in double
 * precision. SnappedNormal has RankOf build an orthonormal basis of the rows, passes it to
 * OrthogonalUnit for the one direction left over, and then fixes the sign.
 */
#include "engine/tied_snap.h"

#include <cmath>

namespace {

// The rows of `basis` must have unit length, as the projections are not divided by it. The second
// pass removes what rounding left of them in the first; an empty basis leaves v unchanged.
void Orthogonalise(std::vector<double>& v, const std::vector<double>& basis, std::size_t d) {
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t b = 0; b < basis.size() / d; ++b) {
            const double* q = basis.data() + b * d;
            double dot = 0.0;
            for (std::size_t k = 0; k < d; ++k) dot += q[k] * v[k];
            for (std::size_t k = 0; k < d; ++k) v[k] -= dot * q[k];
        }
    }
}

double Norm(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x * x;
    return std::sqrt(s);
}

}  // namespace

int RankOf(const std::vector<double>& rows, int dimension, double tolerance, std::vector<double>& basis) {
    const auto d = static_cast<std::size_t>(dimension);
    const std::size_t count = rows.size() / d;
    basis.clear();
    std::vector<bool> taken(count, false);
    std::vector<double> v(d);
    std::vector<double> best(d);
    for (int rank = 0; rank < dimension; ++rank) {
        // Starting at the tolerance makes a row count only when its residual exceeds it. With
        // tolerance 0.01, rows (3,0) and (1,0.001) have rank 1: once the first is taken, the
        // second leaves 0.001.
        double bestNorm = tolerance;
        std::size_t bestRow = count;
        for (std::size_t r = 0; r < count; ++r) {
            if (taken[r]) continue;
            // Residuals are taken afresh from the original row in each round, so errors do not
            // build up from round to round.
            v.assign(rows.begin() + static_cast<std::ptrdiff_t>(r * d), rows.begin() + static_cast<std::ptrdiff_t>((r + 1) * d));
            Orthogonalise(v, basis, d);
            const double norm = Norm(v);
            if (norm > bestNorm) {
                bestNorm = norm;
                bestRow = r;
                best = v;
            }
        }
        if (bestRow == count) return rank;
        taken[bestRow] = true;
        for (double& x : best) x /= bestNorm;
        basis.insert(basis.end(), best.begin(), best.end());
    }
    return dimension;
}

bool OrthogonalUnit(const std::vector<double>& basis, int dimension, std::vector<double>& out) {
    const auto d = static_cast<std::size_t>(dimension);
    double bestNorm = 0.0;
    std::vector<double> v(d);
    // Some axis must stick out of a smaller span: with rank d - 1 the squared residuals of the
    // axes sum to 1, so the longest is at least 1/sqrt(d), far above the bound below. `out` may be
    // overwritten even when the result is false.
    for (std::size_t axis = 0; axis < d; ++axis) {
        std::fill(v.begin(), v.end(), 0.0);
        v[axis] = 1.0;
        Orthogonalise(v, basis, d);
        const double norm = Norm(v);
        if (norm > bestNorm) {
            bestNorm = norm;
            out = v;
        }
    }
    if (!(bestNorm > 1e-8)) return false;
    for (double& x : out) x /= bestNorm;
    return true;
}

bool SnappedNormal(const std::vector<double>& rows, int dimension, double tolerance,
                   const std::vector<double>& orientation, std::vector<double>& normal) {
    std::vector<double> basis;
    // Full rank is refused as well as too low a rank, since no normal direction is then left.
    if (RankOf(rows, dimension, tolerance, basis) != dimension - 1) return false;
    if (!OrthogonalUnit(basis, dimension, normal)) return false;
    double dot = 0.0;
    for (int k = 0; k < dimension; ++k) dot += normal[k] * orientation[k];
    if (dot < 0.0) {
        for (double& x : normal) x = -x;
    }
    return true;
}
