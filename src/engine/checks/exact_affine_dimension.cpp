#include "engine/checks/exact_affine_dimension.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include "engine/numerics/exact_arithmetic.h"

namespace {

// A float as mantissa * 2^exponent with a whole mantissa of at most 24 bits.
struct Dyadic {
    long mantissa = 0;
    int exponent = 0;
};

Dyadic DyadicOf(float x) {
    int e = 0;
    const double f = std::frexp(static_cast<double>(x), &e);
    return {static_cast<long>(std::ldexp(f, 24)), e - 24};
}

}  // namespace

int ExactAffineDimension(const std::vector<const float*>& points, int dimension) {
    if (points.empty()) return -1;
    return ExactGroupsDimension({points}, dimension);
}

int ExactGroupsDimension(const std::vector<std::vector<const float*>>& groups, int dimension) {
    const auto d = static_cast<std::size_t>(dimension);
    // One common power of two makes every coordinate of every group whole.
    int lowest = INT_MAX;
    for (const auto& group : groups) {
        for (const float* p : group) {
            for (std::size_t k = 0; k < d; ++k) {
                const Dyadic v = DyadicOf(p[k]);
                if (v.mantissa != 0) lowest = std::min(lowest, v.exponent);
            }
        }
    }
    if (lowest == INT_MAX) return 0;  // every point at the origin
    const auto integer = [&](const float* p, std::size_t k) {
        const Dyadic v = DyadicOf(p[k]);
        exact::Integer x = v.mantissa;
        if (v.mantissa != 0) x <<= static_cast<unsigned>(v.exponent - lowest);
        return x;
    };
    std::vector<exact::Row> rows;
    for (const auto& group : groups) {
        for (std::size_t p = 1; p < group.size(); ++p) {
            exact::Row row(d);
            for (std::size_t k = 0; k < d; ++k) row[k] = integer(group[p], k) - integer(group[0], k);
            rows.push_back(std::move(row));
        }
    }
    return rows.empty() ? 0 : exact::Eliminate(rows, dimension);
}
