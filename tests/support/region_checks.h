#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "support/point_cloud.h"
#include "support/region.h"

namespace qtest {

// How far a computed value may be from the oracle's. `value` bounds
// differences of projections and constant terms, `normal` the difference of
// two unit normals coordinate by coordinate.
struct Tolerance {
    double value = 1e-4;
    double normal = 1e-4;
};

// `relative` (by default 1e-4) times the data's scale (its largest absolute
// coordinate, at least 1), plus `rounding` for values that went through a
// file with few decimals.
Tolerance ToleranceFor(const PointList& points, double rounding = 0.0, double relative = 1e-4);

// The outcome of one check: what it looked at and what it found wrong.
struct CheckResult {
    std::string name;
    std::size_t examined = 0;
    std::size_t problemCount = 0;
    std::vector<std::string> problems;  // the first few, in full

    bool ok() const { return problemCount == 0; }
    void Add(std::string problem);
    std::string Describe() const;
};

// (a) Every facet has a unit normal and supports the region: the support
// function in the direction of its normal equals minus its constant term.
CheckResult CheckFacetsSupport(const Region& region, const PointList& points, const std::vector<double>& weights,
                               const Tolerance& tolerance);

// (b) No facet is listed twice: no two facets have the same hyperplane and
// the same vertices. (Large clouds have genuine neighbouring facets whose
// normals differ by less than 1e-4; their vertices tell them apart.)
CheckResult CheckNoRepeatedFacets(const Region& region, const Tolerance& tolerance);

// (c) Every facet has at least d vertices, every vertex lies on its facet's
// hyperplane and inside the half-space of every other facet.
CheckResult CheckVerticesOnFacets(const Region& region, const Tolerance& tolerance);

// (d) In every given unit direction the largest projection of the vertices
// equals the support function: no vertex of the region is missing and none
// lies outside it.
CheckResult CheckVertexCompleteness(const Region& region, const PointList& points, const std::vector<double>& weights,
                                    const std::vector<Coordinates>& directions, const Tolerance& tolerance);

// (e) For small n: the facets equal those of the convex hull of the points of
// all n! orderings, computed in double by an independent hull program.
CheckResult CheckAgainstHull(const Region& region, const PointList& points, const std::vector<double>& weights,
                             const Tolerance& tolerance);

// (f) The facets close up: the hull of each facet's vertices, within its
// hyperplane, has ridges, and each ridge lies on some other facet. A facet
// the walk missed leaves the ridges towards it uncovered.
CheckResult CheckRidgesShared(const Region& region, const Tolerance& tolerance);

// The distinct points of all n! orderings: sum of weights[i] times the point
// at position i, merged when they agree to 1e-9 of the data's scale.
std::vector<Coordinates> AllOrderingPoints(const PointList& points, const std::vector<double>& weights);

}  // namespace qtest
