/*
 * Tests a computed region against the support function and against itself. Each check walks the
 * facets, vertices or directions, counts what it examined and hands a text to Add for each
 * failure, so it reports several problems in one run instead of stopping at the first. The
 * tolerances come from ToleranceFor, which scales them with the data. Numeric tests are mostly
 * written as !(x <= tolerance), because a NaN makes the comparison false and is then reported
 * instead of passing.
 */
#include "support/region_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "support/format.h"
#include "support/vertex_index.h"

namespace qtest {

namespace {

constexpr std::size_t kProblemsKept = 12;

double Length(const Coordinates& x) { return std::sqrt(Dot(x, x)); }

double MaxNormalDifference(const Coordinates& a, const Coordinates& b) {
    double largest = 0.0;
    // The gap is the largest over single coordinates, not a Euclidean distance. It serves for
    // vertices as well as normals, and compares only the coordinates both vectors have.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

// Whether every vertex of each list lies within `tolerance` (in every
// coordinate) of a vertex of the other.
bool Covers(const std::vector<Coordinates>& a, const std::vector<Coordinates>& b, double tolerance) {
    // This looks one way only: each vertex of a needs a partner in b, and several may share one.
    // An empty a is covered by anything, so SameVertexSets has to call it in both directions.
    for (const auto& v : a) {
        bool found = false;
        for (const auto& w : b) found = found || MaxNormalDifference(v, w) <= tolerance;
        if (!found) return false;
    }
    return true;
}

bool SameVertexSets(const std::vector<Coordinates>& a, const std::vector<Coordinates>& b, double tolerance) {
    return Covers(a, b, tolerance) && Covers(b, a, tolerance);
}

}  // namespace

Tolerance ToleranceFor(const PointList& points, double rounding, double relative) {
    Tolerance t;
    // With a largest coordinate of 10, relative 1e-4 and no rounding, the value is 0.001; data
    // smaller than 1 still gets 0.0001. The normal tolerance keeps its default, since unit normals
    // do not grow with the data.
    t.value = relative * std::max(1.0, MaxAbsCoordinate(points)) + rounding;
    return t;
}

void CheckResult::Add(std::string problem) {
    // The count goes up even when the text is not kept, so ok() and Describe see the full number:
    // 15 problems leave 12 texts and a closing "...".
    ++problemCount;
    if (problems.size() < kProblemsKept) problems.push_back(std::move(problem));
}

std::string CheckResult::Describe() const {
    std::string text =
        name + ": " + std::to_string(problemCount) + " problem(s) in " + std::to_string(examined) + " item(s) examined";
    for (const auto& p : problems) text += "\n  " + p;
    if (problemCount > problems.size()) text += "\n  ...";
    return text;
}

CheckResult CheckFacetsSupport(const Region& region, const PointList& points, const std::vector<double>& weights,
                               const Tolerance& tolerance) {
    CheckResult result;
    result.name = "facets support the region";
    for (std::size_t f = 0; f < region.facets.size(); ++f) {
        const RegionFacet& facet = region.facets[f];
        ++result.examined;
        const double length = Length(facet.normal);
        if (!(std::fabs(length - 1.0) <= tolerance.normal)) {
            result.Add("facet " + std::to_string(f) + ": normal " + Format(facet.normal) + " has length " +
                       Format(length));
            // The support value scales with the length of the direction, so comparing it for a
            // normal of the wrong length would only report the same problem again.
            continue;
        }
        // The region lies where normal . x + constant <= 0, so its largest normal . x is
        // -constant. A support value of 2.5 therefore needs a constant of -2.5, and the sum is the
        // error.
        const double h = SupportValue(points, weights, facet.normal);
        if (!(std::fabs(h + facet.constant) <= tolerance.value))
            result.Add("facet " + std::to_string(f) + ": normal " + Format(facet.normal) + ", constant " +
                       Format(facet.constant) + ", but the support value is " + Format(h) + " (off by " +
                       Format(h + facet.constant) + ")");
    }
    return result;
}

CheckResult CheckNoRepeatedFacets(const Region& region, const Tolerance& tolerance) {
    CheckResult result;
    result.name = "no repeated facets";
    const auto& facets = region.facets;
    std::vector<std::size_t> byFirst(facets.size());
    std::iota(byFirst.begin(), byFirst.end(), std::size_t{0});
    auto first = [&](std::size_t i) { return facets[i].normal.empty() ? 0.0 : facets[i].normal[0]; };
    // Normals that agree in every coordinate also agree in the first, so after this sort the inner
    // loop can stop at the first larger gap. With first coordinates 0.1, 0.10005 and 0.3 and a
    // tolerance of 1e-4, only the first two are compared in full.
    std::sort(byFirst.begin(), byFirst.end(), [&](std::size_t a, std::size_t b) { return first(a) < first(b); });
    for (std::size_t a = 0; a < byFirst.size(); ++a) {
        ++result.examined;
        for (std::size_t b = a + 1; b < byFirst.size() && first(byFirst[b]) - first(byFirst[a]) <= tolerance.normal;
             ++b) {
            const RegionFacet& x = facets[byFirst[a]];
            const RegionFacet& y = facets[byFirst[b]];
            if (MaxNormalDifference(x.normal, y.normal) <= tolerance.normal &&
                std::fabs(x.constant - y.constant) <= tolerance.value &&
                SameVertexSets(x.vertices, y.vertices, tolerance.value)) {
                // The loop runs over sorted positions; the message needs the facets' places in the
                // region, smaller one first.
                const std::size_t i = std::min(byFirst[a], byFirst[b]);
                const std::size_t j = std::max(byFirst[a], byFirst[b]);
                result.Add("facets " + std::to_string(i) + " and " + std::to_string(j) + " share the hyperplane " +
                           Format(facets[i].normal) + " / " + Format(facets[i].constant));
            }
        }
    }
    return result;
}

CheckResult CheckVerticesOnFacets(const Region& region, const Tolerance& tolerance) {
    CheckResult result;
    result.name = "vertices lie on their facets and inside the region";
    const auto& facets = region.facets;
    for (std::size_t f = 0; f < facets.size(); ++f) {
        const RegionFacet& facet = facets[f];
        // A hyperplane in d dimensions needs d points to span it, so fewer cannot bound a facet.
        if (facet.vertices.size() < static_cast<std::size_t>(region.dimension))
            result.Add("facet " + std::to_string(f) + " has " + std::to_string(facet.vertices.size()) +
                       " vertices, fewer than the dimension");
        for (std::size_t k = 0; k < facet.vertices.size(); ++k) {
            const Coordinates& v = facet.vertices[k];
            ++result.examined;
            const double own = Dot(facet.normal, v) + facet.constant;
            if (!(std::fabs(own) <= tolerance.value))
                result.Add("facet " + std::to_string(f) + ", vertex " + std::to_string(k) + " " + Format(v) +
                           " is off its hyperplane by " + Format(own));
        }
    }
    // Every vertex inside every facet's half-space; vertices listed by several
    // facets (equal to float noise) are tested once. Regions with so many
    // vertices and facets that all pairs would take minutes test every
    // stride-th vertex against every facet.
    const std::size_t d = static_cast<std::size_t>(region.dimension);
    std::vector<double> planes;  // d normal coordinates and the constant per facet
    for (const auto& facet : facets) {
        // Missing coordinates are filled with 0 so that each facet takes exactly d + 1 entries,
        // which the indexing below relies on.
        for (std::size_t j = 0; j < d; ++j) planes.push_back(j < facet.normal.size() ? facet.normal[j] : 0.0);
        planes.push_back(facet.constant);
    }
    const VertexIndex index(region, 1e-3 * tolerance.value);
    const std::vector<Coordinates> distinct = index.DistinctVertices();
    constexpr double kPairBudget = 2e9;
    const double pairs = static_cast<double>(distinct.size()) * static_cast<double>(facets.size());
    // For example, 5e9 pairs give ceil(2.5) = 3, so every third distinct vertex is tested, still
    // against all facets.
    const std::size_t stride = pairs > kPairBudget ? static_cast<std::size_t>(std::ceil(pairs / kPairBudget)) : 1;
    for (std::size_t i = 0; i < distinct.size(); i += stride) {
        const Coordinates& v = distinct[i];
        if (v.size() != d) continue;  // reported with its facet's vertex count
        for (std::size_t g = 0; g < facets.size(); ++g) {
            // With d = 3, facet 2 occupies entries 8 to 11 and its constant is entry 11.
            const double* plane = &planes[g * (d + 1)];
            double excess = plane[d];
            for (std::size_t j = 0; j < d; ++j) excess += plane[j] * v[j];
            // Only a positive excess is outside; a vertex may lie any distance inside. The first
            // facet that fails ends the search, so a vertex is reported at most once here.
            if (!(excess <= tolerance.value)) {
                result.Add("vertex " + Format(v) + " lies outside facet " + std::to_string(g) + " " +
                           Format(facets[g].normal) + " by " + Format(excess));
                break;
            }
        }
    }
    return result;
}

CheckResult CheckVertexCompleteness(const Region& region, const PointList& points, const std::vector<double>& weights,
                                    const std::vector<Coordinates>& directions, const Tolerance& tolerance) {
    CheckResult result;
    result.name = "vertices reach the support function in every direction";
    const std::vector<Coordinates> vertices = VertexIndex(region, 1e-3 * tolerance.value).DistinctVertices();
    for (const Coordinates& u : directions) {
        ++result.examined;
        // Starting from minus infinity makes a region without vertices fail in each direction,
        // where a start of 0 could pass by chance. The comparison below is two-sided: too small a
        // reach means a missing vertex, too large a one means a vertex outside.
        double reached = -std::numeric_limits<double>::infinity();
        for (const auto& v : vertices) reached = std::max(reached, Dot(u, v));
        const double h = SupportValue(points, weights, u);
        if (!(std::fabs(reached - h) <= tolerance.value))
            result.Add("direction " + Format(u) + ": the vertices reach " + Format(reached) +
                       ", the support value is " + Format(h) + " at " + Format(SupportPoint(points, weights, u)));
    }
    return result;
}

}  // namespace qtest
