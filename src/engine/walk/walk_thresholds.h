#pragma once
// The thresholds of the walk, each defined once, with the reason for it.
#include <cmath>

// Thresholds of a turn: forward crossings must exceed `forward` (or 0 when a
// split group is released) and lie below `infinity`; backward ones lie at or
// below `-forward`.
template <typename T>
struct TurnLimits {
    T forward;
    T infinity;
};

// The single-precision walk, on the points as they are.

// Crossings closer than this are the rounding of a tie the turn has just
// made, not a new tie.
constexpr float kSingleForward = 1e-7f;
// Parameters this large are turns of all but a quarter: they count as no
// crossing ahead (exactly representable in single precision).
constexpr float kSingleInfinity = 1000001.0f;
constexpr TurnLimits<float> kSingleTurn{kSingleForward, kSingleInfinity};
// When crossing a ridge, the rotation is turned around only when its product
// with the split group's outer points is clearly negative, not zero rounded.
constexpr float kSingleOrientation = -0.00001f;
// A single-precision facet may disagree with its order by this fraction of
// the data's largest magnitude before the double-precision walk takes over.
constexpr double kSingleToleranceScale = 1e-4;

// The double-precision walk, on the centred points rescaled to a spread of 1,
// so that its thresholds hold whatever the data's offset and scale.

// Crossings closer than this are the rounding of the tie just made; an
// infinite parameter is a crossing a quarter turn ahead, which is taken.
constexpr TurnLimits<double> kPreciseTurn{1e-13, INFINITY};
// The rotation is turned around below this, as kSingleOrientation above.
constexpr double kPreciseOrientation = -1e-12;
// The largest disagreement of a facet with its order that the walk accepts.
constexpr double kPreciseTolerance = 1e-9;
