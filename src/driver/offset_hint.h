#pragma once
// A hint for data whose spread is too fine for single precision at their
// magnitude (epoch seconds, coordinates near 1e8): the remedy is to subtract
// an offset before computing.
#include <string>

namespace quorvel::detail {

// " Column j (values near M) spans only S, ..." for the first column whose
// range covers fewer than 4096 steps of single precision at its magnitude;
// "" when every column is fine.
std::string OffsetHint(const float* points, int pointCount, int dimension);

}  // namespace quorvel::detail
