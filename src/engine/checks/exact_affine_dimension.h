#pragma once
// The dimension of the affine hull of single-precision points, decided
// exactly: each float is a whole multiple of a power of two, so the
// differences of the points are integer rows after one common scaling.
#include <cstddef>
#include <vector>

// The exact dimension of the affine hull of `points` (each `dimension`
// finite coordinates); -1 for none.
int ExactAffineDimension(const std::vector<const float*>& points, int dimension);
