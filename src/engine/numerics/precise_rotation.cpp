/*
 * Turns the given rows into an orthonormal basis in the caller's scratch buffers, then strips that
 * basis from each coordinate axis and normalises the longest remainder into the output.
 * DirectionOutside picks the instantiation: a compile-time dimension where WithFixedDimension
 * offers one, otherwise D = 0 with run-time loops. Both take the same steps in the same order.
 */
#include "engine/numerics/precise_rotation.h"

#include <cmath>
#include <type_traits>
#include "engine/numerics/fixed_dimension.h"

namespace {

// D > 0: the dimension known at compile time, so that the loops unroll (in
// the same order); D = 0: the dimension d given at run time.
template <int D>
struct Dims {
    static int Of(int d) { return D > 0 ? D : d; }
};

// Two passes of modified Gram-Schmidt against the orthonormal basis keep
// the result orthogonal to it.
template <int D>
void Orthogonalise(double* v, const double* basis, int basisCount, int dimension) {
    const int d = Dims<D>::Of(dimension);
    for (int pass = 0; pass < 2; ++pass) {
        for (int b = 0; b < basisCount; ++b) {
            const double* q = basis + static_cast<std::size_t>(b) * d;
            double dot = 0.0;
#pragma GCC unroll 8
            for (int k = 0; k < d; ++k) dot += q[k] * v[k];
#pragma GCC unroll 8
            for (int k = 0; k < d; ++k) v[k] -= dot * q[k];
        }
    }
}

template <int D>
double SquaredNorm(const double* v, int dimension) {
    const int d = Dims<D>::Of(dimension);
    double sum = 0.0;
#pragma GCC unroll 8
    for (int k = 0; k < d; ++k) sum += v[k] * v[k];
    return sum;
}

template <int D>
bool DirectionOutsideIn(const double* rows, int rowCount, int dimension, double* out, OutsideScratch& scratch) {
    const int d = Dims<D>::Of(dimension);
    const auto size = static_cast<std::size_t>(d);
    scratch.basis.resize(static_cast<std::size_t>(rowCount) * size);
    scratch.candidate.resize(size);
    scratch.best.resize(size);
    double* basis = scratch.basis.data();
    double* v = scratch.candidate.data();
    int basisCount = 0;
    for (int r = 0; r < rowCount; ++r) {
        const double* row = rows + static_cast<std::size_t>(r) * size;
        // The next free slot doubles as workspace: a row that is skipped below leaves basisCount
        // alone, so the following row overwrites it.
        double* next = basis + static_cast<std::size_t>(basisCount) * size;
        for (int k = 0; k < d; ++k) next[k] = row[k];
        const double original = SquaredNorm<D>(next, d);
        Orthogonalise<D>(next, basis, basisCount, d);
        double norm = SquaredNorm<D>(next, d);
        // Squared lengths: a remainder of at most 1e-12 of the row's length counts as dependent.
        // The negated test also skips zero rows (0 > 0 fails) and NaN.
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
        Orthogonalise<D>(v, basis, basisCount, d);
        const double norm = SquaredNorm<D>(v, d);
        // The margin keeps near ties with the axis tried first, the highest: with no rows and d =
        // 3 all norms are 1, and (0, 0, 1) wins.
        if (norm > bestNorm * 1.000001) {
            bestNorm = norm;
            for (int k = 0; k < d; ++k) scratch.best[k] = v[k];
            haveBest = true;
        }
    }
    // With b basis rows the squared remainders sum to d - b, so the best is at least 1/3 for d =
    // 3, b = 2; only rounding residue falls this low.
    if (!haveBest || !(bestNorm > 1e-20)) return false;
    const double length = std::sqrt(bestNorm);
    for (int k = 0; k < d; ++k) out[k] = scratch.best[k] / length;
    return true;
}

}  // namespace

bool DirectionOutside(const double* rows, int rowCount, int dimension, double* out, OutsideScratch& scratch) {
    bool found = false;
    const auto solve = [&](auto fixed) {
        found = DirectionOutsideIn<decltype(fixed)::value>(rows, rowCount, dimension, out, scratch);
    };
    if (!WithFixedDimension(dimension, solve)) solve(std::integral_constant<int, 0>{});
    return found;
}
