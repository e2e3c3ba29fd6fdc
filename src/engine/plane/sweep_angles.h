#pragma once
// Angles of a direction turning counter-clockwise in the plane, u(t) =
// (cos t, sin t), and when two points' projections on it cross.
//
// For points a and b, (a - b) . u(t) = |a - b| cos(t - phi), phi being the
// angle of a - b: a projects above b for t within a quarter turn of phi, and
// the two cross a quarter turn on either side. Every decision is made from
// phi in double precision; one that lies within kSweepMargin of a crossing
// is too close to call, and the caller gives up rather than guess.
#include <cmath>

namespace plane {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kQuarter = 0.5 * kPi;

// Above the rounding of the angles (an atan2 and a few sums of numbers
// below 4 pi, some units of 2e-15 each) and of the double-precision walk's
// crossing parameters, which it forms from the same differences: decisions
// outside the margin are the walk's too. Far below the spacing of crossings.
constexpr double kSweepMargin = 1e-13;

// x moved by whole turns into [-pi, pi).
inline double Wrapped(double x) {
    x = std::fmod(x + kPi, kTwoPi);
    if (x < 0.0) x += kTwoPi;
    return x - kPi;
}

// How a pair stands at an angle: which of the two projects higher, and how
// far ahead their next crossing lies.
struct PairState {
    bool decided = false;  // false: a crossing lies within the margin
    bool firstAbove = false;
    double untilCrossing = 0.0;  // > 0 when decided
};

// The pair (a, b), given by the difference a - b, at angle t.
inline PairState StateAt(double dx, double dy, double t) {
    PairState s;
    if (dx == 0.0 && dy == 0.0) return s;  // equal points never cross
    const double delta = Wrapped(t - std::atan2(dy, dx));
    const double magnitude = std::fabs(delta);
    if (std::fabs(magnitude - kQuarter) < kSweepMargin) return s;
    s.firstAbove = magnitude < kQuarter;
    if (s.firstAbove) {
        s.untilCrossing = kQuarter - delta;
    } else if (delta > 0.0) {
        s.untilCrossing = 3.0 * kQuarter - delta;
    } else {
        s.untilCrossing = -kQuarter - delta;
    }
    s.decided = s.untilCrossing > kSweepMargin;
    return s;
}

}  // namespace plane
