#pragma once
#include <cstddef>
#include <vector>

// The hull of a few points in three dimensions (rows of three doubles):
// its faces are the planes through three of the points with every point on
// one side within `tolerance`, its corners the corners of those faces'
// polygons (points within `tolerance` of a face's edge are none). For at
// most kSmallHullPoints points this costs less than setting up a general
// hull computation, which the facets of four-dimensional regions would do
// hundreds of thousands of times.
// `corners` receives the indices of the corners, ascending, and `volume`
// the hull's volume. False when the points span less than three dimensions
// or the faces found do not close up (then a general hull computation
// decides).
constexpr std::size_t kSmallHullPoints = 16;
bool SmallHull3(const double* points, std::size_t count, double tolerance, std::vector<std::size_t>& corners,
                double& volume);
