#include "support/oracle_weights.h"

#include <algorithm>
#include <cmath>

namespace qtest {

namespace {

// The last floor(n a) positions get 1/(n a) each, the position before them the
// remainder (n a - floor(n a)) / (n a).
std::vector<double> Zonoid(double alpha, int n) {
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    const double x = n * alpha;
    const double whole = std::floor(x);
    const int full = static_cast<int>(whole) < n ? static_cast<int>(whole) : n;
    for (int i = n - full; i < n; ++i) w[static_cast<std::size_t>(i)] = 1.0 / x;
    if (n - full - 1 >= 0) w[static_cast<std::size_t>(n - full - 1)] = (x - whole) / x;
    return w;
}

// C(a, b) by the multiplicative formula; 0 outside 0 <= b <= a.
double Binomial(int a, int b) {
    if (b < 0 || b > a) return 0.0;
    double c = 1.0;
    for (int j = 1; j <= b; ++j) c = c * (a - b + j) / j;
    return c;
}

// Position i holds the largest of m points drawn without replacement with
// probability C(i, m-1) / C(n, m).
std::vector<double> Ech(int m, int n) {
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    const double all = Binomial(n, m);
    if (m < 1 || all == 0.0) return w;
    for (int i = 0; i < n; ++i) w[static_cast<std::size_t>(i)] = Binomial(i, m - 1) / all;
    return w;
}

// ((i+1)^e - i^e) / n^e with e = 1/alpha.
std::vector<double> EchStar(double alpha, int n) {
    std::vector<double> w(static_cast<std::size_t>(n));
    const double e = 1.0 / alpha;
    for (int i = 0; i < n; ++i)
        w[static_cast<std::size_t>(i)] = (std::pow(i + 1.0, e) - std::pow(static_cast<double>(i), e)) / std::pow(n, e);
    return w;
}

// Proportional to alpha^(n-1-i), normalised to sum 1.
std::vector<double> Geometrical(double alpha, int n) {
    std::vector<double> w(static_cast<std::size_t>(n));
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += std::pow(alpha, n - 1 - i);
    for (int i = 0; i < n; ++i) w[static_cast<std::size_t>(i)] = std::pow(alpha, n - 1 - i) / sum;
    return w;
}

// Weights below 1/(100 n) of their sum are dropped and the rest divided by
// their sum, so that a common factor changes nothing; weights that are all 0
// leave the whole weight to the last position.
void CleanUp(std::vector<double>& w) {
    if (w.empty()) return;
    double total = 0.0;
    for (double x : w) total += x;
    if (total == 0.0) {
        w.back() = 1.0;
        return;
    }
    const double threshold = total / (100.0 * static_cast<double>(w.size()));
    for (double& x : w)
        if (x < threshold) x = 0.0;
    double sum = 0.0;
    for (double x : w) sum += x;
    for (double& x : w) x /= sum;
}

}  // namespace

std::vector<double> OracleWeights(const std::string& notion, float alpha, int n,
                                  const std::vector<float>& generalWeights) {
    if (n < 1) return {};
    const double a = alpha;
    std::vector<double> w;
    if (notion == "general") {
        w.assign(static_cast<std::size_t>(n), 0.0);
        for (std::size_t i = 0; i < w.size() && i < generalWeights.size(); ++i) w[i] = generalWeights[i];
        std::sort(w.begin(), w.end());
    } else if (notion == "ECH") {
        // The number of drawn points is floor(1/alpha), for alpha as meant:
        // an alpha of 1/m reaches the library rounded to single precision,
        // a relative 6e-8 or less from 1/m, which a millionth covers.
        w = Ech(static_cast<int>(std::floor(1.0 / static_cast<double>(alpha) * (1.0 + 1e-6))), n);
    } else if (notion == "ECH*") {
        w = EchStar(a, n);
    } else if (notion == "geometrical") {
        w = Geometrical(a, n);
    } else {
        w = Zonoid(a, n);
    }
    CleanUp(w);
    return w;
}

}  // namespace qtest
