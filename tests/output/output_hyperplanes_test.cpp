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

// Facet A leans to the positive side, facet B to the negative side and
// passes through the origin (constant term -0).
std::vector<Facet> TwoFacets() {
    return {MakeFacet({0.6f, 0.0f, 0.8f}, -1.0f, {Vertex({1.0f, 2.5f, -3.0f}), Vertex({1e-05f, 0.5f, 1.0f / 3.0f})}),
            MakeFacet({0.0f, -1.0f, 0.0f}, -0.0f, {Vertex({123456789.0f, -0.0f, 0.25f})})};
}

class HyperplaneFiles : public ::testing::TestWithParam<FlagCase> {};

TEST_P(HyperplaneFiles, HoldTheExactLines) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg result = MakeResult(3, TwoFacets());

    result.PrintResultsHyperplanes(dir.prefix().c_str(), GetParam().flag);

    EXPECT_EQ(ReadFile(dir.file("tmp_vrtheap.dat")), "1 2.5 -3 \n1e-05 0.5 0.333333 \n1.23457e+08 -0 0.25 \n");
    EXPECT_EQ(ReadFile(dir.file("TRegion.dat")), "0.6 0 0.8 -1\n0 -1 0 -0\n");
    EXPECT_EQ(ReadFile(dir.file("TRegion_bound.dat")), GetParam().bound);
    EXPECT_FALSE(result.outputFailed);
}

INSTANTIATE_TEST_SUITE_P(Flags, HyperplaneFiles,
                         ::testing::Values(FlagCase{1, "0.6 0 0.8 -1\n"}, FlagCase{-1, "0 -1 0 -0\n"}, FlagCase{0, ""},
                                           FlagCase{2, ""}));

TEST(HyperplaneFiles, NoFacetsGiveEmptyFiles) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg result = MakeResult(3, {});
    result.PrintResultsHyperplanes(dir.prefix().c_str(), 1);
    for (const char* name : {"tmp_vrtheap.dat", "TRegion.dat", "TRegion_bound.dat"}) {
        EXPECT_EQ(ReadFile(dir.file(name)), "") << name;
    }
}

// Selection reads the first three normal coordinates, or as many as there are.
TEST(HyperplaneFiles, SelectionUsesTheFirstThreeCoordinatesAtMost) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    struct Case {
        std::vector<float> normal;
        bool forPlusOne;
        bool forMinusOne;
    };
    const std::vector<Case> cases = {
        {{0.5f, 0.5f, 0.5f, -0.5f}, true, false},  // the fourth coordinate is not looked at
        {{-0.5f, -0.5f, 0.0f, 0.5f}, false, true},
        {{0.0f, 0.0f, 0.0f, 1.0f}, true, true},
        {{0.6f, 0.8f}, true, false},  // d = 2: both coordinates, nothing beyond
        {{-0.6f, -0.8f}, false, true},
        {{0.6f, -0.8f}, false, false},
        {{1.0f}, true, false},
    };
    for (const Case& c : cases) {
        for (const int flag : {1, -1}) {
            ResultAg result = MakeResult(static_cast<int>(c.normal.size()), {MakeFacet(c.normal, 2.0f)});
            result.PrintResultsHyperplanes(dir.prefix().c_str(), flag);
            const std::string line = ReadFile(dir.file("TRegion.dat")).value_or("missing");
            const bool expected = flag == 1 ? c.forPlusOne : c.forMinusOne;
            EXPECT_EQ(ReadFile(dir.file("TRegion_bound.dat")), expected ? line : "")
                << "normal of " << c.normal.size() << " coordinates starting " << c.normal[0] << ", flag " << flag;
        }
    }
}

TEST(HyperplaneFiles, ADecimalCommaLocaleDoesNotLeakIn) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg result = MakeResult(3, TwoFacets());
    {
        const otest::CommaDecimalLocale comma;
        result.PrintResultsHyperplanes(dir.prefix().c_str(), 1);
    }
    EXPECT_EQ(ReadFile(dir.file("TRegion.dat")), "0.6 0 0.8 -1\n0 -1 0 -0\n");
    EXPECT_EQ(ReadFile(dir.file("tmp_vrtheap.dat")), "1 2.5 -3 \n1e-05 0.5 0.333333 \n1.23457e+08 -0 0.25 \n");
}

// A file that cannot be created is skipped, the others are still written.
TEST(HyperplaneFiles, AnUncreatableFileIsSkippedAndReported) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::filesystem::create_directory(dir.file("TRegion.dat"));
    ResultAg result = MakeResult(3, TwoFacets());

    result.PrintResultsHyperplanes(dir.prefix().c_str(), 1);

    EXPECT_TRUE(result.outputFailed);
    EXPECT_EQ(ReadFile(dir.file("tmp_vrtheap.dat")), "1 2.5 -3 \n1e-05 0.5 0.333333 \n1.23457e+08 -0 0.25 \n");
    EXPECT_EQ(ReadFile(dir.file("TRegion_bound.dat")), "0.6 0 0.8 -1\n");
}

TEST(HyperplaneFiles, AFailedWriteIsReported) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::filesystem::create_symlink("/dev/full", dir.file("tmp_vrtheap.dat"));
    ResultAg result = MakeResult(3, TwoFacets());

    result.PrintResultsHyperplanes(dir.prefix().c_str(), 1);

    EXPECT_TRUE(result.outputFailed);
    EXPECT_EQ(ReadFile(dir.file("TRegion.dat")), "0.6 0 0.8 -1\n0 -1 0 -0\n");
}

}  // namespace
