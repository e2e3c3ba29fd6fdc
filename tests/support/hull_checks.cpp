// The checks that compare a computed region with convex hulls: the hull of
// all ordering points (small n) and the hulls of the facets' own vertices.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "support/convex_hull.h"
#include "support/format.h"
#include "support/region_checks.h"
#include "support/vertex_index.h"

namespace qtest {

namespace {

double MaxDifference(const Coordinates& a, const Coordinates& b) {
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

bool Matches(const Coordinates& normal, double constant, const Hyperplane& h, const Tolerance& tolerance) {
    return MaxDifference(normal, h.normal) <= tolerance.normal && std::fabs(constant - h.offset) <= tolerance.value;
}

// d-1 orthonormal vectors spanning the hyperplane orthogonal to the unit
// vector n, by Gram-Schmidt on the coordinate axes.
std::vector<Coordinates> HyperplaneBasis(const Coordinates& normal) {
    const std::size_t d = normal.size();
    // A single-precision normal is unit only to about 1e-7: taken as it is,
    // an axis in the span of the normal and the basis so far would keep a
    // residue of that size and pass for a new direction.
    Coordinates n = normal;
    const double norm = std::sqrt(Dot(n, n));
    for (double& x : n) x /= norm;
    std::vector<Coordinates> basis;
    for (std::size_t axis = 0; axis < d && basis.size() + 1 < d; ++axis) {
        Coordinates e(d, 0.0);
        e[axis] = 1.0;
        // Twice, so that the residue is at the level of double rounding.
        for (int pass = 0; pass < 2; ++pass) {
            const double along = Dot(e, n);
            for (std::size_t j = 0; j < d; ++j) e[j] -= along * n[j];
            for (const auto& b : basis) {
                const double c = Dot(e, b);
                for (std::size_t j = 0; j < d; ++j) e[j] -= c * b[j];
            }
        }
        const double length = std::sqrt(Dot(e, e));
        if (length < 1e-6) continue;
        for (double& x : e) x /= length;
        basis.push_back(std::move(e));
    }
    return basis;
}

// The vertex sets of the ridges of a facet, found as the facets of the hull
// of its vertices within its own hyperplane. Empty with `error` set when the
// vertices do not span a (d-1)-dimensional face.
std::vector<std::vector<std::size_t>> FacetRidges(const RegionFacet& facet, int d, const Tolerance& tolerance,
                                                  std::string* error) {
    std::vector<std::vector<std::size_t>> ridges;
    const auto basis = HyperplaneBasis(facet.normal);
    std::vector<Coordinates> projected;
    for (const auto& v : facet.vertices) {
        Coordinates y;
        for (const auto& b : basis) y.push_back(Dot(v, b));
        projected.push_back(std::move(y));
    }
    if (d == 2) {
        // The facet is a segment and its ridges are its two end points.
        if (projected.size() < 2) {
            *error = "fewer than two vertices";
            return ridges;
        }
        double low = projected[0][0];
        double high = projected[0][0];
        for (const auto& y : projected) {
            low = std::min(low, y[0]);
            high = std::max(high, y[0]);
        }
        // Genuine edges can be shorter than the tolerance; only an extent at
        // the level of float noise means the vertices are one point.
        const double noise = 1e-3 * tolerance.value;
        if (high - low <= noise) {
            *error = "its vertices span only " + Format(high - low);
            return ridges;
        }
        std::vector<std::size_t> atLow;
        std::vector<std::size_t> atHigh;
        for (std::size_t k = 0; k < projected.size(); ++k) {
            if (projected[k][0] - low <= noise) atLow.push_back(k);
            if (high - projected[k][0] <= noise) atHigh.push_back(k);
        }
        ridges.push_back(atLow);
        ridges.push_back(atHigh);
        return ridges;
    }
    const HullResult hull = ConvexHull(projected, d - 1, tolerance.value * 0.01);
    if (!hull.ok) {
        *error = hull.error.substr(0, hull.error.find('\n'));
        if (error->empty()) *error = "its vertices do not span a face of dimension d-1";
        return ridges;
    }
    // The hull program's own vertices of each ridge: a tolerance band would
    // join nearly collinear neighbouring edges into one.
    for (const auto& h : hull.facets) ridges.push_back(h.vertices);
    return ridges;
}

}  // namespace

std::vector<Coordinates> AllOrderingPoints(const PointList& points, const std::vector<double>& weights) {
    const std::size_t n = std::min(points.size(), weights.size());
    const std::size_t d = n ? points[0].size() : 0;
    const double quantum = 1e-9 * std::max(1.0, MaxAbsCoordinate(points));
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::set<std::vector<long long>> seen;
    std::vector<Coordinates> distinct;
    do {
        Coordinates x(d, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < d; ++j) x[j] += weights[i] * points[order[i]][j];
        std::vector<long long> key;
        for (double c : x) key.push_back(std::llround(c / quantum));
        if (seen.insert(std::move(key)).second) distinct.push_back(std::move(x));
    } while (std::next_permutation(order.begin(), order.end()));
    return distinct;
}

CheckResult CheckAgainstHull(const Region& region, const PointList& points, const std::vector<double>& weights,
                             const Tolerance& tolerance) {
    CheckResult result;
    result.name = "facets equal those of the hull of all ordering points";
    if (points.size() > 8) {
        result.Add("refused: " + std::to_string(points.size()) + " points give too many orderings");
        return result;
    }
    const HullResult hull = ConvexHull(AllOrderingPoints(points, weights), region.dimension, tolerance.value * 0.01);
    if (!hull.ok) {
        result.Add("the hull of the ordering points could not be computed: " + hull.error.substr(0, 200));
        return result;
    }
    for (const Hyperplane& h : hull.facets) {
        ++result.examined;
        bool found = false;
        for (const auto& facet : region.facets) found = found || Matches(facet.normal, facet.constant, h, tolerance);
        if (!found) result.Add("hull facet " + Format(h.normal) + " / " + Format(h.offset) + " was not computed");
    }
    for (std::size_t f = 0; f < region.facets.size(); ++f) {
        const RegionFacet& facet = region.facets[f];
        bool found = false;
        for (const Hyperplane& h : hull.facets) found = found || Matches(facet.normal, facet.constant, h, tolerance);
        if (!found)
            result.Add("computed facet " + std::to_string(f) + " " + Format(facet.normal) + " / " +
                       Format(facet.constant) + " is no hull facet");
    }
    if (hull.facets.size() != region.facets.size())
        result.Add("the hull has " + std::to_string(hull.facets.size()) + " facets, the region " +
                   std::to_string(region.facets.size()));
    return result;
}

CheckResult CheckRidgesShared(const Region& region, const Tolerance& tolerance) {
    CheckResult result;
    result.name = "every ridge of a facet lies on another facet";
    const auto& facets = region.facets;
    const VertexIndex index(region, tolerance.value);
    for (std::size_t f = 0; f < facets.size(); ++f) {
        std::string error;
        const auto ridges = FacetRidges(facets[f], region.dimension, tolerance, &error);
        if (ridges.empty()) {
            result.Add("facet " + std::to_string(f) + " " + Format(facets[f].normal) + " has no ridges: " + error);
            continue;
        }
        for (const auto& ridge : ridges) {
            ++result.examined;
            // A facet that holds the ridge lists the ridge's first vertex.
            bool shared = false;
            if (ridge.empty()) {
                result.Add("facet " + std::to_string(f) + " has a ridge without vertices");
                continue;
            }
            for (std::size_t g : index.FacetsNear(facets[f].vertices[ridge.front()])) {
                if (g == f || shared) continue;
                bool containsAll = true;
                for (std::size_t k : ridge)
                    if (!(std::fabs(Dot(facets[g].normal, facets[f].vertices[k]) + facets[g].constant) <=
                          tolerance.value)) {
                        containsAll = false;
                        break;
                    }
                shared = containsAll;
            }
            if (!shared) {
                std::string where;
                for (std::size_t k : ridge) where += " " + Format(facets[f].vertices[k]);
                result.Add("facet " + std::to_string(f) + " " + Format(facets[f].normal) +
                           ": no other facet holds its ridge through" + where);
            }
        }
    }
    return result;
}

}  // namespace qtest
