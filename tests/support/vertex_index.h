#pragma once
#include <cstddef>
#include <map>
#include <vector>
#include "support/region.h"

namespace qtest {

// The vertices of all facets of a region, bucketed on a grid so that the
// facets listing a vertex near a given point are found without a scan.
class VertexIndex {
public:
    // `radius` is the largest coordinate difference at which two vertices count as one.
    VertexIndex(const Region& region, double radius);

    // The facets (ascending, each once) that list a vertex within `radius`
    // of x in every coordinate.
    std::vector<std::size_t> FacetsNear(const Coordinates& x) const;

    // One representative of every group of vertices within `radius` of each other.
    std::vector<Coordinates> DistinctVertices() const;

private:
    struct Entry {
        std::size_t facet;
        std::size_t vertex;
    };
    std::vector<long long> Cell(const Coordinates& x) const;

    const Region& region_;
    double radius_;
    double cellSize_;
    std::map<std::vector<long long>, std::vector<Entry>> cells_;
};

}  // namespace qtest
