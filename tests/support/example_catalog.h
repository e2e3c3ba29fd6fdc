#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>
#include "support/data_file.h"

namespace qtest {

// One bundled example data file and how it was generated.
struct ExampleFile {
    std::string fileName;  // under examples/
    std::string notion;
    float alpha;
    int dimension;
    int pointCount;
    std::uint32_t seed;  // of the cloud; the "general" weights use seed + 1
};

// For test parameters: the file name.
void PrintTo(const ExampleFile& example, std::ostream* os);

// The examples shipped in examples/.
const std::vector<ExampleFile>& ExampleCatalog();

// The data set of an example: RandomCloud(seed, n, d), and for "general"
// RandomIncreasingWeights(seed + 1, n).
DataSet MakeExample(const ExampleFile& example);

}  // namespace qtest
