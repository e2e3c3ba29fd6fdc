#include "engine/exact_facets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>
#include <boost/multiprecision/cpp_int.hpp>

namespace {

using Integer = boost::multiprecision::cpp_int;
using Row = std::vector<Integer>;

// The shortest decimal that reads back as x: its digits as an integer and
// the power of ten they are scaled by. Data are recorded in decimals
// (rounded to the precision of a measurement); their ties are those of the
// decimals, which single precision rounds apart.
struct Decimal {
    long long digits = 0;
    int exponent = 0;
};

Decimal ShortestDecimal(float x) {
    char text[64];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(x));
        if (std::strtof(text, nullptr) == x) break;
    }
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

// The points as integers: their shortest decimals scaled by one power of
// ten, the smallest that makes every coordinate whole.
std::vector<Row> IntegerPoints(const ProcessAg& e) {
    const int d = e.dimension;
    std::vector<std::vector<Decimal>> decimals(e.points.size(), std::vector<Decimal>(static_cast<std::size_t>(d)));
    int lowest = 0;
    bool any = false;
    for (std::size_t i = 0; i < e.points.size(); ++i) {
        for (int k = 0; k < d; ++k) {
            const float x = e.points[i].coordinates[k];
            if (x == 0.0f) continue;
            decimals[i][k] = ShortestDecimal(x);
            lowest = any ? std::min(lowest, decimals[i][k].exponent) : decimals[i][k].exponent;
            any = true;
        }
    }
    std::vector<Row> points(e.points.size(), Row(static_cast<std::size_t>(d)));
    for (std::size_t i = 0; i < e.points.size(); ++i) {
        for (int k = 0; k < d; ++k) {
            const Decimal& x = decimals[i][k];
            if (x.digits == 0) continue;
            Integer value = x.digits;
            for (int p = lowest; p < x.exponent; ++p) value *= 10;
            points[i][k] = value;
        }
    }
    return points;
}

// Fraction-free elimination of the rows in place; returns the rank, and the
// first `rank` rows then span the rows' space.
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

// Whether a normal lies in the upper half of the circle (angle in [0, pi)).
bool UpperHalf(const Row& u) { return u[1] > 0 || (u[1] == 0 && u[0] > 0); }

// Whether u comes before v by angle from the positive first axis.
bool BeforeByAngle(const Row& u, const Row& v) {
    const bool uUpper = UpperHalf(u);
    const bool vUpper = UpperHalf(v);
    if (uUpper != vUpper) return uUpper;
    return u[0] * v[1] - u[1] * v[0] > 0;
}

// The points each run of equal weights receives when the points are sorted
// by their projections on `first`, ties broken by `second`: the region's
// point of that order, up to rearrangements that do not move it.
std::vector<std::vector<Row>> BlocksAlong(const std::vector<Row>& points, const std::vector<float>& w, const Row& first,
                                          const Row& second) {
    const std::size_t n = points.size();
    std::vector<std::pair<std::pair<Integer, Integer>, std::size_t>> keyed(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Row& x = points[i];
        keyed[i] = {{first[0] * x[0] + first[1] * x[1], second[0] * x[0] + second[1] * x[1]}, i};
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<Row>> blocks;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || w[i] != w[i - 1]) blocks.emplace_back();
        blocks.back().push_back(points[keyed[i].second]);
    }
    for (std::vector<Row>& block : blocks) std::sort(block.begin(), block.end());
    return blocks;
}

// Whether the edges of a plane region, given by their exact normals, meet
// one after the other around it: between two edges that follow each other
// by angle the region has one vertex, so the orders along the first edge's
// normal turned towards the second and along the second's turned back give
// the same point. An edge missing between them would separate the two.
bool ClosedPolygon(const std::vector<Row>& points, const std::vector<float>& w, std::vector<Row> normals) {
    if (normals.size() < 3) return false;
    std::sort(normals.begin(), normals.end(), BeforeByAngle);
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const Row& a = normals[i];
        const Row& b = normals[(i + 1) % normals.size()];
        if (BlocksAlong(points, w, a, b) != BlocksAlong(points, w, b, a)) return false;
    }
    return true;
}

}  // namespace

bool ExactlyFacets(ProcessAg& engine, std::string& why) {
    const int d = engine.dimension;
    const int n = engine.pointCount;
    const std::vector<Row> points = IntegerPoints(engine);
    const std::vector<float>& w = engine.weights;
    std::set<Row> normals;
    std::vector<Row> inOrder;  // the exact normal of each facet
    std::vector<Integer> projection(static_cast<std::size_t>(n));
    const char* failure = nullptr;
    std::vector<double> approximate(static_cast<std::size_t>(n));
    engine.ForEachFacetWithOrder([&](std::size_t, Facet& f) {
        // The tied pairs, most nearly level on the facet first: the groups
        // of a careful walk are runs of points level within a tolerance,
        // which may hold a point that is only nearly level.
        for (int i = 0; i < n; ++i) {
            const std::vector<float>& x = engine.points[static_cast<std::size_t>(f.order[i])].coordinates;
            double sum = 0.0;
            for (int k = 0; k < d; ++k) sum += static_cast<double>(f.normal.coordinates[k]) * x[k];
            approximate[static_cast<std::size_t>(i)] = sum;
        }
        // Neighbouring positions whose points are level within rounding on
        // the facet's normal, the most nearly level first: d - 1 of them
        // with independent differences give the exact normal.
        std::vector<std::pair<double, int>> pairs;  // (gap, lower position)
        double extent = 0.0;
        for (int i = 0; i + 1 < n; ++i) extent = std::max(extent, std::fabs(approximate[i + 1] - approximate[i]));
        for (int q = 0; q + 1 < n; ++q) {
            const double gap = std::fabs(approximate[q + 1] - approximate[q]);
            if (gap <= 1e-5 * (std::fabs(approximate[q]) + extent)) pairs.emplace_back(gap, q);
        }
        std::sort(pairs.begin(), pairs.end());
        std::vector<Row> rows;
        for (const auto& pair : pairs) {
            if (static_cast<int>(rows.size()) == d - 1) break;
            const Row& a = points[static_cast<std::size_t>(f.order[pair.second])];
            const Row& b = points[static_cast<std::size_t>(f.order[pair.second + 1])];
            Row difference(static_cast<std::size_t>(d));
            for (int k = 0; k < d; ++k) difference[k] = b[k] - a[k];
            std::vector<Row> trial = rows;
            trial.push_back(difference);
            if (Eliminate(trial, d) == static_cast<int>(rows.size()) + 1) rows.push_back(std::move(difference));
        }
        if (static_cast<int>(rows.size()) != d - 1) {
            failure = "a facet whose tied points do not span a hyperplane exactly";
            return false;
        }
        Row normal = CrossOf(rows, d);
        // Oriented as the facet's normal, and reduced, so that one hyperplane
        // has one exact normal.
        double along = 0.0;
        for (int k = 0; k < d; ++k) along += normal[k].convert_to<double>() * f.normal.coordinates[k];
        Integer divisor = 0;
        for (int k = 0; k < d; ++k) divisor = boost::multiprecision::gcd(divisor, Integer(abs(normal[k])));
        for (int k = 0; k < d; ++k) {
            normal[k] /= divisor;
            if (along < 0.0) normal[k] = -normal[k];
        }
        for (int i = 0; i < n; ++i) {
            const Row& x = points[static_cast<std::size_t>(f.order[i])];
            Integer sum = 0;
            for (int k = 0; k < d; ++k) sum += normal[k] * x[k];
            projection[static_cast<std::size_t>(i)] = std::move(sum);
        }
        // Across each increase of the weights, no lower position above an
        // upper one: the running maximum against the least that follows.
        std::vector<Integer> least(static_cast<std::size_t>(n));
        least[static_cast<std::size_t>(n - 1)] = projection[static_cast<std::size_t>(n - 1)];
        for (int i = n - 2; i >= 0; --i) least[i] = std::min(least[i + 1], projection[i]);
        Integer highest = projection[0];
        for (int i = 1; i < n; ++i) {
            if (w[i] > w[i - 1] && highest > least[i]) {
                failure = "an order that does not sort the points exactly along the facet's normal";
                return false;
            }
            if (projection[i] > highest) highest = projection[i];
        }
        // The facet spans d - 1 dimensions: the points level with each other
        // on it at positions of different weights, rearranged, move the
        // region's point within it; their differences must span the
        // hyperplane, or the facet is a lower face seen at a nearby normal.
        std::vector<int> byLevel(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) byLevel[i] = i;
        std::sort(byLevel.begin(), byLevel.end(), [&](int a, int b) {
            return projection[static_cast<std::size_t>(a)] < projection[static_cast<std::size_t>(b)];
        });
        std::vector<Row> spanning;
        for (int a = 0; a < n;) {
            int b = a + 1;
            while (b < n && projection[static_cast<std::size_t>(byLevel[b])] == projection[static_cast<std::size_t>(byLevel[a])]) ++b;
            int first = n;
            int last = -1;
            for (int q = a; q < b; ++q) {
                first = std::min(first, byLevel[q]);
                last = std::max(last, byLevel[q]);
            }
            if (b - a >= 2 && w[last] > w[first]) {
                const Row& base = points[static_cast<std::size_t>(f.order[byLevel[a]])];
                for (int q = a + 1; q < b; ++q) {
                    const Row& x = points[static_cast<std::size_t>(f.order[byLevel[q]])];
                    Row difference(static_cast<std::size_t>(d));
                    for (int k = 0; k < d; ++k) difference[k] = x[k] - base[k];
                    spanning.push_back(std::move(difference));
                }
            }
            a = b;
        }
        if (Eliminate(spanning, d) != d - 1) {
            failure = "a facet whose level points do not span it: a lower face";
            return false;
        }
        inOrder.push_back(normal);
        if (!normals.insert(normal).second) {
            failure = "a hyperplane listed twice";
            return false;
        }
        return true;
    });
    if (failure != nullptr) {
        why = failure;
        return false;
    }
    if (d == 2 && !ClosedPolygon(points, w, inOrder)) {
        why = "two facets of the plane region that follow each other by angle but do not meet";
        return false;
    }
    return true;
}
