#pragma once
#include <string>
#include <vector>
#include "support/region.h"

namespace qtest {

// The hyperplanes of "TRegion.dat" (or "TRegion_bound.dat"): one facet per
// line, d normal coordinates then the constant term. False with `error` set
// when the file is missing or a line does not hold d + 1 numbers.
bool ReadHyperplaneFile(const std::string& path, int d, std::vector<RegionFacet>* facets, std::string* error);

// The vertex groups of "TRegion_vertices.dat": "( (x;y;...;) (...)  )" per
// facet, groups separated by blank lines.
bool ReadVertexGroups(const std::string& path, std::vector<std::vector<Coordinates>>* groups, std::string* error);

// A region from the result files under the directory prefix `dir` (which
// ends with its separator): hyperplanes from "TRegion.dat", the k-th vertex
// group of "TRegion_vertices.dat" for the k-th facet.
bool ReadRegionFiles(const std::string& dir, int d, Region* region, std::string* error);

}  // namespace qtest
