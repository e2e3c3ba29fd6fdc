#pragma once
#include "quorvel/region.h"

namespace quorvel::detail {

// The data's spread: the largest coordinate range of the region's points, 1
// when that is 0 (or there are no points).
double DataSpread(const Region& region);

}  // namespace quorvel::detail
