#pragma once
#include <vector>

// A facet of the tied method as its own check sees it: unit normal, level
// n.x of the hyperplane and corners (row after row), in centred units.
struct TiedFacet {
    std::vector<double> normal;
    double level = 0.0;
    std::vector<double> corners;
    double volume = 0.0;  // the (d-1)-volume, given for d >= 4
};

// Whether the facets close up: the sum of their (d-1)-volumes times their
// unit normals vanishes, within `relative` of the sum of the volumes. The
// volumes come from the corners for d = 2 (the two ends) and d = 3 (corners
// in cyclic order), and are given for d >= 4.
bool Closed(const std::vector<TiedFacet>& facets, int dimension, double relative);
