#pragma once
#include <vector>
#include "support/support_function.h"

namespace qtest {

// One facet of a computed region: its hyperplane normal . x + constant = 0
// (unit normal pointing out of the region) and its vertices.
struct RegionFacet {
    Coordinates normal;
    double constant = 0.0;
    std::vector<Coordinates> vertices;
};

// A computed region, as the library produced it.
struct Region {
    int dimension = 0;
    int outcome = 0;
    std::vector<RegionFacet> facets;
};

}  // namespace qtest
