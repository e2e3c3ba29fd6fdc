#pragma once
#include "engine/setup/process_ag.h"

// Screens a set-up engine before the walk: QUORVEL_INVALID_ARGUMENT for
// non-finite coordinates or weights, QUORVEL_SINGLE_POINT when all weights
// are equal up to rounding (the region is the mean), QUORVEL_DEGENERATE_DATA
// when the points lie in a lower-dimensional affine subspace (up to the
// rounding of their coordinates), QUORVEL_NUMERICAL_BREAKDOWN when they are
// full-dimensional but thinner in some direction than the walk can resolve
// beside their largest coordinate, else QUORVEL_OK. Refusals found when the
// engine was built (its setupOutcome) come after non-finite coordinates.
int ScreenInput(const ProcessAg& engine);

// Whether the points are full-dimensional but thinner in some direction than
// the walk can resolve beside their largest coordinate (ScreenInput's
// QUORVEL_NUMERICAL_BREAKDOWN), and what that means, for the caller.
bool TooThinToResolve(const ProcessAg& engine);
extern const char* const kTooThinMessage;

// The largest absolute coordinate of the points: the scale of the walk's
// tolerances.
double DataScale(const ProcessAg& engine);
