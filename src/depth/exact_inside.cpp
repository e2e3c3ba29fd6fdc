#include "depth/exact_inside.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel::depth {

namespace {

// The largest number of orderings whose subsets are tried.
constexpr std::size_t kMostOrders = 12;

// v = mantissa * 2^exponent with an integer mantissa of `bits` bits.
struct Binary {
    std::int64_t mantissa = 0;
    int exponent = 0;
};

Binary Split(double v, int bits) {
    Binary b;
    if (v == 0.0) return b;
    int e = 0;
    const double fraction = std::frexp(v, &e);
    b.mantissa = static_cast<std::int64_t>(std::ldexp(fraction, bits));
    b.exponent = e - bits;
    return b;
}

mpz_class Scaled(const Binary& b, int lowest) {
    mpz_class z(static_cast<long>(b.mantissa));
    if (b.mantissa != 0) mpz_mul_2exp(z.get_mpz_t(), z.get_mpz_t(), static_cast<mp_bitcnt_t>(b.exponent - lowest));
    return z;
}

int LowestExponent(const std::vector<Binary>& values) {
    int lowest = 0;
    bool any = false;
    for (const Binary& b : values) {
        if (b.mantissa == 0) continue;
        lowest = any ? std::min(lowest, b.exponent) : b.exponent;
        any = true;
    }
    return lowest;
}

enum class Solved { kInside, kOutside, kDependent };

// Solves [columns of the subset; 1 ... 1] mu = (0, ..., 0, 1) exactly: the
// subset's barycentric coordinates of 0 where its points are affinely
// independent (inside with mu >= 0). Fraction-free elimination (Bareiss)
// keeps every entry an integer, a minor of the system, with no gcds.
Solved Barycentric(const std::vector<std::vector<mpz_class>>& points, const std::vector<int>& subset, int d,
                   std::vector<double>& mu) {
    const int k = static_cast<int>(subset.size());
    const int rows = d + 1;
    std::vector<std::vector<mpz_class>> a(static_cast<std::size_t>(rows),
                                          std::vector<mpz_class>(static_cast<std::size_t>(k) + 1));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < k; ++c) a[r][c] = r < d ? points[static_cast<std::size_t>(subset[c])][r] : mpz_class(1);
        a[r][k] = r < d ? 0 : 1;
    }
    mpz_class previous = 1;
    for (int c = 0; c < k; ++c) {
        int pivot = c;
        while (pivot < rows && sgn(a[pivot][c]) == 0) ++pivot;
        if (pivot == rows) return Solved::kDependent;
        std::swap(a[c], a[pivot]);
        for (int r = c + 1; r < rows; ++r) {
            for (int j = c + 1; j <= k; ++j) {
                a[r][j] = a[c][c] * a[r][j] - a[r][c] * a[c][j];
                mpz_divexact(a[r][j].get_mpz_t(), a[r][j].get_mpz_t(), previous.get_mpz_t());
            }
            a[r][c] = 0;
        }
        previous = a[c][c];
    }
    for (int r = k; r < rows; ++r) {
        if (sgn(a[r][k]) != 0) return Solved::kOutside;  // 0 is off the subset's affine hull
    }
    // The last pivot is the determinant D of the leading block, and D mu_c
    // are integers (Cramer), found from the last one up by exact division.
    const mpz_class& determinant = a[k - 1][k - 1];
    std::vector<mpz_class> scaled(static_cast<std::size_t>(k));
    for (int c = k - 1; c >= 0; --c) {
        mpz_class sum = a[c][k] * determinant;
        for (int j = c + 1; j < k; ++j) sum -= a[c][j] * scaled[j];
        mpz_divexact(scaled[c].get_mpz_t(), sum.get_mpz_t(), a[c][c].get_mpz_t());
        if (sgn(scaled[c]) * sgn(determinant) < 0) return Solved::kOutside;
    }
    mu.assign(static_cast<std::size_t>(k), 0.0);
    for (int c = 0; c < k; ++c) {
        mpq_class share(scaled[c], determinant);
        share.canonicalize();  // a positive denominator, as GMP requires
        mu[c] = share.get_d();
    }
    return Solved::kInside;
}

}  // namespace

void ExactCloud::CentreOn(const float* data, int dataCount, int dimension, const float* x) {
    count_ = dataCount;
    dimension_ = dimension;
    const std::size_t size = static_cast<std::size_t>(dataCount) * dimension;
    std::vector<Binary> parts(size + static_cast<std::size_t>(dimension));
    for (std::size_t i = 0; i < size; ++i) parts[i] = Split(data[i], 24);
    for (int j = 0; j < dimension; ++j) parts[size + j] = Split(x[j], 24);
    const int lowest = LowestExponent(parts);
    std::vector<mpz_class> centre(static_cast<std::size_t>(dimension));
    for (int j = 0; j < dimension; ++j) centre[j] = Scaled(parts[size + j], lowest);
    z_.resize(size);
    for (std::size_t i = 0; i < size; ++i) z_[i] = Scaled(parts[i], lowest) - centre[i % dimension];
}

IntegerWeights IntegersOf(const std::vector<double>& weights) {
    std::vector<Binary> parts(weights.size());
    for (std::size_t k = 0; k < weights.size(); ++k) parts[k] = Split(weights[k], 53);
    const int lowest = LowestExponent(parts);
    IntegerWeights integers(weights.size());
    for (std::size_t k = 0; k < weights.size(); ++k) integers[k] = Scaled(parts[k], lowest);
    return integers;
}

IntegerWeights EchIntegers(int m, int n) {
    IntegerWeights integers(static_cast<std::size_t>(n), 0);
    mpz_class c = 1;  // C(m - 1, m - 1)
    for (int i = m - 1; i < n; ++i) {
        integers[static_cast<std::size_t>(i)] = c;
        // C(i + 1, m - 1) = C(i, m - 1) (i + 1) / (i + 2 - m)
        c *= static_cast<unsigned long>(i + 1);
        mpz_divexact_ui(c.get_mpz_t(), c.get_mpz_t(), static_cast<unsigned long>(i + 2 - m));
    }
    return integers;
}

bool ExactlyInside(const ExactCloud& cloud, const IntegerWeights& weights,
                   const std::vector<const std::vector<int>*>& orders, std::vector<double>& mix) {
    const int d = cloud.Dimension();
    const std::size_t count = std::min(orders.size(), kMostOrders);
    if (count == 0 || weights.size() != static_cast<std::size_t>(cloud.Count())) return false;
    std::vector<std::vector<mpz_class>> points(count, std::vector<mpz_class>(static_cast<std::size_t>(d)));
    for (std::size_t c = 0; c < count; ++c) {
        const std::vector<int>& order = *orders[c];
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (sgn(weights[k]) == 0) continue;
            for (int j = 0; j < d; ++j) {
                mpz_addmul(points[c][j].get_mpz_t(), weights[k].get_mpz_t(), cloud.At(order[k], j).get_mpz_t());
            }
        }
    }
    // Subsets of at most d + 1 orderings, the largest first (the basis of
    // a master is usually the answer). Where d + 1 points are all there are
    // and affinely independent, 0 has unique barycentric coordinates in
    // them, and no subset can hold it if these do not.
    const int most = static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(d) + 1));
    std::vector<int> subset;
    std::vector<double> mu;
    const auto found = [&] {
        mix.assign(orders.size(), 0.0);
        for (std::size_t s = 0; s < subset.size(); ++s) mix[static_cast<std::size_t>(subset[s])] = mu[s];
        return true;
    };
    if (count == static_cast<std::size_t>(d) + 1) {
        for (std::size_t c = 0; c < count; ++c) subset.push_back(static_cast<int>(c));
        const Solved all = Barycentric(points, subset, d, mu);
        if (all == Solved::kInside) return found();
        if (all == Solved::kOutside) return false;
    }
    for (int size = most; size >= 1; --size) {
        for (std::uint32_t mask = 1; mask < (1u << count); ++mask) {
            if (__builtin_popcount(mask) != size) continue;
            subset.clear();
            for (std::size_t c = 0; c < count; ++c) {
                if (mask & (1u << c)) subset.push_back(static_cast<int>(c));
            }
            if (Barycentric(points, subset, d, mu) == Solved::kInside) return found();
        }
    }
    return false;
}

}  // namespace quorvel::depth
