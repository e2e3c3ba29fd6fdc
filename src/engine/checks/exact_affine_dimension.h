#pragma once
// The dimension of the affine hull of single-precision points, decided
// exactly: each float is a whole multiple of a power of two, so the
// differences of the points are integer rows after one common scaling.
#include <cstddef>
#include <vector>

// The exact dimension of the affine hull of `points` (each `dimension`
// finite coordinates); -1 for none.
int ExactAffineDimension(const std::vector<const float*>& points, int dimension);

// The exact dimension of the space spanned by the differences within each
// group of points (the directions a facet's tie groups move along): two
// facets at one normal whose groups together span d - 1 dimensions lie in
// one hyperplane, though their groups sit at different levels. 0 for none.
int ExactGroupsDimension(const std::vector<std::vector<const float*>>& groups, int dimension);
