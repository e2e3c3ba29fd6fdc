/*
 * Evaluates the support function straight from the points and weights, with no use of facets or
 * vertices. SupportValue projects the point that SupportPoint finds, so the two always agree on
 * the chosen ordering. RandomUnitDirections supplies directions in which to probe it.
 */
#include "support/support_function.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace qtest {

double Dot(const Coordinates& a, const Coordinates& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) sum += a[i] * b[i];
    return sum;
}

double Dot(const std::vector<float>& a, const std::vector<float>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) sum += static_cast<double>(a[i]) * b[i];
    return sum;
}

Coordinates AsCoordinates(const std::vector<float>& v) { return Coordinates(v.begin(), v.end()); }

PointList RowsOf(const std::vector<float>& flat, int dimension) {
    const auto d = static_cast<std::size_t>(dimension);
    PointList rows;
    // A trailing incomplete row is dropped: 7 floats with dimension 3 give two rows. The dimension
    // must be at least 1, since i advances by it.
    for (std::size_t i = 0; i + d <= flat.size(); i += d) rows.emplace_back(flat.begin() + i, flat.begin() + i + d);
    return rows;
}

Coordinates SupportPoint(const PointList& points, const std::vector<double>& weights, const Coordinates& u) {
    // Points or weights beyond the shorter list are ignored.
    const std::size_t n = std::min(points.size(), weights.size());
    const std::size_t d = u.size();
    std::vector<double> projection(n);
    for (std::size_t i = 0; i < n; ++i) {
        double p = 0.0;
        for (std::size_t j = 0; j < d && j < points[i].size(); ++j) p += u[j] * points[i][j];
        projection[i] = p;
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorting indices leaves the points in place. Points with equal projections may come in either
    // order, which can change the returned point but not its projection on u, apart from rounding.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return projection[a] < projection[b]; });
    std::vector<double> sortedWeights(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(n));
    std::sort(sortedWeights.begin(), sortedWeights.end());

    Coordinates x(d, 0.0);
    // On a line with u = 1, points 1, 3, 2 and weights 0.5, 0.2, 0.3 give 0.2 * 1 + 0.3 * 2 + 0.5
    // * 3 = 2.3.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < d && j < points[order[i]].size(); ++j)
            x[j] += sortedWeights[i] * points[order[i]][j];
    return x;
}

double SupportValue(const PointList& points, const std::vector<double>& weights, const Coordinates& u) {
    return Dot(u, SupportPoint(points, weights, u));
}

std::vector<Coordinates> RandomUnitDirections(std::uint32_t seed, int count, int d) {
    std::mt19937 generator(seed);
    const double pi = std::acos(-1.0);
    // (k + 0.5) / 2^32 lies strictly inside (0, 1), so the logarithm is finite.
    auto uniform = [&generator] { return (static_cast<double>(generator()) + 0.5) / 4294967296.0; };
    std::vector<Coordinates> directions;
    directions.reserve(static_cast<std::size_t>(count));
    while (static_cast<int>(directions.size()) < count) {
        Coordinates u(static_cast<std::size_t>(d));
        // Independent normal coordinates have a joint density that depends only on the length, so
        // scaling to length 1 favours no direction.
        for (double& x : u) x = std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * pi * uniform());
        const double length = std::sqrt(Dot(u, u));
        // A vector this short is drawn again, because dividing by a length near 0 could give
        // meaningless coordinates.
        if (length < 1e-9) continue;
        for (double& x : u) x /= length;
        directions.push_back(std::move(u));
    }
    return directions;
}

}  // namespace qtest
