#include <cfloat>
#include <cmath>
#include "engine/setup/process_ag.h"
#include "engine/setup/weights.h"

namespace {

// Truncation toward zero to int, saturated where the value lies outside the
// int range (huge or tiny alpha), and 0 for NaN: the conversion is then
// defined; inside the range it is the ordinary truncation.
int TruncatedInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

void ZonoidWeights(std::vector<float>& w, int n, float a) {
    const float x = static_cast<float>(n) * a;
    const double f = std::floor(static_cast<double>(x));
    const int k = TruncatedInt(static_cast<double>(n) - f - 1.0);
    for (int i = 0; i < n; ++i) {
        if (i < k) {
            w[i] = 0.0f;
        } else if (i == k) {
            w[i] = static_cast<float>((static_cast<double>(x) - f) / static_cast<double>(x));
        } else {
            w[i] = 1.0f / x;
        }
    }
}

// m = floor(1 / a). An alpha written as 1/m reaches the engine rounded to
// single precision, so its reciprocal lies a few ulps off m, often below it
// (1/7, 1/13, 1/14, ...), and truncation would give m - 1: a reciprocal
// within kReciprocalUlps single-precision ulps of an integer is that integer.
int EchDrawCount(float a) {
    constexpr double kReciprocalUlps = 4.0;
    const double reciprocal = 1.0 / static_cast<double>(a);
    const double nearest = std::nearbyint(reciprocal);
    if (std::isfinite(reciprocal) && nearest >= 1.0 &&
        std::fabs(reciprocal - nearest) <= kReciprocalUlps * FLT_EPSILON * nearest) {
        return TruncatedInt(nearest);
    }
    return TruncatedInt(static_cast<double>(1.0f / a));
}

// w_i is the probability that position i holds the largest of m points drawn
// without replacement, by the recurrence from the last position down.
void EchWeights(std::vector<float>& w, int n, float a) {
    const int m = EchDrawCount(a);
    // The differences with m are formed in 64 bits: m may be the largest int.
    const long long mm = m;
    for (int i = n - 1; i >= 0; --i) {
        if (i < mm - 1) {
            w[i] = 0.0f;
        } else if (i == n - 1) {
            w[i] = static_cast<float>(m) / static_cast<float>(n);
        } else {
            w[i] = (static_cast<float>(i + 2 - mm) * w[i + 1]) / static_cast<float>(i + 1);
        }
    }
}

void EchStarWeights(std::vector<float>& w, int n, float a) {
    const double e = static_cast<double>(1.0f / a);
    const double total = std::pow(static_cast<double>(n), e);
    if (std::isfinite(total) && total != 0.0) {
        for (int i = 0; i < n; ++i) {
            const double upper = std::pow(static_cast<double>(i + 1), e);
            const double lower = std::pow(static_cast<double>(i), e);
            w[i] = static_cast<float>((upper - lower) / total);
        }
        return;
    }
    // n^e overflows (a small alpha): the same quotient as a difference of
    // powers of fractions at most 1, which cannot overflow.
    const double count = static_cast<double>(n);
    for (int i = 0; i < n; ++i) {
        const double upper = std::pow(static_cast<double>(i + 1) / count, e);
        const double lower = std::pow(static_cast<double>(i) / count, e);
        w[i] = static_cast<float>(upper - lower);
    }
}

void GeometricalWeights(std::vector<float>& w, int n, float a) {
    const double one = static_cast<double>(1.0f - a);
    const float c = static_cast<float>(one / (1.0 - std::pow(static_cast<double>(a), static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        w[i] = static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(n - 1 - i)) *
                                  static_cast<double>(c));
    }
}

}  // namespace

void NotionWeights(const std::string& notion, float alpha, int pointCount, std::vector<float>& weights) {
    weights.assign(static_cast<std::size_t>(pointCount > 0 ? pointCount : 0), 0.0f);
    if (notion == "ECH") {
        EchWeights(weights, pointCount, alpha);
    } else if (notion == "ECH*") {
        EchStarWeights(weights, pointCount, alpha);
    } else if (notion == "geometrical") {
        GeometricalWeights(weights, pointCount, alpha);
    } else {
        ZonoidWeights(weights, pointCount, alpha);
    }
}

void ProcessAg::WeightsGenerator() {
    // The weights of the data file are used as they are.
    if (notion == "general") return;
    NotionWeights(notion, alpha, pointCount, weights);
}

namespace {

// How far from 1 the sum of weights may lie for them to count as summing to
// 1: the rounding of a notion's formula (the "ECH" recurrence drifts by
// some ulps per position) or of weights written with a few decimals.
constexpr double kUnitSumTolerance = 1e-3;

// The single-precision clean-up of weights that sum to 1: weights below the
// threshold become 0, the rest are divided by their sum, summed in index
// order; when that sum is below 0.01 (all weights 0), the last becomes 1.
void CutAndDivide(std::vector<float>& weights, int pointCount, float threshold) {
    for (int i = 0; i < pointCount; ++i) {
        if (weights[i] < threshold) weights[i] = 0.0f;
    }
    float sum = 0.0f;
    for (int i = 0; i < pointCount; ++i) sum += weights[i];
    if (sum < 0.01f) {
        weights[pointCount - 1] = 1.0f;
    } else {
        for (int i = 0; i < pointCount; ++i) weights[i] = weights[i] / sum;
    }
}

}  // namespace

void CleanWeights(std::vector<float>& weights, int pointCount) {
    if (pointCount < 1 || weights.size() < static_cast<std::size_t>(pointCount)) return;
    const float threshold = 1.0f / static_cast<float>(static_cast<int>(100u * static_cast<unsigned>(pointCount)));
    double total = 0.0;
    for (int i = 0; i < pointCount; ++i) total += weights[i];
    const bool unitSum = std::fabs(total - 1.0) <= kUnitSumTolerance;
    if (unitSum || !std::isfinite(total) || total <= 0.0) {
        CutAndDivide(weights, pointCount, threshold);
        return;
    }
    // Weights of another sum: the threshold applies to them as if they had
    // been divided by their sum, so that a common factor changes nothing.
    // The kept ones are then divided by their own sum, in single precision
    // as above, unless that sum leaves the range where the quotients keep
    // their precision; then they are divided by it in double first.
    const double cut = static_cast<double>(threshold) * total;
    double kept = 0.0;
    float sum = 0.0f;
    for (int i = 0; i < pointCount; ++i) {
        if (weights[i] < cut) weights[i] = 0.0f;
        kept += weights[i];
    }
    for (int i = 0; i < pointCount; ++i) sum += weights[i];
    if (sum >= 1e-30f && sum <= 1e30f) {
        for (int i = 0; i < pointCount; ++i) weights[i] = weights[i] / sum;
        return;
    }
    for (int i = 0; i < pointCount; ++i) weights[i] = static_cast<float>(static_cast<double>(weights[i]) / kept);
    CutAndDivide(weights, pointCount, threshold);
}

void FillWeightGroups(const std::vector<float>& weights, std::vector<int>& groups) {
    const std::size_t n = weights.size();
    groups.assign(n, 0);
    if (n == 0) return;
    groups[0] = 1;
    for (std::size_t i = 1; i < n; ++i) groups[i] = groups[i - 1] + (weights[i] > weights[i - 1] ? 1 : 0);
}
