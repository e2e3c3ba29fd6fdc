#pragma once
#include <vector>
#include "geometry/hull_messages.h"

// The corners of a facet of a d-dimensional polytope from candidate points on
// its hyperplane (unit `normal`, points row after row): candidates closer
// than `tolerance` count as one; d = 2: the two extremes along the facet;
// d = 3: the convex polygon in the facet's plane, corners in cyclic order,
// counter-clockwise seen from outside; d >= 4: the vertices of the
// (d-1)-dimensional hull. False when the corners span fewer than d - 1
// dimensions (a facet of no (d-1)-volume). For d >= 4 `volume` receives the
// facet's (d-1)-volume (0 for smaller d, where the corners give it).
// `messages` receives the hull computation's messages.
bool FacetCorners(int dimension, const std::vector<double>& normal, const std::vector<double>& candidates,
                  double tolerance, std::vector<double>& corners, double& volume, HullMessages& messages);

// An orthonormal basis of the hyperplane orthogonal to the unit `normal`:
// d - 1 rows of d coordinates.
std::vector<double> PlaneBasis(int dimension, const std::vector<double>& normal);
