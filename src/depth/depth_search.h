#pragma once
// Depth by a search over the levels of a notion, each step certified, and
// membership in one region.
//
// The regions shrink as alpha grows (their support functions fall with
// alpha in every direction), so membership decides on which side of the
// depth a level lies. The search starts at the hull (outside it the depth
// is 0) and at the mean (depth 1), then moves down from above: a direction
// u that shows x outside the region of the level tested also shows it
// outside every region whose support function in u is still below <u, x>;
// the lowest such level, found on u's sorted projections alone, is the next
// upper bound, and the level just below it is tested next. "ECH" has
// regions only at alpha = 1/m and is searched over m, so its depths are
// exact; "ECH*" and "geometrical" end when the bounds are 1e-9 apart.
// The steps use the master's double-precision answers; the final lower bound
// is then decided exactly (at and, where needed, below it), and every upper
// bound is proven for the notion's weights as defined.
#include <vector>
#include "depth/centred_cloud.h"
#include "depth/exact_inside.h"
#include "depth/level_weights.h"
#include "depth/point_answer.h"

namespace quorvel::depth {

// "ECH", "ECH*" or "geometrical".
PointAnswer SearchDepth(Notion notion, const CentredCloud& cloud);

// Membership in one region (`integers`: its exact weights as integers):
// value 1 inside, 0 outside.
PointAnswer MembershipOf(const CentredCloud& cloud, const RegionLevel& region, const IntegerWeights& integers);

}  // namespace quorvel::depth
