#pragma once
#include <string>
#include <vector>
#include "support/support_function.h"

namespace qtest {

// A hyperplane normal . x + offset = 0 with a unit normal.
struct Hyperplane {
    Coordinates normal;
    double offset = 0.0;
    std::vector<std::size_t> vertices;  // indices of the input points that span it
};

struct HullResult {
    bool ok = false;
    std::string error;               // the hull program's message when !ok
    std::vector<Hyperplane> facets;  // outward unit normals
};

// The facets of the convex hull of points in `dimension` >= 2 dimensions.
// Facets whose hyperplanes agree to 1e-7 in the normal and `offsetTolerance`
// in the offset are merged into one, with the union of their vertices.
HullResult ConvexHull(const std::vector<Coordinates>& points, int dimension, double offsetTolerance);

// Volume, surface area and centroid of the convex hull of points in
// `dimension` >= 2 dimensions, and its number of vertices, from qhull's own
// hull (its facets triangulated, each coned to qhull's interior point).
struct HullMeasures {
    bool ok = false;
    double volume = 0.0;
    double area = 0.0;
    Coordinates centroid;
    std::size_t vertexCount = 0;
};
HullMeasures MeasureHull(const std::vector<Coordinates>& points, int dimension);

}  // namespace qtest
