#pragma once
#include <cstddef>
#include <unordered_map>
#include <vector>
#include "quorvel/region.h"

namespace quorvel::detail {

// The (m-1)-volume of the polytope of every rearrangement of the m weights
// w[0..m-1]: the hull of the vectors of R^m whose coordinates are the
// weights in some order, in the hyperplane of their sum. 0 when the
// weights are all equal.
double RearrangementVolume(const float* w, std::size_t m);

// Facet areas in closed form from the tie records of a region (Region::ties),
// in four or more dimensions. A facet is the sum of the polytopes of its
// tie groups' rearrangements, in independent directions: the group of m
// points p_1..p_m with the weights w is the image of the rearrangement
// polytope of w under y -> sum y_j p_j, which scales its volume by the
// volume of the differences p_j - p_m over that of e_j - e_m (sqrt m). The
// facet's area is therefore |det| of all groups' differences with the unit
// normal, times the product of the rearrangement volumes over sqrt m, and
// its centroid the mean of its vertices (each group's polytope is symmetric
// under the rearrangements, which fix only its centre).
class TieMeasurer {
public:
    explicit TieMeasurer(const Region& region);
    TieMeasurer(const TieMeasurer&) = delete;
    TieMeasurer& operator=(const TieMeasurer&) = delete;

    // Whether every facet has records that give it in closed form: groups
    // within the weights and points, their dimensions adding up to d - 1,
    // and as many vertices as their rearrangements.
    bool Usable();
    // The (d-1)-volume of facet f, for a region found Usable.
    double Area(std::size_t f);

private:
    bool FacetUsable(std::size_t f) const;
    double VolumeAt(int start, int size);

    const Region& region_;
    std::size_t d_;
    std::unordered_map<long long, double> volumes_;  // by start * (d + 1) + size
    std::vector<double> rows_;                       // d x d
};

}  // namespace quorvel::detail
