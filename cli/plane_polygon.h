#pragma once
// The outline of a two-dimensional region from the vertices of its facets.
#include <array>
#include <vector>

namespace quorvel_cli {

using PlanePoint = std::array<double, 2>;

// The convex hull of `points`, counter-clockwise, without repeated or
// collinear corners. Points that differ only by rounding (closer than a
// millionth of the points' extent) count as one; a single point, or two,
// come back as they are.
std::vector<PlanePoint> ConvexPolygon(std::vector<PlanePoint> points);

// The area of a polygon with corners in order (positive counter-clockwise).
double SignedArea(const std::vector<PlanePoint>& polygon);

}  // namespace quorvel_cli
