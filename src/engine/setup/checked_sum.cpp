#include "engine/setup/checked_sum.h"

#include <cmath>
#include <cstddef>
#include "engine/numerics/fixed_dimension.h"
#include "engine/setup/process_ag.h"

namespace {

// The unit roundoff of double precision, and gamma(k) = k u / (1 - k u),
// the relative bound of a sum of k rounded operations.
constexpr double kUnit = 0x1p-53;
double Gamma(std::size_t k) {
    const double ku = static_cast<double>(k) * kUnit;
    return ku / (1.0 - ku);
}
// The absolute error an operation on subnormal numbers may add, with room.
constexpr double kTiny = 0x1p-1060;

// The sum, the sum of magnitudes (d coordinates, at most
// CheckedSum::kLargestDimension) and the weight sum over the weighted
// positions, with two accumulators each, so that consecutive terms do not wait for each other.
template <int D>
void SumsOf(const std::vector<int>& positions, const std::vector<float>& weights, const double* points,
            const std::vector<int>& order, int dimension, double* sum, double* magnitude, double& weightSum,
            double& weightMagnitude) {
    const int d = D > 0 ? D : dimension;
    const auto du = static_cast<std::size_t>(d);
    // D = 0: any dimension up to CheckedSum::kLargestDimension.
    constexpr int kRoom = D > 0 ? D : CheckedSum::kLargestDimension;
    // The magnitudes take both terms of a step at once, which keeps the
    // accumulators in registers.
    double s0[kRoom];
    double s1[kRoom];
    double a[kRoom];
    for (int k = 0; k < d; ++k) s0[k] = s1[k] = a[k] = 0.0;
    double w0 = 0.0;
    double w1 = 0.0;
    double m = 0.0;
    const std::size_t count = positions.size();
    std::size_t j = 0;
    for (; j + 1 < count; j += 2) {
        const int i0 = positions[j];
        const int i1 = positions[j + 1];
        const double v0 = weights[static_cast<std::size_t>(i0)];
        const double v1 = weights[static_cast<std::size_t>(i1)];
        const double* p0 = points + static_cast<std::size_t>(order[static_cast<std::size_t>(i0)]) * du;
        const double* p1 = points + static_cast<std::size_t>(order[static_cast<std::size_t>(i1)]) * du;
#pragma GCC unroll 8
        for (int k = 0; k < d; ++k) {
            const double t0 = v0 * p0[k];
            const double t1 = v1 * p1[k];
            s0[k] += t0;
            s1[k] += t1;
            a[k] += std::fabs(t0) + std::fabs(t1);
        }
        w0 += v0;
        w1 += v1;
        m += std::fabs(v0) + std::fabs(v1);
    }
    for (; j < count; ++j) {
        const int i0 = positions[j];
        const double v0 = weights[static_cast<std::size_t>(i0)];
        const double* p0 = points + static_cast<std::size_t>(order[static_cast<std::size_t>(i0)]) * du;
        for (int k = 0; k < d; ++k) {
            const double t0 = v0 * p0[k];
            s0[k] += t0;
            a[k] += std::fabs(t0);
        }
        w0 += v0;
        m += std::fabs(v0);
    }
    for (int k = 0; k < d; ++k) {
        sum[k] = s0[k] + s1[k];
        magnitude[k] = a[k];
    }
    weightSum = w0 + w1;
    weightMagnitude = m;
}

}  // namespace

bool CheckedSum::Pays(const ProcessAg& engine) { return engine.WeightedPositions().size() >= kFewestPayingTerms; }

bool CheckedSum::Start(const ProcessAg& engine, const std::vector<int>& order) {
    valid = false;
    const int d = engine.dimension;
    const auto du = static_cast<std::size_t>(d);
    if (d < 1 || d > kLargestDimension || engine.centredCoordinates.size() != engine.points.size() * du) return false;
    const std::vector<int>& positions = engine.WeightedPositions();
    double weightMagnitude = 0.0;
    const auto sums = [&](auto fixed) {
        SumsOf<decltype(fixed)::value>(positions, engine.weights, engine.centredCoordinates.data(), order, d, sum,
                                       magnitude, weightSum, weightMagnitude);
    };
    if (!WithFixedDimension(d, sums)) sums(std::integral_constant<int, 0>{});
    terms = positions.size();
    // Both the sum formed here and the sequential one lie within
    // gamma(m + 1) * sum |w p| of the exact sum; the computed magnitudes
    // are themselves within gamma(m + 1) of theirs.
    const double g = Gamma(terms + 2);
    for (std::size_t k = 0; k < du; ++k) {
        if (!std::isfinite(sum[k]) || !std::isfinite(magnitude[k])) return false;
        magnitude[k] = magnitude[k] * (1.0 + 2.0 * g) + kTiny * static_cast<double>(terms);
        error[k] = g * magnitude[k] + kTiny * static_cast<double>(terms);
    }
    if (!std::isfinite(weightSum) || !std::isfinite(weightMagnitude)) return false;
    weightError = 2.0 * g * weightMagnitude * (1.0 + 2.0 * g) + kTiny * static_cast<double>(terms);
    valid = true;
    return true;
}

void CheckedSum::Exchange(const ProcessAg& engine, int a, int b, int pointA, int pointB) {
    if (!valid) return;
    const auto du = static_cast<std::size_t>(engine.dimension);
    const double wa = engine.weights[static_cast<std::size_t>(a)];
    const double wb = engine.weights[static_cast<std::size_t>(b)];
    // Position a now holds point B and position b point A: the sum changes
    // by (wa - wb) (pB - pA).
    const double dw = wa - wb;
    const double weights = std::fabs(wa) + std::fabs(wb);
    const double* pa = engine.centredCoordinates.data() + static_cast<std::size_t>(pointA) * du;
    const double* pb = engine.centredCoordinates.data() + static_cast<std::size_t>(pointB) * du;
    for (std::size_t k = 0; k < du; ++k) {
        const double spread = weights * (std::fabs(pa[k]) + std::fabs(pb[k]));
        sum[k] += dw * (pb[k] - pa[k]);
        // Three roundings in the change, one in the addition.
        error[k] += (4.0 * kUnit * spread + kUnit * std::fabs(sum[k])) * (1.0 + 8.0 * kUnit) + 4.0 * kTiny;
        magnitude[k] = (magnitude[k] + spread) * (1.0 + 4.0 * kUnit) + kTiny;
        if (!std::isfinite(sum[k]) || !std::isfinite(error[k]) || !std::isfinite(magnitude[k])) valid = false;
    }
}

bool CheckedSum::MappedEnds(const ProcessAg& engine) {
    if (!valid) return false;
    const auto du = static_cast<std::size_t>(engine.dimension);
    if (engine.preciseMean.size() != du || !(engine.preciseScale > 0.0)) return false;
    // The sequential weight sum lies within weightError of weightSum; the
    // bounds are doubled, so that their own rounding stays inside.
    const double lightest = weightSum - 2.0 * weightError;
    const double heaviest = weightSum + 2.0 * weightError;
    if (!(lightest > 0.0)) return false;
    const double toLow = 1.0 / heaviest;
    const double toHigh = 1.0 / lightest;
    const double g = Gamma(terms + 2);
    for (std::size_t k = 0; k < du; ++k) {
        const double apart = 2.0 * (error[k] + g * magnitude[k]);
        const double xLow = sum[k] - apart;
        const double xHigh = sum[k] + apart;
        // x * toMean is monotone in each factor: its ends are at corners.
        const double c[4] = {xLow * toLow, xLow * toHigh, xHigh * toLow, xHigh * toHigh};
        double least = c[0];
        double largest = c[0];
        for (double v : c) {
            least = std::fmin(least, v);
            largest = std::fmax(largest, v);
        }
        low[k] = engine.preciseMean[k] + engine.preciseScale * least;
        high[k] = engine.preciseMean[k] + engine.preciseScale * largest;
    }
    return true;
}

bool CheckedSum::Round(const ProcessAg& engine, float* out) {
    if (!MappedEnds(engine)) return false;
    const auto du = static_cast<std::size_t>(engine.dimension);
    for (std::size_t k = 0; k < du; ++k) {
        const float lower = static_cast<float>(low[k]);
        const float upper = static_cast<float>(high[k]);
        // A zero's sign is not monotone in the sum: left to the sequential sum.
        if (!(lower == upper) || lower == 0.0f || !std::isfinite(lower)) return false;
        out[k] = lower;
    }
    return true;
}

bool CheckedSum::RoundWithConstant(const ProcessAg& engine, const float* normal, float* out, float* constant) {
    if (!Round(engine, out)) return false;
    const auto du = static_cast<std::size_t>(engine.dimension);
    // Each product is monotone in the coordinate, rising or falling with the
    // normal's sign, and so is the sum in each product.
    double least = 0.0;
    double largest = 0.0;
    for (std::size_t k = 0; k < du; ++k) {
        const double u = normal[k];
        if (!std::isfinite(u)) return false;
        least += u * (u >= 0.0 ? low[k] : high[k]);
        largest += u * (u >= 0.0 ? high[k] : low[k]);
    }
    const float lower = static_cast<float>(-largest);
    const float upper = static_cast<float>(-least);
    if (!(lower == upper) || lower == 0.0f || !std::isfinite(lower)) return false;
    *constant = lower;
    return true;
}
