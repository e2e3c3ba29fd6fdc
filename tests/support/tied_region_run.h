#pragma once
#include <string>
#include <vector>
#include "support/data_file.h"
#include "support/region.h"

namespace qtest {

// Runs the engine's tied method on a data set (compact facets, as the
// library's entry points store them) and reads back the facets and their
// vertices; `seconds` is the wall time of the method.
struct TiedRun {
    Region region;
    double seconds = 0.0;
};
TiedRun ComputeTiedRegionInMemory(const DataSet& data);

// The vertices of a plane region in cyclic order, found without the engine:
// the support points at one direction inside each arc between consecutive
// directions at which two data points tie (every vertex is the support
// point of such an open arc).
std::vector<Coordinates> PlaneRegionCorners(const PointList& points, const std::vector<double>& weights);

// The numeric columns of a CSV table with a header line, as points of the
// chosen columns; false when the file cannot be read.
bool ReadCsvColumns(const std::string& path, const std::vector<int>& columns, PointList* points);

// The data set of `notion` and `alpha` on the chosen columns of a real
// table of tests/data/real/ (`file`, such as "women.csv"); a failure of
// the test when the table cannot be read.
DataSet RealTable(const std::string& file, const std::vector<int>& columns, const std::string& notion, float alpha);

}  // namespace qtest
