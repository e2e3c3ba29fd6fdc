#pragma once
#include <vector>
#include "engine/tied/exact_arithmetic.h"

// The exact normal of a facet of the perturbed points, from the original
// points (as integers) of its tie groups: the hyperplane their differences
// span, reduced and on the side of `orientation` (the perturbed normal).
// False when the differences span fewer than d - 1 dimensions: the facet
// snaps to a sliver of no (d-1)-volume. `small` is
// exact::PointsInSixtyFourBits(points), with which small differences are
// taken in machine integers.
bool SnappedNormal(const std::vector<exact::Row>& points, const std::vector<long long>& small,
                   const std::vector<int>& order, const std::vector<int>& groupStarts,
                   const std::vector<int>& groupSizes, const std::vector<double>& orientation, int dimension,
                   exact::Row& normal);
