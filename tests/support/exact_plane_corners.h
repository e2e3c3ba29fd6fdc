#pragma once
#include <vector>
#include "support/point_cloud.h"
#include "support/support_function.h"

namespace qtest {

// The corners of a plane region in cyclic order, in rational arithmetic on
// the points and weights as given (both exactly, as binary fractions): the
// support point at a direction inside each arc between the directions at
// which two points tie, the arcs' directions taken as sums of their ends,
// so that no rounding can merge or split a corner. Consecutive arcs with the
// same support point give one corner; a joint between pieces of one edge is
// the support point of no arc, so the corners are the region's vertices and
// their number its edges. Rounded to double at the end.
std::vector<Coordinates> ExactPlaneCorners(const PointList& points, const std::vector<double>& weights);

}  // namespace qtest
