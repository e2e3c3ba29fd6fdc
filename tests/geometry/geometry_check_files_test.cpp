// The bundled examples: each file in examples/ is exactly what the example
// generator writes, and a run of ComputeQuorvel on it returns QUORVEL_OK and
// writes "TRegion.dat" and "TRegion_vertices.dat" whose facets and vertices
// (three decimals) pass the oracle's checks: facets support the region, none
// is repeated, vertices lie on their facets and inside the region, reach the
// support function in every sampled direction, and every ridge lies on
// another facet.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "quorvel/quorvel.h"
#include "support/check_suite.h"
#include "support/data_file.h"
#include "support/example_catalog.h"
#include "support/result_files.h"
#include "support/temp_dir.h"

namespace qtest {
namespace {

std::string ExamplePath(const ExampleFile& example) {
    return std::string(QUORVEL_SOURCE_DIR) + "/examples/" + example.fileName;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ExampleTest : public ::testing::TestWithParam<ExampleFile> {};

TEST_P(ExampleTest, FileIsWhatTheGeneratorWrites) {
    const ExampleFile& example = GetParam();
    EXPECT_EQ(ReadText(ExamplePath(example)), FormatDataFile(MakeExample(example)))
        << example.fileName << " differs from the generator's output; rerun quorvel_make_examples examples/";
}

TEST_P(ExampleTest, RunThroughTheEntryPointWritesACorrectRegion) {
    const ExampleFile& example = GetParam();
    DataSet data;
    ASSERT_TRUE(ReadDataFile(ExamplePath(example), &data)) << example.fileName;

    TempDir dir;
    {
        std::ofstream copy(dir.Prefix() + example.fileName, std::ios::binary);
        copy << ReadText(ExamplePath(example));
    }
    std::string fileName = example.fileName;
    std::string dirPath = dir.Prefix();
    char* fileArg = fileName.data();
    char* dirArg = dirPath.data();
    int flag = 0;
    const int outcome = ComputeQuorvel(&fileArg, &dirArg, &flag);
    EXPECT_EQ(outcome, QUORVEL_OK) << QuorvelOutcomeMessage(outcome);

    Region region;
    std::string error;
    ASSERT_TRUE(ReadRegionFiles(dir.Prefix(), data.dimension, &region, &error)) << error;
    EXPECT_FALSE(region.facets.empty());

    // Vertices are written with three decimals: each coordinate is off by up
    // to 0.0005, a projection on a unit vector by up to 0.0005 sqrt(d).
    CheckSelection selection;
    selection.rounding = 0.0005 * std::sqrt(static_cast<double>(data.dimension)) + 1e-6;
    const std::string failed = FailedChecks(RunRegionChecks(region, data, selection));
    EXPECT_TRUE(failed.empty()) << example.fileName << ": " << region.facets.size() << " facets\n" << failed;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, ::testing::ValuesIn(ExampleCatalog()),
                         [](const ::testing::TestParamInfo<ExampleFile>& info) {
                             const std::string& name = info.param.fileName;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace qtest
