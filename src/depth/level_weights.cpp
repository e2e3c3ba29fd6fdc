#include "depth/level_weights.h"

#include <algorithm>
#include <cmath>
#include "engine/setup/weights.h"

namespace quorvel::depth {

bool NotionOf(const std::string& word, Notion& notion) {
    if (word == "zonoid") {
        notion = Notion::kZonoid;
    } else if (word == "ECH") {
        notion = Notion::kEch;
    } else if (word == "ECH*") {
        notion = Notion::kEchStar;
    } else if (word == "geometrical") {
        notion = Notion::kGeometrical;
    } else if (word == "general") {
        notion = Notion::kGeneral;
    } else {
        return false;
    }
    return true;
}

namespace {

void Hull(int n, std::vector<double>& w) {
    w.assign(static_cast<std::size_t>(n), 0.0);
    w[static_cast<std::size_t>(n) - 1] = 1.0;
}

void ZonoidAt(double alpha, int n, std::vector<double>& w) {
    const double t = static_cast<double>(n) * alpha;
    if (t <= 1.0) return Hull(n, w);
    w.assign(static_cast<std::size_t>(n), 0.0);
    const int whole = std::min(n, static_cast<int>(std::floor(t)));
    for (int k = 0; k < whole; ++k) w[static_cast<std::size_t>(n - 1 - k)] = 1.0 / t;
    if (whole < n) w[static_cast<std::size_t>(n - 1 - whole)] = (t - whole) / t;
}

// ((i+1)/n)^e - (i/n)^e: one power per position, each difference of
// neighbours good to the rounding of numbers at most 1.
void EchStarAt(double alpha, int n, std::vector<double>& w) {
    if (alpha <= 0.0) return Hull(n, w);
    const double e = 1.0 / alpha;
    w.resize(static_cast<std::size_t>(n));
    const double count = n;
    double below = 0.0;
    for (int i = 0; i < n; ++i) {
        const double upper = std::pow((i + 1) / count, e);
        w[static_cast<std::size_t>(i)] = upper - below;
        below = upper;
    }
}

// alpha^(n-1-i) (1 - alpha) / (1 - alpha^n), from the last position down by
// one product each; 1/n each at alpha 1.
void GeometricalAt(double alpha, int n, std::vector<double>& w) {
    if (alpha <= 0.0) return Hull(n, w);
    w.resize(static_cast<std::size_t>(n));
    if (alpha >= 1.0) {
        std::fill(w.begin(), w.end(), 1.0 / n);
        return;
    }
    const double logAlpha = std::log(alpha);
    double weight = -std::expm1(logAlpha) / -std::expm1(n * logAlpha);
    for (int i = n - 1; i >= 0; --i) {
        w[static_cast<std::size_t>(i)] = weight;
        weight *= alpha;
    }
}

}  // namespace

void NormaliseWeights(std::vector<double>& weights) {
    double total = 0.0;
    for (const double w : weights) total += w;
    if (total > 0.0) {
        for (double& w : weights) w /= total;
    }
}

void WeightsAt(Notion notion, double alpha, int n, std::vector<double>& weights) {
    switch (notion) {
        case Notion::kEchStar: EchStarAt(alpha, n, weights); break;
        case Notion::kGeometrical: GeometricalAt(alpha, n, weights); break;
        default: ZonoidAt(alpha, n, weights); break;
    }
    NormaliseWeights(weights);
}

void EchWeightsOf(int m, int n, std::vector<double>& weights) {
    weights.assign(static_cast<std::size_t>(n), 0.0);
    weights[static_cast<std::size_t>(n) - 1] = static_cast<double>(m) / n;
    for (int i = n - 2; i >= m - 1; --i) {
        weights[static_cast<std::size_t>(i)] =
            weights[static_cast<std::size_t>(i) + 1] * static_cast<double>(i + 2 - m) / (i + 1);
    }
    NormaliseWeights(weights);
}

RegionLevel RegionWeights(const std::string& notion, float alpha, int n, const std::vector<float>& general) {
    std::vector<float> w;
    if (notion == "general") {
        w = general;
        std::sort(w.begin(), w.end());
    } else {
        NotionWeights(notion, alpha, n, w);
    }
    CleanWeights(w, n);
    RegionLevel level;
    level.exact.assign(w.begin(), w.end());
    level.weights = level.exact;
    NormaliseWeights(level.weights);
    return level;
}

}  // namespace quorvel::depth
