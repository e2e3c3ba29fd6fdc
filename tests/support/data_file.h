#pragma once
#include <string>
#include <vector>
#include "support/point_cloud.h"

namespace qtest {

// The content of one data file of the library.
struct DataSet {
    std::string notion;
    float alpha = 1.0f;
    int dimension = 0;
    PointList points;
    std::vector<float> weights;  // only for "general"
};

// A small data set for runs whose region matters less than their course:
// "zonoid" with alpha 0.3 on RandomCloud(401, 20, 3).
DataSet SmallZonoidCloud();

// The data file text: notion, alpha, d, n, the weights for "general", then one
// point per line. Every number is written with the fewest significant digits
// (at most nine, "%.9g") that read back as the same float.
std::string FormatDataFile(const DataSet& data);

// Writes FormatDataFile(data) to path; false when the file cannot be written.
bool WriteDataFile(const std::string& path, const DataSet& data);

// Reads a well-formed data file back (the test's own reader, not the
// library's); false when the file is missing or ends early.
bool ReadDataFile(const std::string& path, DataSet* data);

}  // namespace qtest
