/*
 * Holds the table of example files and rebuilds the data set of any entry from its parameters. The
 * clouds are generated from the stored seeds rather than kept as coordinates, so changing a seed,
 * count or dimension here changes the data.
 */
#include "support/example_catalog.h"

#include "support/point_cloud.h"

namespace qtest {

const std::vector<ExampleFile>& ExampleCatalog() {
    static const std::vector<ExampleFile> catalog = {
        {"zonoid_2d.dat", "zonoid", 0.3f, 2, 20, 101},   {"zonoid_3d.dat", "zonoid", 0.3f, 3, 20, 102},
        {"zonoid_4d.dat", "zonoid", 0.5f, 4, 12, 103},   {"ech_3d.dat", "ECH", 0.2f, 3, 12, 104},
        {"echstar_2d.dat", "ECH*", 0.5f, 2, 25, 105},    {"geometrical_3d.dat", "geometrical", 0.9f, 3, 12, 106},
        {"general_4d.dat", "general", 1.0f, 4, 10, 107},
    };
    return catalog;
}

void PrintTo(const ExampleFile& example, std::ostream* os) { *os << example.fileName; }

DataSet MakeExample(const ExampleFile& example) {
    DataSet data;
    data.notion = example.notion;
    data.alpha = example.alpha;
    data.dimension = example.dimension;
    data.points = RandomCloud(example.seed, example.pointCount, example.dimension);
    // A seed of their own for the weights: general_4d.dat takes its cloud from 107 and its weights
    // from 108.
    if (example.notion == "general") data.weights = RandomIncreasingWeights(example.seed + 1, example.pointCount);
    return data;
}

}  // namespace qtest
