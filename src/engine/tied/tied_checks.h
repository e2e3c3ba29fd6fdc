#pragma once
#include <cstddef>
#include <vector>

// A facet of the tied method as its own check sees it: unit normal, level
// n.x of the hyperplane and corners (row after row), in centred units.
struct TiedFacet {
    std::vector<double> normal;
    double level = 0.0;
    std::vector<double> corners;
    double volume = 0.0;  // the (d-1)-volume, given for d >= 4
};

// The sum of the facets' (d-1)-volumes times their unit normals, taken one
// facet at a time, so that the facets need not be kept for it. The volumes
// come from the corners for d = 2 (the two ends) and d = 3 (corners in
// cyclic order), and are given for d >= 4.
class Closure {
public:
    explicit Closure(int dimension);
    // Adds a facet: `normal` has d coordinates, `corners` are row after row.
    // A facet with other than two ends in the plane, or of no positive
    // volume above it, fails the whole sum.
    void Add(const double* normal, const std::vector<double>& corners, double volume);
    // Whether the sum vanishes within `relative` of the sum of the volumes.
    bool Closed(double relative) const;

private:
    std::size_t d_;
    std::vector<double> sum_;
    double total_ = 0.0;
    bool failed_ = false;
};

// Whether the facets close up (Closure over all of them).
bool Closed(const std::vector<TiedFacet>& facets, int dimension, double relative);
