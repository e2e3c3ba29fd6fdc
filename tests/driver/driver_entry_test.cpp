// The exported entry point: a whole run from data file to result files, and
// the runs it refuses without writing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "driver_test_files.h"
#include "quorvel/quorvel.h"
#include "quorvel/timing.h"

namespace {

using driver_test::ReaderFixture;
using driver_test::ReadText;
using driver_test::ScratchDir;
using driver_test::WriteText;

int RunFile(const std::string& fileName, const std::string& dirPath, int flag = 1) {
    std::string name = fileName;
    std::string dir = dirPath;
    char* namePointer = name.data();
    char* dirPointer = dir.data();
    return ComputeQuorvel(&namePointer, &dirPointer, &flag);
}

// Copies a fixture of tests/data/reader/ into the scratch directory as data.dat.
void PlaceFixture(const ScratchDir& dir, const std::string& fixture) {
    std::filesystem::copy_file(ReaderFixture(fixture), dir.file("data.dat"));
}

std::size_t LineCount(const std::string& text) {
    std::istringstream in(text);
    std::size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

const std::set<std::string> kPlaneFiles = {"data.dat",          "tmp_vrtheap.dat",      "TRegion.dat",
                                           "TRegion_bound.dat", "TRegion_vertices.dat", "TRegion_vertices_bound.dat"};

TEST(Entry, PlaneRunWritesTheResultFiles) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    PlaceFixture(dir, "pentagon_2d.dat");
    EXPECT_EQ(RunFile("data.dat", dir.prefix()), QUORVEL_OK);
    EXPECT_EQ(dir.entries(), kPlaneFiles);
    // The hull of the ten pair means of the five points has six sides.
    EXPECT_EQ(LineCount(ReadText(dir.file("TRegion.dat"))), 6u);
}

TEST(Entry, SpaceRunAlsoWritesTheScene) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    PlaceFixture(dir, "cloud_3d.dat");
    EXPECT_EQ(RunFile("data.dat", dir.prefix()), QUORVEL_OK);
    std::set<std::string> expected = kPlaneFiles;
    expected.insert({"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"});
    EXPECT_EQ(dir.entries(), expected);
}

TEST(Entry, PrefixWithoutSeparatorNamesEveryFile) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::filesystem::copy_file(ReaderFixture("pentagon_2d.dat"), dir.file("run_data.dat"));
    EXPECT_EQ(RunFile("data.dat", dir.prefix() + "run_"), QUORVEL_OK);
    std::set<std::string> expected;
    for (const std::string& name : kPlaneFiles) expected.insert("run_" + name);
    EXPECT_EQ(dir.entries(), expected);
}

TEST(Entry, SecondRunRepeatsTheFirst) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    PlaceFixture(dir, "cloud_3d.dat");
    ASSERT_EQ(RunFile("data.dat", dir.prefix()), QUORVEL_OK);
    std::vector<std::string> first;
    for (const std::string& name : dir.entries()) first.push_back(ReadText(dir.file(name)));
    ASSERT_EQ(RunFile("data.dat", dir.prefix()), QUORVEL_OK);
    std::vector<std::string> second;
    for (const std::string& name : dir.entries()) second.push_back(ReadText(dir.file(name)));
    EXPECT_EQ(first, second);

    // Only the second run's measurements remain: to the end, 0, to the first facet, 0.
    ASSERT_EQ(timestamps.size(), 4u);
    const std::vector<double> t(timestamps.begin(), timestamps.end());
    EXPECT_EQ(t[0], (finishtimer - starttimer) / 1000.0);
    EXPECT_EQ(t[1], 0.0);
    EXPECT_LE(t[2], t[0]);
    EXPECT_EQ(t[3], 0.0);
}

TEST(Entry, HostIntervalAroundACallIsMeasuredWhole) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    PlaceFixture(dir, "pentagon_2d.dat");
    cumulcount = 7.0;
    ResumeCumulTime();
    resumecount -= 2000;  // the host's interval began two seconds earlier
    ASSERT_EQ(RunFile("data.dat", dir.prefix()), QUORVEL_OK);
    StopCumulTime();
    // The run reset the count, so only this interval is in it.
    EXPECT_EQ(cumulcount, (stopcount - resumecount) / 1000.0);
    EXPECT_GE(cumulcount, 2.0);
    ASSERT_EQ(timestamps.size(), 4u);
    EXPECT_EQ(*std::next(timestamps.begin()), 0.0);
}

TEST(Entry, SinglePointRegionWritesFilesWithoutFacets) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    PlaceFixture(dir, "mean_only_2d.dat");
    EXPECT_EQ(RunFile("data.dat", dir.prefix()), QUORVEL_SINGLE_POINT);
    EXPECT_EQ(dir.entries(), kPlaneFiles);
    EXPECT_EQ(ReadText(dir.file("TRegion.dat")), "");
}

TEST(Entry, UnwritableOutputIsReported) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    PlaceFixture(dir, "pentagon_2d.dat");
    // A directory where a result file should go cannot be opened as a file.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("TRegion.dat")));
    EXPECT_EQ(RunFile("data.dat", dir.prefix()), QUORVEL_OUTPUT_FAILED);
    // None of the other files is left, nor any temporary.
    EXPECT_EQ(dir.entries(), std::set<std::string>({"data.dat", "TRegion.dat"}));
}

struct Refusal {
    const char* name;
    const char* content;  // nullptr: no data file at all
    int outcome;
};

const Refusal kRefusals[] = {
    {"MissingFile", nullptr, QUORVEL_FILE_UNREADABLE},
    {"EmptyFile", "", QUORVEL_MALFORMED_CONTENT},
    {"EndsEarly", "zonoid 0.5 2 3\n1 2\n3 4\n", QUORVEL_MALFORMED_CONTENT},
    {"MalformedToken", "zonoid 0.5 2 3\n1 2\n3 four\n5 6\n", QUORVEL_MALFORMED_CONTENT},
    {"DimensionAsFloat", "zonoid 0.5 2.0 3\n1 2\n3 4\n5 6\n", QUORVEL_MALFORMED_CONTENT},
    {"NoPoints", "zonoid 0.5 2 0\n", QUORVEL_BAD_SIZE},
    {"NegativeCount", "zonoid 0.5 2 -3\n", QUORVEL_BAD_SIZE},
    {"ZeroDimension", "zonoid 0.5 0 3\n", QUORVEL_BAD_SIZE},
    {"NegativeDimension", "zonoid 0.5 -2 3\n1 2\n", QUORVEL_BAD_SIZE},
    {"CountBeyondTheFile", "zonoid 0.5 3 2000000000\n1 2 3\n", QUORVEL_COUNT_TOO_LARGE},
    {"PointsOnALine", "zonoid 0.5 2 4\n0 0\n1 1\n2 2\n3 3\n", QUORVEL_DEGENERATE_DATA},
    {"InfiniteCoordinate", "zonoid 0.5 2 3\n0 0\n1 0\n0 1e39\n", QUORVEL_MALFORMED_CONTENT},
    // alpha outside its notion's range, for every notion that uses it; a
    // word that is no notion gets the "zonoid" weights and their range.
    {"ZonoidAlphaAboveOne", "zonoid 150 2 3\n0 0\n1 0\n0 1\n", QUORVEL_ALPHA_OUT_OF_RANGE},
    {"ZonoidAlphaNegative", "zonoid -0.4 2 3\n0 0\n1 0\n0 1\n", QUORVEL_ALPHA_OUT_OF_RANGE},
    {"EchAlphaJustAboveOne", "ECH 1.0000001 2 3\n0 0\n1 0\n0 1\n", QUORVEL_ALPHA_OUT_OF_RANGE},
    {"EchStarAlphaZero", "ECH* 0 2 3\n0 0\n1 0\n0 1\n", QUORVEL_ALPHA_OUT_OF_RANGE},
    {"GeometricalAlphaOne", "geometrical 1 2 3\n0 0\n1 0\n0 1\n", QUORVEL_ALPHA_OUT_OF_RANGE},
    {"UnknownWordAlphaAboveOne", "Zonoid 2 2 3\n0 0\n1 0\n0 1\n", QUORVEL_ALPHA_OUT_OF_RANGE},
    // "general" weights: negative, all zero.
    {"GeneralNegativeWeight", "general 0.5 2 3\n0.5 -0.1 0.6\n0 0\n1 0\n0 1\n", QUORVEL_BAD_WEIGHTS},
    {"GeneralAllZero", "general 0.5 2 3\n0 0 0\n0 0\n1 0\n0 1\n", QUORVEL_BAD_WEIGHTS},
};

class EntryRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(EntryRefusals, WriteNoFile) {
    const Refusal& r = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    std::set<std::string> before;
    if (r.content != nullptr) {
        ASSERT_TRUE(WriteText(dir.file("data.dat"), r.content));
        before.insert("data.dat");
    }
    EXPECT_EQ(RunFile("data.dat", dir.prefix()), r.outcome) << QuorvelOutcomeMessage(r.outcome);
    EXPECT_EQ(dir.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Entry, EntryRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(Entry, NullArgumentsAreRefused) {
    std::string name = "data.dat";
    std::string dir = "./";
    char* namePointer = name.data();
    char* dirPointer = dir.data();
    char* nullString = nullptr;
    int flag = 1;
    EXPECT_EQ(ComputeQuorvel(nullptr, &dirPointer, &flag), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(ComputeQuorvel(&namePointer, nullptr, &flag), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(ComputeQuorvel(&namePointer, &dirPointer, nullptr), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(ComputeQuorvel(&nullString, &dirPointer, &flag), QUORVEL_INVALID_ARGUMENT);
    EXPECT_EQ(ComputeQuorvel(&namePointer, &nullString, &flag), QUORVEL_INVALID_ARGUMENT);
}

TEST(Entry, EveryOutcomeHasItsOwnMessage) {
    const std::string unknown = QuorvelOutcomeMessage(-1);
    std::set<std::string> messages;
    for (int code = QUORVEL_OK; code <= QUORVEL_UNCERTIFIED; ++code) {
        const std::string message = QuorvelOutcomeMessage(code);
        EXPECT_NE(message, unknown) << code;
        messages.insert(message);
    }
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(QUORVEL_UNCERTIFIED + 1));
    EXPECT_EQ(QuorvelOutcomeMessage(QUORVEL_UNCERTIFIED + 1), unknown);
}

}  // namespace
