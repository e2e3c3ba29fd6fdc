#include "depth/level_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel::depth {

namespace {

constexpr double kUnit = std::numeric_limits<double>::epsilon() / 2;
// Below e^kLogTiny (< 2^-807) a bottom sum is bounded by kTiny alone, far
// from the numbers below the normal ones, where relative bounds end.
constexpr double kLogTiny = -560.0;

double Gamma(double k) { return k * kUnit / (1.0 - k * kUnit); }

void Widen(double value, double relative, double& low, double& high) {
    low = std::max(0.0, value * (1.0 - relative));
    high = std::min(1.0, value * (1.0 + relative));
}

void Tiny(double& low, double& high) {
    low = 0.0;
    high = kSmallestWeight / 2;
}

void HullSums(int n, std::vector<double>& low, std::vector<double>& high) {
    low.assign(static_cast<std::size_t>(n) + 1, 0.0);
    high.assign(static_cast<std::size_t>(n) + 1, 0.0);
    low[static_cast<std::size_t>(n)] = high[static_cast<std::size_t>(n)] = 1.0;
}

void UniformSums(int n, std::vector<double>& low, std::vector<double>& high) {
    for (int j = 1; j < n; ++j) Widen(static_cast<double>(j) / n, 2.0 * kUnit, low[j], high[j]);
}

// (j/n)^e = exp(e log(j/n)): the exponent y is off by at most
// 6u (|y| + e), and exp adds 2 ulp.
void EchStarSums(double alpha, int n, std::vector<double>& low, std::vector<double>& high) {
    const double e = 1.0 / alpha;
    for (int j = 1; j < n; ++j) {
        const double y = e * std::log(static_cast<double>(j) / n);
        if (y < kLogTiny) {
            Tiny(low[j], high[j]);
        } else {
            Widen(std::exp(y), 16.0 * kUnit * (std::fabs(y) + e + 1.0), low[j], high[j]);
        }
    }
}

// alpha^(n-j) (1 - alpha^j) / (1 - alpha^n) = exp((n-j) L) expm1(j L) /
// expm1(n L), L = log(alpha): each exponent within 6u of itself, -expm1(y)
// for y < 0 as accurate relatively as y is plus 2 ulp.
void GeometricalSums(double alpha, int n, std::vector<double>& low, std::vector<double>& high) {
    const double logAlpha = alpha >= 0.5 ? std::log1p(alpha - 1.0) : std::log(alpha);
    const double whole = -std::expm1(n * logAlpha);
    for (int j = 1; j < n; ++j) {
        const double y = (n - j) * logAlpha;
        // Then 1 - alpha^n is near 1.
        if (y < kLogTiny) {
            Tiny(low[j], high[j]);
            continue;
        }
        const double value = std::exp(y) * -std::expm1(j * logAlpha) / whole;
        Widen(value, 16.0 * kUnit * (std::fabs(y) + 4.0), low[j], high[j]);
    }
}

// C(j, m) / C(n, m) from B_n = 1 down: B_j = B_(j+1) (j + 1 - m) / (j + 1),
// two roundings a step.
void EchSums(int m, int n, std::vector<double>& low, std::vector<double>& high) {
    double b = 1.0;
    for (int j = n - 1; j >= 1; --j) {
        if (j < m) {
            low[j] = high[j] = 0.0;
            continue;
        }
        if (b < kSmallestWeight) {
            // Falling with j: the last bound holds below.
            low[j] = 0.0;
            high[j] = high[j + 1];
            continue;
        }
        b *= static_cast<double>(j + 1 - m) / (j + 1);
        Widen(b, Gamma(2.0 * (n - j) + 2.0), low[j], high[j]);
    }
}

// The sums of the j smallest weights, sorted ascending, each with a bound
// from below, and the whole sum from above: compensated sums (TwoSum), within
// u S + gamma_j^2 S of the exact ones.
void SmallestSums(std::vector<double> weights, std::vector<double>& low, double& total) {
    std::sort(weights.begin(), weights.end());
    const std::size_t n = weights.size();
    low.assign(n + 1, 0.0);
    double s = 0.0;
    double c = 0.0;
    for (std::size_t j = 1; j <= n; ++j) {
        const double v = weights[j - 1];
        const double t = s + v;
        const double z = t - s;
        c += (s - (t - z)) + (v - z);
        s = t;
        const double g = Gamma(static_cast<double>(j));
        const double sum = s + c;
        low[j] = sum * (1.0 - 3.0 * kUnit - g * g);
        if (j == n) total = sum * (1.0 + 3.0 * kUnit + g * g);
    }
}

}  // namespace

void BottomSumBounds(Notion notion, double level, int n, std::vector<double>& low, std::vector<double>& high) {
    HullSums(n, low, high);
    if (notion == Notion::kEch) return EchSums(static_cast<int>(level), n, low, high);
    if (level <= 0.0) return;
    if (level >= 1.0) return UniformSums(n, low, high);
    if (notion == Notion::kEchStar) return EchStarSums(level, n, low, high);
    GeometricalSums(level, n, low, high);
}

double SupportUpperBound(const SortedProjections& projections, const std::vector<double>& bottomLow) {
    const auto& p = projections.values;
    const std::size_t n = p.size();
    // sum_j B_j (p_(j+1) - p_(j)) from below: each difference rounds by u,
    // each product and sum by at most gamma_n in all.
    double sum = 0.0;
    for (std::size_t j = 1; j < n; ++j) sum += bottomLow[j] * (p[j].first - p[j - 1].first);
    const double below = sum * (1.0 - Gamma(static_cast<double>(n) + 6.0));
    const double top = p[n - 1].first;
    const double h = top - below + projections.error;
    return h + 4.0 * kUnit * (std::fabs(top) + below + projections.error);
}

bool OutsideAtLevel(Notion notion, double level, const SortedProjections& projections) {
    std::vector<double> low;
    std::vector<double> high;
    BottomSumBounds(notion, level, static_cast<int>(projections.values.size()), low, high);
    return SupportUpperBound(projections, low) < 0.0;
}

namespace {

// Whether the sums of the smallest weights, with their bounds, are at least
// the level's.
bool HoldsAt(Notion notion, double level, const std::vector<double>& smallest, double total,
             std::vector<double>& low, std::vector<double>& high) {
    const int n = static_cast<int>(smallest.size()) - 1;
    BottomSumBounds(notion, level, n, low, high);
    for (int j = 1; j < n; ++j) {
        if (!(smallest[j] >= total * high[j] * (1.0 + 2.0 * kUnit))) return false;
    }
    return true;
}

}  // namespace

bool RegionHolds(Notion notion, double level, const std::vector<double>& weights) {
    std::vector<double> smallest;
    double total = 0.0;
    SmallestSums(weights, smallest, total);
    std::vector<double> low;
    std::vector<double> high;
    return HoldsAt(notion, level, smallest, total, low, high);
}

double LevelHolding(Notion notion, double alpha, const std::vector<double>& weights) {
    if (alpha <= 0.0) return 0.0;  // the hull holds every region
    // Equal weights give the mean, the region of alpha 1.
    if (std::all_of(weights.begin(), weights.end(), [&](double w) { return w == weights[0]; })) return 1.0;
    std::vector<double> smallest;
    double total = 0.0;
    SmallestSums(weights, smallest, total);
    std::vector<double> low;
    std::vector<double> high;
    for (double below = 1e-14; below < 1e-9; below *= 8.0) {
        const double level = alpha * (1.0 - below);
        if (HoldsAt(notion, level, smallest, total, low, high)) return level;
    }
    return -1.0;
}

}  // namespace quorvel::depth
