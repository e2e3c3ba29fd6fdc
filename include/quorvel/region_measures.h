#pragma once
// Measures of a computed region: its volume, surface and barycenter, its
// distinct vertices (for meshes), and which points it contains.
#include <cstddef>
#include <vector>
#include "quorvel/region.h"

namespace quorvel {

// Volume (d-dimensional), surface (sum of facet (d-1)-volumes) and barycenter
// of the region as a solid, in double, exact for the region's facets and
// vertices. A single-point region: volume 0, surface 0, barycenter the point.
// A region that was not computed: all 0 / empty barycenter.
struct RegionMeasures {
    double volume = 0;
    double surface = 0;
    std::vector<double> barycenter;
};

// The distinct vertices of the region: each corner once (float coordinates as
// the region holds them), and for each vertex entry of region.vertices (facet
// after facet) the index of its distinct vertex, so facet i's corners are
// entryIndex[vertexStarts[i] .. vertexStarts[i+1]-1] (in 2D and 3D in cyclic
// order). Entries are one corner when they have one arrangement key
// (Region::vertexKeys): two corners closer than their float spacing (at an
// offset) stay two rows, with equal coordinates. Entries without a key are
// one corner when their coordinates are equal, or within 2^-20 of the
// region's size (its vertices' largest coordinate range). A corner takes the coordinates of its entry of least first
// coordinate, and the corners are numbered in ascending first coordinate.
// Throws std::length_error for a region of 2^32 vertex entries or more.
struct DistinctVertexTable {
    int dimension = 0;
    std::vector<float> coordinates;       // Count() * dimension
    std::vector<std::size_t> entryIndex;  // region.VertexCount() entries
    std::size_t Count() const { return dimension > 0 ? coordinates.size() / static_cast<std::size_t>(dimension) : 0; }
};
QUORVEL_API DistinctVertexTable DistinctVertices(const Region& region);

// In four or more dimensions the measures take each facet's area in closed
// form from the region's tie records (Region::ties) when it has them for
// every facet, as a computed region of data in general position does.
// Otherwise they take the facets' shapes from the region's distinct
// vertices: MeasureRegion(region) finds them itself, the second form takes
// them from a table the caller has (DistinctVertices of the same region)
// instead of finding them once more.
QUORVEL_API RegionMeasures MeasureRegion(const Region& region);
QUORVEL_API RegionMeasures MeasureRegion(const Region& region, const DistinctVertexTable& table);

// For each of `count` points (row after row, region.dimension coordinates): 1
// when the point satisfies every facet, normal . p + constant <= tolerance *
// scale, scale = the data's spread (largest coordinate range of
// region.sortedPoints; 1 when that is 0); 0 otherwise.
QUORVEL_API std::vector<unsigned char> Contains(const Region& region, const float* points, std::size_t count,
                                                double tolerance = 1e-6);

}  // namespace quorvel
