#include <filesystem>
#include <ostream>
#include <string>
#include <vector>
#include <unistd.h>
#include <gtest/gtest.h>
#include "output_files_fixture.h"

namespace {

using otest::FlagCase;
using otest::MakeFacet;
using otest::MakeResult;
using otest::ReadFile;
using otest::TempDir;
using otest::Vertex;

// Facet A (positive normal) with two vertices, facet B (negative normal) without any.
std::vector<Facet> TwoFacets() {
    return {MakeFacet({0.6f, 0.0f, 0.8f}, -1.0f, {Vertex({1.0f, 2.0f, 3.0f}), Vertex({-0.0004f, 0.5f, 1234.5678f})}),
            MakeFacet({0.0f, -1.0f, 0.0f}, 0.0f)};
}

const std::string kGroupA = "( (1.000;2.000;3.000;) (-0.000;0.500;1234.568;)  )\n\n";
const std::string kGroupB = "(  )\n\n";

class VertexFiles : public ::testing::TestWithParam<FlagCase> {};

TEST_P(VertexFiles, HoldTheExactGroups) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg result = MakeResult(3, TwoFacets());

    result.PrintResults(dir.prefix().c_str(), GetParam().flag);

    EXPECT_EQ(ReadFile(dir.file("TRegion_vertices.dat")), kGroupA + kGroupB);
    EXPECT_EQ(ReadFile(dir.file("TRegion_vertices_bound.dat")), GetParam().bound);
    EXPECT_FALSE(result.outputFailed);
}

INSTANTIATE_TEST_SUITE_P(Flags, VertexFiles,
                         ::testing::Values(FlagCase{1, kGroupA}, FlagCase{-1, kGroupB}, FlagCase{0, ""},
                                           FlagCase{-2, ""}));

TEST(VertexFiles, NoFacetsGiveEmptyFiles) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg result = MakeResult(3, {});
    result.PrintResults(dir.prefix().c_str(), 1);
    EXPECT_EQ(ReadFile(dir.file("TRegion_vertices.dat")), "");
    EXPECT_EQ(ReadFile(dir.file("TRegion_vertices_bound.dat")), "");
}

// Every coordinate is written, whatever the dimension; selection still reads
// at most three normal coordinates.
TEST(VertexFiles, OtherDimensions) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg four = MakeResult(4, {MakeFacet({0.5f, 0.5f, 0.5f, -0.5f}, 1.0f, {Vertex({1.0f, -2.0f, 0.0625f, 7.0f})})});
    four.PrintResults(dir.prefix().c_str(), 1);
    EXPECT_EQ(ReadFile(dir.file("TRegion_vertices_bound.dat")), "( (1.000;-2.000;0.062;7.000;)  )\n\n");

    ResultAg two = MakeResult(2, {MakeFacet({-0.6f, -0.8f}, 1.0f, {Vertex({0.5f, -1.25f}), Vertex({2.0f, 3.0f})})});
    two.PrintResults(dir.prefix().c_str(), -1);
    EXPECT_EQ(ReadFile(dir.file("TRegion_vertices_bound.dat")), "( (0.500;-1.250;) (2.000;3.000;)  )\n\n");
}

TEST(VertexFiles, ADecimalCommaLocaleDoesNotLeakIn) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg result = MakeResult(3, TwoFacets());
    const otest::CommaDecimalLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma can be had here";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');

    result.PrintResults(dir.prefix().c_str(), 1);

    EXPECT_EQ(ReadFile(dir.file("TRegion_vertices.dat")), kGroupA + kGroupB);
    EXPECT_EQ(std::localeconv()->decimal_point[0], ',') << "the host's locale must be left as it was";
}

TEST(VertexFiles, AnUncreatableFileIsSkippedAndReported) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::filesystem::create_directory(dir.file("TRegion_vertices.dat"));
    ResultAg result = MakeResult(3, TwoFacets());

    result.PrintResults(dir.prefix().c_str(), 1);

    EXPECT_TRUE(result.outputFailed);
    EXPECT_EQ(ReadFile(dir.file("TRegion_vertices_bound.dat")), kGroupA);
}

TEST(VertexFiles, AFailedWriteIsReported) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::filesystem::create_symlink("/dev/full", dir.file("TRegion_vertices_bound.dat"));
    ResultAg result = MakeResult(3, TwoFacets());

    result.PrintResults(dir.prefix().c_str(), 1);

    EXPECT_TRUE(result.outputFailed);
    EXPECT_EQ(ReadFile(dir.file("TRegion_vertices.dat")), kGroupA + kGroupB);
}

}  // namespace
