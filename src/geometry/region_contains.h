#pragma once
#include <cstddef>
#include "quorvel/region.h"

namespace quorvel::detail {

// Contains, written into inside[0 .. count-1]; allocates nothing.
void ContainsInto(const Region& region, const float* points, std::size_t count, double tolerance,
                  unsigned char* inside);

}  // namespace quorvel::detail
