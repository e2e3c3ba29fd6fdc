#pragma once
#include <cstdint>
#include <vector>
#include "support/point_cloud.h"

namespace qtest {

using Coordinates = std::vector<double>;

double Dot(const Coordinates& a, const Coordinates& b);
// The same for rows of floats, summed in double precision.
double Dot(const std::vector<float>& a, const std::vector<float>& b);

// Floats as coordinates in double precision.
Coordinates AsCoordinates(const std::vector<float>& v);

// The rows of points stored one after the other, `dimension` floats each.
PointList RowsOf(const std::vector<float>& flat, int dimension);

// The point of the region farthest in direction u: the weighted sum of the
// points sorted by ascending projection on u, with the weights sorted
// ascending (by the rearrangement inequality this is the maximum over all
// orderings, whatever the order of the weights). Computed in double.
Coordinates SupportPoint(const PointList& points, const std::vector<double>& weights, const Coordinates& u);

// The support function h(u) = max over the region of u . x.
double SupportValue(const PointList& points, const std::vector<double>& weights, const Coordinates& u);

// `count` unit directions in d dimensions, uniform on the sphere, from a
// std::mt19937 seeded with `seed` (Box-Muller on explicitly mapped uniforms).
std::vector<Coordinates> RandomUnitDirections(std::uint32_t seed, int count, int d);

}  // namespace qtest
