#include "engine/checks/data_checks.h"
#include "engine/checks/certificate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

double LargestMagnitude(const ProcessAg& engine) {
    double largest = 0.0;
    for (const Point& p : engine.points) {
        for (int k = 0; k < engine.dimension; ++k)
            largest = std::max(largest, std::fabs(static_cast<double>(p.coordinates[k])));
    }
    return largest;
}

// Rank by elimination with complete pivoting, in double, of the n x d
// matrix `value` (row after row), beside which `error` bounds the error of
// every entry: an entry counts as zero unless it exceeds `floor` and
// kMargin times its error bound. The bounds follow the elimination to first
// order.
int EliminationRank(std::vector<double>& value, std::vector<double>& error, int n, int d, double floor) {
    constexpr double kMargin = 8.0;
    const auto at = [d](int i, int k) { return static_cast<std::size_t>(i) * static_cast<std::size_t>(d) + k; };
    std::vector<int> rows(static_cast<std::size_t>(n));
    std::vector<int> columns(static_cast<std::size_t>(d));
    for (int i = 0; i < n; ++i) rows[i] = i;
    for (int k = 0; k < d; ++k) columns[k] = k;
    int rank = 0;
    for (; rank < std::min(n, d); ++rank) {
        int bestRow = -1;
        int bestColumn = -1;
        double best = 0.0;
        for (int i = rank; i < n; ++i) {
            for (int k = rank; k < d; ++k) {
                const std::size_t e = at(rows[i], columns[k]);
                const double a = std::fabs(value[e]);
                if (a > best && a > floor && a > kMargin * error[e]) {
                    best = a;
                    bestRow = i;
                    bestColumn = k;
                }
            }
        }
        if (bestRow < 0) break;
        std::swap(rows[rank], rows[bestRow]);
        std::swap(columns[rank], columns[bestColumn]);
        const int pr = rows[rank];
        const int pc = columns[rank];
        const double pivot = value[at(pr, pc)];
        const double pivotError = error[at(pr, pc)];
        for (int i = rank + 1; i < n; ++i) {
            const int r = rows[i];
            const double f = value[at(r, pc)] / pivot;
            const double g = std::fabs(f);
            // The multiplier's error is (error of the entry + |f| times the
            // pivot's) / |pivot|; it reaches column c times the pivot row's
            // entry there.
            const double fromMultiplier = (error[at(r, pc)] + g * pivotError) / std::fabs(pivot);
            for (int k = rank + 1; k < d; ++k) {
                const int c = columns[k];
                const double above = value[at(pr, c)];
                value[at(r, c)] -= f * above;
                error[at(r, c)] += g * error[at(pr, c)] + fromMultiplier * std::fabs(above);
            }
            value[at(r, pc)] = 0.0;
            error[at(r, pc)] = 0.0;
        }
    }
    return rank;
}

std::vector<double> ColumnMeans(const ProcessAg& engine) {
    std::vector<double> mean(static_cast<std::size_t>(engine.dimension), 0.0);
    for (const Point& p : engine.points) {
        for (int k = 0; k < engine.dimension; ++k) mean[k] += p.coordinates[k];
    }
    for (double& m : mean) m /= engine.pointCount;
    return mean;
}

// Affine rank of the points, judged against what single precision can tell
// apart: each column is centred and scaled by its own spread (its largest
// distance from its mean), so that one far point in one direction says
// nothing about the others, and every entry carries a bound of the error
// that the rounding of the coordinates to single precision put into it.
// Flat data stay flat however they are rotated, and full-dimensional data do
// not become flat because of their coordinates' magnitude elsewhere.
int AffineRank(const ProcessAg& engine) {
    const int n = engine.pointCount;
    const int d = engine.dimension;
    const std::vector<double> mean = ColumnMeans(engine);
    std::vector<double> spread(static_cast<std::size_t>(d), 0.0);
    std::vector<double> meanMagnitude(static_cast<std::size_t>(d), 0.0);
    for (const Point& p : engine.points) {
        for (int k = 0; k < d; ++k) {
            spread[k] = std::max(spread[k], std::fabs(p.coordinates[k] - mean[k]));
            meanMagnitude[k] += std::fabs(p.coordinates[k]) / n;
        }
    }
    // A coordinate x is known to half an ulp, at most |x| FLT_EPSILON / 2,
    // and the mean to the mean of those bounds.
    std::vector<double> value(static_cast<std::size_t>(n) * static_cast<std::size_t>(d), 0.0);
    std::vector<double> error(value.size(), 0.0);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < d; ++k) {
            if (spread[k] == 0.0) continue;
            const double x = engine.points[i].coordinates[k];
            const std::size_t e = static_cast<std::size_t>(i) * static_cast<std::size_t>(d) + k;
            value[e] = (x - mean[k]) / spread[k];
            error[e] = (std::fabs(x) + meanMagnitude[k]) * (FLT_EPSILON / 2) / spread[k];
        }
    }
    // The scaled entries are at most 1; the floor is the elimination's own rounding.
    return EliminationRank(value, error, n, d, 1e-9);
}

// Rank of the centred points in the units of the data, with every extent
// below kResolution times the largest coordinate counted as none: the walk's
// tolerances are relative to the largest coordinate, so a region thinner
// than that in some direction (a far outlier beside a small cloud) cannot be
// followed.
int ResolvableRank(const ProcessAg& engine) {
    constexpr double kResolution = 1e-8;
    const int n = engine.pointCount;
    const int d = engine.dimension;
    const std::vector<double> mean = ColumnMeans(engine);
    std::vector<double> value(static_cast<std::size_t>(n) * static_cast<std::size_t>(d), 0.0);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < d; ++k) {
            value[static_cast<std::size_t>(i) * static_cast<std::size_t>(d) + k] =
                engine.points[i].coordinates[k] - mean[k];
        }
    }
    std::vector<double> error(value.size(), 0.0);
    return EliminationRank(value, error, n, d, kResolution * LargestMagnitude(engine));
}

// The weights are equal up to the rounding that made them: within a few ulps
// of the largest, or, for "ECH", within one ulp per step of its recurrence,
// which carries its rounding from the last position down (whatever the
// drift, "ECH" weights of more than one draw start with 0 and fail the test).
bool EqualUpToRounding(const ProcessAg& engine) {
    const std::vector<float>& w = engine.weights;
    if (w.empty()) return true;
    const float largest = *std::max_element(w.begin(), w.end());
    double ulps = 4.0;
    if (engine.notion == "ECH") ulps += static_cast<double>(w.size());
    const double tolerance = std::min(0.5, ulps * FLT_EPSILON) * static_cast<double>(largest);
    return std::all_of(w.begin(), w.end(), [&](float x) { return static_cast<double>(largest) - x <= tolerance; });
}

}  // namespace

int ScreenInput(const ProcessAg& engine) {
    for (const Point& p : engine.points) {
        for (int k = 0; k < engine.dimension; ++k) {
            if (!std::isfinite(p.coordinates[k])) return QUORVEL_INVALID_ARGUMENT;
        }
    }
    if (engine.setupOutcome != QUORVEL_OK) return engine.setupOutcome;
    for (float w : engine.weights) {
        if (!std::isfinite(w)) return QUORVEL_INVALID_ARGUMENT;
    }
    if (EqualUpToRounding(engine)) return QUORVEL_SINGLE_POINT;
    if (AffineRank(engine) < engine.dimension) return QUORVEL_DEGENERATE_DATA;
    if (ResolvableRank(engine) < engine.dimension) return QUORVEL_NUMERICAL_BREAKDOWN;
    if (BeyondSubnormalPrecision(engine)) return QUORVEL_NUMERICAL_BREAKDOWN;
    return QUORVEL_OK;
}

double DataScale(const ProcessAg& engine) { return std::max(LargestMagnitude(engine), 1e-30); }
