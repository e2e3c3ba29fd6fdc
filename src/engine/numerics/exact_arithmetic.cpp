#include "engine/numerics/exact_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace exact {

namespace {

// The shortest decimal that reads back as x: its digits as an integer and
// the power of ten they are scaled by. Data are recorded in decimals
// (rounded to the precision of a measurement); their ties are those of the
// decimals, which single precision rounds apart.
struct Decimal {
    long long digits = 0;
    int exponent = 0;
};

// The shortest decimal that reads back as x, written as [-]d.ddde[+-]XX.
void ShortestText(float x, char (&text)[64]) {
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(x));
        if (std::strtof(text, nullptr) == x) break;
    }
}

Decimal ShortestDecimal(float x) {
    char text[64];
    ShortestText(x, text);
    // text is [-]d.ddde[+-]XX
    Decimal decimal;
    const char* c = text;
    const bool negative = *c == '-';
    if (negative) ++c;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; *c != 'e'; ++c) {
        if (*c == '.') {
            afterPoint = true;
            continue;
        }
        decimal.digits = decimal.digits * 10 + (*c - '0');
        if (afterPoint) ++fractionDigits;
    }
    decimal.exponent = std::atoi(c + 1) - fractionDigits;
    if (negative) decimal.digits = -decimal.digits;
    return decimal;
}

}  // namespace

// The points as integers: their shortest decimals scaled by one power of
// ten, the smallest that makes every coordinate whole.
std::vector<Row> IntegerPoints(const std::vector<Point>& data, int d, int* exponent) {
    std::vector<std::vector<Decimal>> decimals(data.size(), std::vector<Decimal>(static_cast<std::size_t>(d)));
    int lowest = 0;
    bool any = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        for (int k = 0; k < d; ++k) {
            const float x = data[i].coordinates[k];
            if (x == 0.0f) continue;
            decimals[i][k] = ShortestDecimal(x);
            lowest = any ? std::min(lowest, decimals[i][k].exponent) : decimals[i][k].exponent;
            any = true;
        }
    }
    std::vector<Row> points(data.size(), Row(static_cast<std::size_t>(d)));
    for (std::size_t i = 0; i < data.size(); ++i) {
        for (int k = 0; k < d; ++k) {
            const Decimal& x = decimals[i][k];
            if (x.digits == 0) continue;
            Integer value = x.digits;
            for (int p = lowest; p < x.exponent; ++p) value *= 10;
            points[i][k] = value;
        }
    }
    if (exponent != nullptr) *exponent = lowest;
    return points;
}

// The points' shortest decimals in double, row after row.
std::vector<double> DecimalCoordinates(const std::vector<Point>& data, int dimension) {
    const auto d = static_cast<std::size_t>(dimension);
    std::vector<double> out(data.size() * d);
    char text[64];
    for (std::size_t i = 0; i < data.size(); ++i) {
        for (std::size_t k = 0; k < d; ++k) {
            const float x = data[i].coordinates[k];
            if (x == 0.0f || !std::isfinite(x)) {
                out[i * d + k] = x;
                continue;
            }
            ShortestText(x, text);
            out[i * d + k] = std::strtod(text, nullptr);
        }
    }
    return out;
}

int Eliminate(std::vector<Row>& rows, int d) {
    int rank = 0;
    Integer previous = 1;
    for (int column = 0; column < d && rank < static_cast<int>(rows.size()); ++column) {
        std::size_t pivot = static_cast<std::size_t>(rank);
        while (pivot < rows.size() && rows[pivot][column] == 0) ++pivot;
        if (pivot == rows.size()) continue;
        std::swap(rows[static_cast<std::size_t>(rank)], rows[pivot]);
        const Row& top = rows[static_cast<std::size_t>(rank)];
        for (std::size_t r = static_cast<std::size_t>(rank) + 1; r < rows.size(); ++r) {
            for (int k = column + 1; k < d; ++k) {
                rows[r][k] = (top[column] * rows[r][k] - rows[r][column] * top[k]) / previous;
            }
            rows[r][column] = 0;
        }
        previous = top[column];
        ++rank;
    }
    return rank;
}

namespace {

// The determinant of a square matrix, by fraction-free elimination.
Integer Determinant(std::vector<Row> m) {
    const int size = static_cast<int>(m.size());
    Integer previous = 1;
    int sign = 1;
    for (int c = 0; c < size; ++c) {
        int pivot = c;
        while (pivot < size && m[pivot][c] == 0) ++pivot;
        if (pivot == size) return 0;
        if (pivot != c) {
            std::swap(m[pivot], m[c]);
            sign = -sign;
        }
        for (int r = c + 1; r < size; ++r) {
            for (int k = c + 1; k < size; ++k) m[r][k] = (m[c][c] * m[r][k] - m[r][c] * m[c][k]) / previous;
            m[r][c] = 0;
        }
        previous = m[c][c];
    }
    return sign > 0 ? m[size - 1][size - 1] : Integer(-m[size - 1][size - 1]);
}

}  // namespace

// The normal of d - 1 independent rows: their generalised cross product.
Row CrossOf(const std::vector<Row>& rows, int d) {
    Row normal(static_cast<std::size_t>(d));
    for (int j = 0; j < d; ++j) {
        std::vector<Row> minor;
        for (int r = 0; r < d - 1; ++r) {
            Row row;
            for (int k = 0; k < d; ++k)
                if (k != j) row.push_back(rows[static_cast<std::size_t>(r)][k]);
            minor.push_back(std::move(row));
        }
        const Integer det = d == 1 ? Integer(1) : Determinant(std::move(minor));
        normal[j] = (j % 2 == 0) ? det : Integer(-det);
    }
    return normal;
}

void ReduceAndOrient(Row& normal, const std::vector<double>& orientation) {
    double along = 0.0;
    Integer divisor = 0;
    for (std::size_t k = 0; k < normal.size(); ++k) {
        along += normal[k].convert_to<double>() * orientation[k];
        divisor = boost::multiprecision::gcd(divisor, Integer(abs(normal[k])));
    }
    if (divisor == 0) return;
    for (Integer& x : normal) {
        x /= divisor;
        if (along < 0.0) x = -x;
    }
}

Integer Dot(const Row& normal, const Row& point) {
    Integer sum = 0;
    for (std::size_t k = 0; k < normal.size(); ++k) sum += normal[k] * point[k];
    return sum;
}

std::vector<double> PointsInDouble(const std::vector<Row>& points) {
    std::vector<double> flat;
    for (const Row& x : points)
        for (const Integer& c : x) flat.push_back(c.convert_to<double>());
    return flat;
}

std::vector<long long> PointsInSixtyFourBits(const std::vector<Row>& points) {
    const Integer limit = Integer(1) << 62;
    std::vector<long long> flat;
    for (const Row& x : points) {
        for (const Integer& c : x) {
            if (abs(c) >= limit) return {};
            flat.push_back(c.convert_to<long long>());
        }
    }
    return flat;
}

long long LargestMagnitude(const std::vector<long long>& small) {
    long long largest = 0;
    for (long long x : small) largest = std::max(largest, x < 0 ? -x : x);
    return largest;
}

ExactProjection::ExactProjection(const std::vector<Row>& points, const std::vector<long long>& small, const Row& normal,
                                 long long largest)
    : points_(points), small_(small), normal_(normal) {
    const std::size_t d = normal.size();
    if (small.empty() || points.empty()) return;
    // |sum| <= d * max|u| * max|x| < 2^126 keeps every partial sum in range.
    const Integer limit = Integer(1) << 62;
    const long long largestPoint = largest >= 0 ? largest : LargestMagnitude(small);
    double bound = 0.0;
    for (const Integer& c : normal) {
        if (abs(c) >= limit) return;
        smallNormal_.push_back(c.convert_to<long long>());
        bound += std::fabs(static_cast<double>(smallNormal_.back())) * static_cast<double>(largestPoint);
    }
    fast_ = smallNormal_.size() == d && bound < std::ldexp(1.0, 124);
}

__int128 ExactProjection::Small(int point) const {
    const std::size_t d = smallNormal_.size();
    const long long* x = small_.data() + static_cast<std::size_t>(point) * d;
    __int128 sum = 0;
    for (std::size_t k = 0; k < d; ++k) sum += static_cast<__int128>(smallNormal_[k]) * x[k];
    return sum;
}

int ExactProjection::Compare(int a, int b) const {
    if (fast_) {
        const __int128 pa = Small(a);
        const __int128 pb = Small(b);
        return pa < pb ? -1 : pa > pb ? 1 : 0;
    }
    const Integer pa = Dot(normal_, points_[static_cast<std::size_t>(a)]);
    const Integer pb = Dot(normal_, points_[static_cast<std::size_t>(b)]);
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

double ApproximateProjections(const std::vector<double>& inDouble, const Row& normal,
                              std::vector<double>& approximate) {
    const int d = static_cast<int>(normal.size());
    const std::size_t n = d > 0 ? inDouble.size() / static_cast<std::size_t>(d) : 0;
    std::vector<double> u(static_cast<std::size_t>(d));
    bool finite = true;
    for (int k = 0; k < d; ++k) {
        u[k] = normal[k].convert_to<double>();
        finite = finite && std::isfinite(u[k]);
    }
    approximate.assign(n, 0.0);
    // Each projection in double is off by at most (d + 3) units of 2^-53 of
    // the sum of its terms' magnitudes; twice that bound, taken over all
    // points, separates two projections that the rounding cannot swap.
    double largest = 0.0;
    for (std::size_t j = 0; j < n && finite; ++j) {
        const double* x = inDouble.data() + j * static_cast<std::size_t>(d);
        double sum = 0.0;
        double magnitude = 0.0;
        for (int k = 0; k < d; ++k) {
            sum += u[k] * x[k];
            magnitude += std::fabs(u[k] * x[k]);
        }
        approximate[j] = sum;
        largest = std::max(largest, magnitude);
    }
    finite = finite && std::isfinite(largest);
    return finite ? 2.0 * (d + 4) * std::ldexp(largest, -52) : INFINITY;
}

void SortNearlySorted(std::vector<int>& order, const std::vector<double>& key, std::size_t budget) {
    const std::size_t n = order.size();
    std::size_t moves = 0;
    if (budget == 0) budget = 64 * n + 1024;
    for (std::size_t i = 1; i < n; ++i) {
        const int x = order[i];
        const double kx = key[static_cast<std::size_t>(x)];
        std::size_t j = i;
        while (j > 0 && key[static_cast<std::size_t>(order[j - 1])] > kx) {
            order[j] = order[j - 1];
            --j;
            if (++moves > budget) break;
        }
        order[j] = x;
        if (moves > budget) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)];
            });
            return;
        }
    }
}

void SortExactly(const std::vector<Row>& points, const std::vector<double>& inDouble,
                 const std::vector<long long>& small, const Row& normal, std::vector<int>& order,
                 std::vector<int>& groupStarts, std::vector<int>& groupSizes, long long largest) {
    const int n = static_cast<int>(points.size());
    std::vector<double> approximate;
    const double apart = ApproximateProjections(inDouble, normal, approximate);
    // The order of another facet can be far from sorted along this one's
    // normal: no more moves than a full sort's comparisons are spent first.
    std::size_t bits = 1;
    while ((std::size_t{1} << bits) < order.size()) ++bits;
    if (std::isfinite(apart)) SortNearlySorted(order, approximate, order.size() * bits + 1024);
    const ExactProjection exactly(points, small, normal, largest);
    groupStarts.clear();
    groupSizes.clear();
    for (int i = 0; i < n;) {
        int e = i + 1;
        while (e < n &&
               !(approximate[static_cast<std::size_t>(order[e])] - approximate[static_cast<std::size_t>(order[e - 1])] >
                 apart))
            ++e;
        if (e - i >= 2) {
            // Positions the doubles cannot tell apart: sorted exactly.
            StableSortRun(order.begin() + i, order.begin() + e,
                          [&](int a, int b) { return exactly.Compare(a, b) < 0; });
            for (int a = i; a < e;) {
                int b = a + 1;
                while (b < e && exactly.Compare(order[b], order[a]) == 0) ++b;
                if (b - a >= 2) {
                    groupStarts.push_back(a);
                    groupSizes.push_back(b - a);
                }
                a = b;
            }
        }
        i = e;
    }
}

int GroupRank(const std::vector<Row>& points, const std::vector<int>& order, const std::vector<int>& groupStarts,
              const std::vector<int>& groupSizes, const std::vector<float>& weights, int d) {
    std::vector<Row> spanning;
    for (std::size_t g = 0; g < groupStarts.size(); ++g) {
        const int first = groupStarts[g];
        const int last = first + groupSizes[g] - 1;
        if (!(weights[last] > weights[first])) continue;
        const Row& base = points[static_cast<std::size_t>(order[first])];
        for (int q = first + 1; q <= last; ++q) {
            const Row& x = points[static_cast<std::size_t>(order[q])];
            Row difference(static_cast<std::size_t>(d));
            for (int k = 0; k < d; ++k) difference[k] = x[k] - base[k];
            spanning.push_back(std::move(difference));
        }
    }
    return Eliminate(spanning, d);
}

}  // namespace exact
