#pragma once
// Whether the query point lies on the boundary of the data's convex hull
// (or outside it), decided in exact arithmetic: a direction u with
// <u, z_i> <= 0 for every data point and < 0 for some. Then h(u) < 0 for
// every region whose weights are all positive, so that x lies in none of
// them: the depth is 0 for the notions whose weights at alpha > 0 are all
// positive ("ECH*", "geometrical").
#include <vector>
#include "depth/exact_inside.h"

namespace quorvel::depth {

// Tries `direction` as it is, then its projection off the data points that
// lie nearly on its hyperplane through x (so that they lie exactly on the
// result's). True when one of them is shown supporting.
bool ExactlySupporting(const ExactCloud& cloud, const std::vector<double>& direction);

}  // namespace quorvel::depth
