#pragma once
#include "quorvel/process_ag.h"

// Screens a set-up engine before the walk: QUORVEL_INVALID_ARGUMENT for
// non-finite coordinates or weights, QUORVEL_SINGLE_POINT when all weights
// are equal (the region is the mean), QUORVEL_DEGENERATE_DATA when the points
// lie in a lower-dimensional affine subspace, else QUORVEL_OK.
int ScreenInput(const ProcessAg& engine);

// The largest absolute coordinate of the points: the scale of the walk's
// tolerances.
double DataScale(const ProcessAg& engine);
