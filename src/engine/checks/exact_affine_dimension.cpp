#include "engine/checks/exact_affine_dimension.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include "engine/tied/exact_arithmetic.h"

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
    const auto d = static_cast<std::size_t>(dimension);
    std::vector<Dyadic> values(points.size() * d);
    int lowest = INT_MAX;
    for (std::size_t p = 0; p < points.size(); ++p) {
        for (std::size_t k = 0; k < d; ++k) {
            values[p * d + k] = DyadicOf(points[p][k]);
            if (values[p * d + k].mantissa != 0) lowest = std::min(lowest, values[p * d + k].exponent);
        }
    }
    if (lowest == INT_MAX) return 0;  // every point at the origin
    const auto integer = [&](std::size_t p, std::size_t k) {
        const Dyadic& v = values[p * d + k];
        exact::Integer x = v.mantissa;
        if (v.mantissa != 0) x <<= static_cast<unsigned>(v.exponent - lowest);
        return x;
    };
    std::vector<exact::Row> rows;
    for (std::size_t p = 1; p < points.size(); ++p) {
        exact::Row row(d);
        for (std::size_t k = 0; k < d; ++k) row[k] = integer(p, k) - integer(0, k);
        rows.push_back(std::move(row));
    }
    return exact::Eliminate(rows, dimension);
}
