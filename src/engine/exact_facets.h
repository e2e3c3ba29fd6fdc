#pragma once
// An exact check of facets whose ties come from rounded data: in integer
// arithmetic on the single-precision coordinates, so that no tolerance can
// take a chord across nearly collinear corners for a facet.
#include <string>
#include "quorvel/process_ag.h"

// Whether every finished facet, with its order, is exactly a facet's
// hyperplane of the data: d - 1 pairs of its tie groups (the most nearly
// level first) have independent differences, the order sorts the points
// exactly along their normal (oriented as the facet's; ties allowed) across
// every increase of the weights, so that the hyperplane supports the region
// exactly with those pairs level on it; and no two facets have the same
// exact normal. On failure `why` says what failed.
bool ExactlyFacets(ProcessAg& engine, std::string& why);
