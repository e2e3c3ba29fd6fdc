#pragma once
// Reading a data file of the library's own format, as `ComputeQuorvel` reads
// it, without computing anything: what a file declares and holds.
#include <string>
#include <vector>
#include "quorvel/export.h"
#include "quorvel/point.h"

namespace quorvel {

// The longest token the reader takes; a longer one is malformed.
constexpr int kDataFileMaxToken = 4096;

// A data file's contents. Values the file does not reach keep the defaults.
struct DataFile {
    // Every declared value was read: the file opened, was well formed and
    // did not end early.
    bool complete = false;
    int dimension = 3;
    int pointCount = 0;
    std::string notion;
    float alpha = 1.0f;
    std::vector<Point> points;   // in file order
    std::vector<float> weights;  // given only for the notion "general"
};

// Reads the file directory + fileName (directory empty or ending in '/').
QUORVEL_API DataFile ReadDataFile(const std::string& fileName, const std::string& directory);

}  // namespace quorvel
