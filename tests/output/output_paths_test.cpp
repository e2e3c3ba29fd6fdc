#include <filesystem>
#include <string>
#include <gtest/gtest.h>
#include "output_files_fixture.h"

namespace {

using otest::MakeFacet;
using otest::MakeResult;
using otest::ReadFile;
using otest::TempDir;
using otest::Vertex;

const char* const kAllFiles[] = {
    "tmp_vrtheap.dat", "TRegion.dat",    "TRegion_bound.dat", "TRegion_vertices.dat", "TRegion_vertices_bound.dat",
    "tmp_vis_dt.dat",  "tmp_vis_fc.dat", "tmp_vis_rg.dat"};

ResultAg OneTriangle() {
    return MakeResult(
        3, {MakeFacet({0.6f, 0.0f, 0.8f}, -1.0f, {Vertex({0, 0, 1}), Vertex({1, 0, 0}), Vertex({0, 1, 0})})});
}

TEST(OutputPaths, AMissingDirectoryIsReportedWithoutWritingAnything) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string missing = dir.prefix() + "no-such-directory/";
    // Each writer on its own must notice.
    using Writer = void (ResultAg::*)(const char*, int);
    for (const Writer writer :
         {&ResultAg::PrintResultsHyperplanes, &ResultAg::PrintResults, &ResultAg::GLSceneToExport}) {
        ResultAg result = OneTriangle();
        (result.*writer)(missing.c_str(), 1);
        EXPECT_TRUE(result.outputFailed);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.prefix()));
}

TEST(OutputPaths, LongDirectoryPathsWork) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::string deep = dir.prefix();
    while (deep.size() < 300) deep += std::string(60, 'd') + "/";
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    ResultAg result = OneTriangle();

    otest::WriteAll(result, deep, 1);

    EXPECT_FALSE(result.outputFailed);
    EXPECT_EQ(ReadFile(deep + "TRegion.dat"), "0.6 0 0.8 -1\n");
    EXPECT_EQ(ReadFile(deep + "TRegion_vertices_bound.dat"),
              "( (0.000;0.000;1.000;) (1.000;0.000;0.000;) (0.000;1.000;0.000;)  )\n\n");
    EXPECT_EQ(ReadFile(deep + "tmp_vis_fc.dat"), "0 0 1\n1 0 0\n0 1 0\n");
    for (const char* name : kAllFiles) EXPECT_TRUE(std::filesystem::exists(deep + name)) << name;
}

// The directory string is used as it is: without a trailing separator the
// file names are glued to its last component.
TEST(OutputPaths, TheDirectoryStringIsAPrefix) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string prefix = dir.prefix() + "run7_";
    ResultAg result = OneTriangle();

    otest::WriteAll(result, prefix, 1);

    EXPECT_FALSE(result.outputFailed);
    for (const char* name : kAllFiles) EXPECT_TRUE(std::filesystem::exists(prefix + name)) << name;
}

}  // namespace
