#include "engine/precise_rotation.h"

#include <cmath>

std::vector<double> DirectionOutside(const std::vector<std::vector<double>>& rows, int dimension) {
    const int d = dimension;
    std::vector<std::vector<double>> basis;
    for (const std::vector<double>& row : rows) {
        std::vector<double> v = row;
        double original = 0.0;
        for (double x : v) original += x * x;
        // Two passes of modified Gram-Schmidt keep the basis orthogonal.
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::vector<double>& q : basis) {
                double dot = 0.0;
                for (int k = 0; k < d; ++k) dot += q[k] * v[k];
                for (int k = 0; k < d; ++k) v[k] -= dot * q[k];
            }
        }
        double norm = 0.0;
        for (double x : v) norm += x * x;
        if (!(norm > 1e-24 * original)) continue;
        norm = std::sqrt(norm);
        for (double& x : v) x /= norm;
        basis.push_back(std::move(v));
    }
    std::vector<double> best;
    double bestNorm = 0.0;
    for (int j = d - 1; j >= 0; --j) {
        std::vector<double> v(static_cast<std::size_t>(d), 0.0);
        v[j] = 1.0;
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::vector<double>& q : basis) {
                const double dot = [&] {
                    double s = 0.0;
                    for (int k = 0; k < d; ++k) s += q[k] * v[k];
                    return s;
                }();
                for (int k = 0; k < d; ++k) v[k] -= dot * q[k];
            }
        }
        double norm = 0.0;
        for (double x : v) norm += x * x;
        if (norm > bestNorm * 1.000001) {
            bestNorm = norm;
            best = std::move(v);
        }
    }
    if (!(bestNorm > 1e-20)) return {};
    const double length = std::sqrt(bestNorm);
    for (double& x : best) x /= length;
    return best;
}
