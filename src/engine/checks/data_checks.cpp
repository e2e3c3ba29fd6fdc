#include "engine/checks/data_checks.h"
#include "engine/checks/certificate.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>
#include "engine/numerics/singular_values.h"

namespace {

double LargestMagnitude(const ProcessAg& engine) {
    double largest = 0.0;
    for (const Point& p : engine.points) {
        for (int k = 0; k < engine.dimension; ++k)
            largest = std::max(largest, std::fabs(static_cast<double>(p.coordinates[k])));
    }
    return largest;
}

std::vector<double> ColumnMeans(const ProcessAg& engine) {
    std::vector<double> mean(static_cast<std::size_t>(engine.dimension), 0.0);
    for (const Point& p : engine.points) {
        for (int k = 0; k < engine.dimension; ++k) mean[k] += p.coordinates[k];
    }
    for (double& m : mean) m /= engine.pointCount;
    return mean;
}

// Whether the points lie in a hyperplane up to the rounding of their
// coordinates to single precision. A coordinate x is known to half an ulp,
// |x| FLT_EPSILON / 2 (subnormals to half the smallest float), so along a
// unit normal u a point is known to e(u) = FLT_EPSILON / 2 sum |u_k x_k|:
// each point to its own rounding, each direction to the coordinates it
// weighs. The candidate normal is the smallest right singular vector of the
// rows (x - c) / r, r the rounding radius of each point (its norm times
// FLT_EPSILON / 2) and c their centre weighed by 1 / r^2: the direction in
// which the points spread least in units of their rounding. The points are
// flat when a hyperplane of that normal passes within kMargin e(u) of every
// one: a far point is known only to its own rounding and cannot make the
// others flat, and flat data are found flat however they are rotated.
bool FlatUpToRounding(const ProcessAg& engine) {
    constexpr double kMargin = 8.0;
    // The rounding of the singular vector itself, relative to a point's
    // distance from the centre: data flat to this part of their extent are
    // flat whatever their coordinates (far thinner than any walk resolves).
    constexpr double kVectorRounding = 1e-12;
    const int n = engine.pointCount;
    const int d = engine.dimension;
    const auto du = static_cast<std::size_t>(d);
    const double smallest = static_cast<double>(FLT_TRUE_MIN) / 2;
    std::vector<double> radius(static_cast<std::size_t>(n));
    std::vector<double> centre(du, 0.0);
    double weightSum = 0.0;
    for (int i = 0; i < n; ++i) {
        const std::vector<float>& x = engine.points[i].coordinates;
        double squares = 0.0;
        for (int k = 0; k < d; ++k) squares += static_cast<double>(x[k]) * x[k];
        radius[i] = std::sqrt(squares) * (FLT_EPSILON / 2) + std::sqrt(static_cast<double>(d)) * smallest;
        const double w = 1.0 / (radius[i] * radius[i]);
        weightSum += w;
        for (int k = 0; k < d; ++k) centre[k] += w * x[k];
    }
    for (double& c : centre) c /= weightSum;
    std::vector<double> rows(static_cast<std::size_t>(n) * du);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < d; ++k) rows[i * du + k] = (engine.points[i].coordinates[k] - centre[k]) / radius[i];
    }
    const SingularSystem system = RightSingularSystem(rows, n, d);
    std::vector<double> u(du);
    for (std::size_t k = 0; k < du; ++k) u[k] = system.vectors[k * du + (du - 1)];
    // Each point's projection on u and its rounding there; the hyperplane's
    // level is their mean weighed by 1 / e(u)^2.
    std::vector<double> along(static_cast<std::size_t>(n));
    std::vector<double> known(static_cast<std::size_t>(n));
    double level = 0.0;
    weightSum = 0.0;
    for (int i = 0; i < n; ++i) {
        const std::vector<float>& x = engine.points[i].coordinates;
        double projection = 0.0;
        double rounding = 0.0;
        for (std::size_t k = 0; k < du; ++k) {
            projection += u[k] * x[k];
            rounding += std::fabs(u[k]) * (std::fabs(static_cast<double>(x[k])) * (FLT_EPSILON / 2) + smallest);
        }
        along[i] = projection;
        known[i] = rounding;
        const double w = 1.0 / (rounding * rounding);
        level += w * projection;
        weightSum += w;
    }
    level /= weightSum;
    for (int i = 0; i < n; ++i) {
        double squares = 0.0;
        for (std::size_t k = 0; k < du; ++k) {
            const double c = engine.points[i].coordinates[k] - centre[k];
            squares += c * c;
        }
        const double allowed = kMargin * known[i] + kVectorRounding * std::sqrt(squares);
        if (!(std::fabs(along[i] - level) <= allowed)) return false;
    }
    return true;
}

// Whether the points, centred, are thinner in some direction than
// kResolution times their largest coordinate: the region's vertices and
// constants are single-precision numbers of about that magnitude, whose
// rounding would then be larger than the region in that direction. The
// width is taken along the right singular vector of the smallest singular
// value.
bool ThinnerThanResolvable(const ProcessAg& engine) {
    constexpr double kResolution = 1e-8;
    const int n = engine.pointCount;
    const int d = engine.dimension;
    const auto du = static_cast<std::size_t>(d);
    const std::vector<double> mean = ColumnMeans(engine);
    std::vector<double> rows(static_cast<std::size_t>(n) * du);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < d; ++k) rows[i * du + k] = engine.points[i].coordinates[k] - mean[k];
    }
    const SingularSystem system = RightSingularSystem(rows, n, d);
    double low = 0.0;
    double high = 0.0;
    for (int i = 0; i < n; ++i) {
        double projection = 0.0;
        for (int k = 0; k < d; ++k) projection += system.vectors[k * du + (du - 1)] * rows[i * du + k];
        low = std::min(low, projection);
        high = std::max(high, projection);
    }
    return !(high - low > kResolution * LargestMagnitude(engine));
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

const char* const kTooThinMessage =
    "The points are thinner in some direction than 1e-8 of their largest coordinate, finer than the "
    "single-precision results can hold, so no result was written rather than one that may be wrong. Data far "
    "from the origin may be centred first; a point far from a small cloud keeps the region's coordinates large "
    "beside its width.";

bool TooThinToResolve(const ProcessAg& engine) { return !FlatUpToRounding(engine) && ThinnerThanResolvable(engine); }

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
    if (FlatUpToRounding(engine)) return QUORVEL_DEGENERATE_DATA;
    if (ThinnerThanResolvable(engine)) return QUORVEL_NUMERICAL_BREAKDOWN;
    if (BeyondSubnormalPrecision(engine)) return QUORVEL_NUMERICAL_BREAKDOWN;
    return QUORVEL_OK;
}

double DataScale(const ProcessAg& engine) { return std::max(LargestMagnitude(engine), 1e-30); }
