#include <cmath>
#include "quorvel/process_ag.h"
#include "engine/weights.h"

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

// w_i is the probability that position i holds the largest of m points drawn
// without replacement, by the recurrence from the last position down.
void EchWeights(std::vector<float>& w, int n, float a) {
    const int m = TruncatedInt(static_cast<double>(1.0f / a));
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
    for (int i = 0; i < n; ++i) {
        const double upper = std::pow(static_cast<double>(i + 1), e);
        const double lower = std::pow(static_cast<double>(i), e);
        w[i] = static_cast<float>((upper - lower) / total);
    }
}

void GeometricalWeights(std::vector<float>& w, int n, float a) {
    const double one = static_cast<double>(1.0f - a);
    const float c = static_cast<float>(one / (1.0 - std::pow(static_cast<double>(a), static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        w[i] = static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(n - 1 - i)) * static_cast<double>(c));
    }
}

}  // namespace

void ProcessAg::WeightsGenerator() {
    if (notion == "zonoid") {
        ZonoidWeights(weights, pointCount, alpha);
    } else if (notion == "ECH") {
        EchWeights(weights, pointCount, alpha);
    } else if (notion == "ECH*") {
        EchStarWeights(weights, pointCount, alpha);
    } else if (notion == "geometrical") {
        GeometricalWeights(weights, pointCount, alpha);
    } else if (notion == "general") {
        // The weights of the data file are used as they are.
    } else {
        ZonoidWeights(weights, pointCount, alpha);
    }
}

void CleanWeights(std::vector<float>& weights, int pointCount) {
    if (pointCount < 1 || weights.size() < static_cast<std::size_t>(pointCount)) return;
    const float threshold = 1.0f / static_cast<float>(static_cast<int>(100u * static_cast<unsigned>(pointCount)));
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

void FillWeightGroups(const std::vector<float>& weights, std::vector<int>& groups) {
    const std::size_t n = weights.size();
    groups.assign(n, 0);
    if (n == 0) return;
    groups[0] = 1;
    for (std::size_t i = 1; i < n; ++i) groups[i] = groups[i - 1] + (weights[i] > weights[i - 1] ? 1 : 0);
}
