/*
 * Decides whether the data can be walked and measures their scale. ScreenInput goes from the cheap
 * tests to the costly one: finite values, then differing weights, then the rank that AffineRank
 * finds by elimination on a centred copy of the points. LargestMagnitude serves both the rank's
 * tolerance and DataScale.
 */
#include "engine/data_checks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double LargestMagnitude(const ProcessAg& engine) {
    double largest = 0.0;
    for (const Point& p : engine.points) {
        for (int k = 0; k < engine.dimension; ++k) largest = std::max(largest, std::fabs(static_cast<double>(p.coordinates[k])));
    }
    return largest;
}

// Rank of the centred points, by elimination with complete pivoting in double;
// entries below the tolerance count as zero.
int AffineRank(const ProcessAg& engine) {
    const int n = engine.pointCount;
    const int d = engine.dimension;
    std::vector<double> mean(static_cast<std::size_t>(d), 0.0);
    for (const Point& p : engine.points) {
        for (int k = 0; k < d; ++k) mean[k] += p.coordinates[k];
    }
    // Centred rows sum to zero, so n points reach rank n - 1 at most and full rank needs at least
    // d + 1 points.
    for (double& m : mean) m /= n;
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(d)));
    double spread = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < d; ++k) {
            rows[i][k] = engine.points[i].coordinates[k] - mean[k];
            spread = std::max(spread, std::fabs(rows[i][k]));
        }
    }
    // Single-precision data hold about seven digits of their magnitude.
    const double tolerance = std::max(1e-6 * spread, 4e-7 * LargestMagnitude(engine));
    std::vector<int> columns(static_cast<std::size_t>(d));
    for (int k = 0; k < d; ++k) columns[k] = k;
    int rank = 0;
    for (; rank < std::min(n, d); ++rank) {
        int bestRow = -1;
        int bestColumn = -1;
        // Starting from the tolerance instead of zero makes a pivot exceed it: coordinates near
        // 1000 with a spread of 1 give max(1e-6, 4e-4) = 4e-4, and if no remaining entry is larger
        // the rank is final.
        double best = tolerance;
        for (int i = rank; i < n; ++i) {
            for (int k = rank; k < d; ++k) {
                const double a = std::fabs(rows[i][columns[k]]);
                if (a > best) {
                    best = a;
                    bestRow = i;
                    bestColumn = k;
                }
            }
        }
        if (bestRow < 0) break;
        std::swap(rows[rank], rows[bestRow]);
        std::swap(columns[rank], columns[bestColumn]);
        const int pc = columns[rank];
        for (int i = rank + 1; i < n; ++i) {
            // The pivot is the largest entry left and above the tolerance, so the division is by a
            // nonzero value and |f| is at most 1.
            const double f = rows[i][pc] / rows[rank][pc];
            if (f == 0.0) continue;
            for (int k = rank; k < d; ++k) rows[i][columns[k]] -= f * rows[rank][columns[k]];
        }
    }
    return rank;
}

}  // namespace

int ScreenInput(const ProcessAg& engine) {
    // Finiteness comes first: a NaN loses the comparisons in AffineRank, so its column would yield
    // no pivot and pass for a missing dimension.
    for (const Point& p : engine.points) {
        for (int k = 0; k < engine.dimension; ++k) {
            if (!std::isfinite(p.coordinates[k])) return QUORVEL_INVALID_ARGUMENT;
        }
    }
    for (float w : engine.weights) {
        if (!std::isfinite(w)) return QUORVEL_INVALID_ARGUMENT;
    }
    const std::vector<float>& w = engine.weights;
    if (std::all_of(w.begin(), w.end(), [&](float x) { return x == w.front(); })) return QUORVEL_SINGLE_POINT;
    if (AffineRank(engine) < engine.dimension) return QUORVEL_DEGENERATE_DATA;
    return QUORVEL_OK;
}

// The floor keeps the scale above zero when every coordinate is zero.
double DataScale(const ProcessAg& engine) { return std::max(LargestMagnitude(engine), 1e-30); }
