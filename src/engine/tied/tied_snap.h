#pragma once
#include <vector>
#include "engine/numerics/exact_arithmetic.h"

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

// A piece's order made exactly sorted along its snapped normal (`along`
// projects on it). Points nearer its hyperplane than the perturbation can
// lie on the wrong side of it in the perturbed walk's order; a stable sort
// puts them where they are, and keeps the order of exactly level points,
// so that each of the piece's tie groups (level by construction) stays
// together. `groupStarts` follow their groups.
void SortPieceExactly(const exact::ExactProjection& along, std::vector<int>& order, std::vector<int>& groupStarts);

// Whether `order` is sorted exactly along the normal `along` projects on.
bool SortedAlong(const exact::ExactProjection& along, const std::vector<int>& order);
