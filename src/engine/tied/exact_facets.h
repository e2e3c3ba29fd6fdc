#pragma once
// The exact check of the tied method's facets, whose ties come from rounded
// data: in integer arithmetic on the data's decimals (the shortest decimal
// that reads back as each single-precision coordinate, as the data were
// recorded), so that no tolerance can take a chord across nearly collinear
// corners for a facet.
#include <string>
#include "engine/setup/process_ag.h"

// Whether every finished facet, with its order, is exactly a facet of the
// data: d - 1 neighbouring pairs of its order that are level within
// rounding (the most nearly level first) have independent differences; the
// order sorts the points exactly along their normal (oriented as the
// facet's; ties allowed) across every increase of the weights, so that the
// hyperplane supports the region exactly; the points level with each other
// on it at positions of different weights span it (it is no lower face);
// and no two facets have the same exact normal. On failure `why` says what
// failed.
bool CertifyTiedFacetsExactly(ProcessAg& engine, std::string& why);
