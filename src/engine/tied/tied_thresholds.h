#pragma once
// The thresholds of the tied method, each defined once, with the reason for
// it. Lengths are in units of the data's spread (the centred coordinates).

// Offsets of the perturbed points: far below the resolution of
// single-precision data, so that only exact ties are broken, and far above
// the rounding of the double-precision walk. The second is tried where the
// first fails.
constexpr double kTiedPerturbations[] = {1e-10, 1e-8};
// Tried last, where both fail: points rounded from collinear or coplanar
// ones lie within some 1e-11 of the hyperplanes of others, and the larger
// offsets move them across, which changes the region's facets there. The
// double-precision walk still follows offsets this small.
constexpr double kTiedFinePerturbation = 1e-12;
// Patterns of offsets tried after the first where all of its offsets fail,
// in the plane and in space (on data whose near-ties lie closer than the
// offsets; on 320 runs of points rounded from a line in space, the last
// needed was the seventh).
constexpr unsigned kTiedFurtherPatterns = 16;
// A tie group of the perturbed walk has at most d points; larger ones are
// not enumerated.
constexpr int kTiedLargestGroup = 10;
// The perturbed walk's crossings closer than this to the tie just made are
// its rounding: the offsets separate crossings by more.
constexpr double kTiedWalkTolerance = 1e-12;
// Ties of the original points are exact ties up to the rounding of the
// double-precision sums: corners of one facet closer than this are one
// (above space, where the corners are found in double).
constexpr double kTiedTieTolerance = 1e-9;
// A corner found in double lies this close to its facet's hyperplane, or
// the facet was snapped wrongly.
constexpr double kTiedVertexTolerance = 4.0 * kTiedTieTolerance;
// The facets' volumes times their normals sum to zero within this fraction
// of the volumes' sum: the facets close up.
constexpr double kTiedClosure = 1e-5;
