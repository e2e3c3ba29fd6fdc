#include "engine/numerics/singular_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

namespace {

// The upper triangle R of the QR factorisation of the n x d matrix `a`, as
// d x d (rows beyond min(n, d) are zero).
std::vector<double> Triangle(std::vector<double>& a, int n, int d) {
    const auto at = [d](int i, int k) { return static_cast<std::size_t>(i) * static_cast<std::size_t>(d) + k; };
    const int steps = std::min(n, d);
    for (int k = 0; k < steps; ++k) {
        // The reflection that maps column k below the diagonal onto its
        // first entry; scaled by the column's largest entry against
        // overflow and underflow.
        double largest = 0.0;
        for (int i = k; i < n; ++i) largest = std::max(largest, std::fabs(a[at(i, k)]));
        if (largest == 0.0) continue;
        double squares = 0.0;
        for (int i = k; i < n; ++i) {
            const double x = a[at(i, k)] / largest;
            squares += x * x;
        }
        const double norm = largest * std::sqrt(squares);
        const double head = a[at(k, k)];
        const double alpha = head > 0.0 ? -norm : norm;
        // v = column - alpha e_k; H = I - 2 v v' / (v'v), v'v = 2 norm (norm + |head|).
        a[at(k, k)] = head - alpha;
        const double vv = 2.0 * norm * (norm + std::fabs(head));
        for (int j = k + 1; j < d; ++j) {
            double dot = 0.0;
            for (int i = k; i < n; ++i) dot += a[at(i, k)] * a[at(i, j)];
            const double f = 2.0 * dot / vv;
            for (int i = k; i < n; ++i) a[at(i, j)] -= f * a[at(i, k)];
        }
        a[at(k, k)] = alpha;
    }
    std::vector<double> r(static_cast<std::size_t>(d) * static_cast<std::size_t>(d), 0.0);
    for (int i = 0; i < steps; ++i) {
        for (int k = i; k < d; ++k) r[at(i, k)] = a[at(i, k)];
    }
    return r;
}

}  // namespace

SingularSystem RightSingularSystem(std::vector<double> rows, int n, int d) {
    const auto du = static_cast<std::size_t>(d);
    std::vector<double> u = Triangle(rows, n, d);
    std::vector<double> v(du * du, 0.0);
    for (std::size_t k = 0; k < du; ++k) v[k * du + k] = 1.0;
    // One-sided Jacobi: rotate pairs of columns of u (and of v alike) until
    // every pair is orthogonal to the rounding of double precision.
    for (int sweep = 0; sweep < 60; ++sweep) {
        bool rotated = false;
        for (std::size_t p = 0; p + 1 < du; ++p) {
            for (std::size_t q = p + 1; q < du; ++q) {
                double a = 0.0;
                double b = 0.0;
                double g = 0.0;
                for (std::size_t i = 0; i < du; ++i) {
                    a += u[i * du + p] * u[i * du + p];
                    b += u[i * du + q] * u[i * du + q];
                    g += u[i * du + p] * u[i * du + q];
                }
                if (g == 0.0 || std::fabs(g) <= DBL_EPSILON * std::sqrt(a) * std::sqrt(b)) continue;
                rotated = true;
                const double zeta = (b - a) / (2.0 * g);
                const double t = (zeta >= 0.0 ? 1.0 : -1.0) / (std::fabs(zeta) + std::sqrt(1.0 + zeta * zeta));
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                const double s = c * t;
                for (std::vector<double>* m : {&u, &v}) {
                    for (std::size_t i = 0; i < du; ++i) {
                        const double x = (*m)[i * du + p];
                        const double y = (*m)[i * du + q];
                        (*m)[i * du + p] = c * x - s * y;
                        (*m)[i * du + q] = s * x + c * y;
                    }
                }
            }
        }
        if (!rotated) break;
    }
    std::vector<double> norms(du, 0.0);
    for (std::size_t k = 0; k < du; ++k) {
        double squares = 0.0;
        for (std::size_t i = 0; i < du; ++i) squares += u[i * du + k] * u[i * du + k];
        norms[k] = std::sqrt(squares);
    }
    std::vector<std::size_t> byValue(du);
    std::iota(byValue.begin(), byValue.end(), 0);
    std::stable_sort(byValue.begin(), byValue.end(), [&](std::size_t x, std::size_t y) { return norms[x] > norms[y]; });
    SingularSystem system;
    system.values.resize(du);
    system.vectors.resize(du * du);
    for (std::size_t k = 0; k < du; ++k) {
        system.values[k] = norms[byValue[k]];
        for (std::size_t i = 0; i < du; ++i) system.vectors[i * du + k] = v[i * du + byValue[k]];
    }
    return system;
}
