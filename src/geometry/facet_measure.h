#pragma once
#include <cstddef>
#include <vector>
#include "geometry/hull_messages.h"

namespace quorvel::detail {

class PullingTriangulation;

// The (d-1)-volume of a facet and its centroid (d coordinates), both from
// the facet's corners.
struct FacetMeasure {
    double area = 0.0;
    std::vector<double> centroid;
};

// Reused between the facets of one region: the scratch arrays and, in four
// or more dimensions, the hull computation's message file.
class FacetMeasurer {
public:
    explicit FacetMeasurer(int dimension);
    ~FacetMeasurer();
    FacetMeasurer(const FacetMeasurer&) = delete;
    FacetMeasurer& operator=(const FacetMeasurer&) = delete;

    // The facet with the unit `normal` (d floats) and `count` corners (rows
    // of d floats). d = 1: the point, area 1; d = 2: the segment between the
    // extreme corners; d = 3: the convex polygon of the corners; d >= 4: the
    // hull of the corners in the facet's hyperplane. A facet whose corners
    // span less than d - 1 dimensions has area 0.
    const FacetMeasure& Measure(const float* normal, float constant, const float* corners, std::size_t count);

    // The same for facet `facet` of a region whose face lattice `lattice`
    // knows: in d >= 4 its pulling triangulation, with the hull of its
    // corners only where the lattice does not hold together.
    const FacetMeasure& Measure(const float* normal, float constant, const float* corners, std::size_t count,
                                PullingTriangulation& lattice, std::size_t facet);

private:
    void MeasureSegment(std::size_t count);
    void MeasurePolygon(std::size_t count);
    void MeasureHull(std::size_t count);
    bool MeasureByLattice(const float* corners, std::size_t count);
    void PlaneBasisOf();
    void ToSpace(const double* planeCoordinates);

    int dimension_;
    FacetMeasure result_;
    std::vector<double> normal_;
    std::vector<double> basis_;      // d - 1 rows of d coordinates
    std::vector<double> reflector_;  // d >= 4: the reflection's vector
    double normalLength_ = 1.0;      // d >= 4: the length of the float normal
    std::vector<double> origin_;     // the corners' mean, d coordinates
    std::vector<double> projected_;  // corners in the hyperplane's coordinates, relative to origin_
    std::vector<double> scratch_;
    std::vector<std::size_t> order_;
    HullMessages messages_;  // the hull computations' messages
    // The facet's face lattice, while Measure with a lattice runs.
    PullingTriangulation* lattice_ = nullptr;
    std::size_t facet_ = 0;
    std::vector<std::size_t> simplices_;  // the facet's simplices, rows of its corners
    std::vector<double> relative_;        // d >= 4: corners less the triangulation's apex, plane coordinates
    std::vector<double> share_;           // d >= 4: per corner, its share of the volumes of its simplices
};

}  // namespace quorvel::detail
