// Runs over the corpus of bad data files in tests/data/bad/ and over bad
// directory strings: each run gives its outcome, and a refused run neither
// creates nor changes any file, so an earlier good run's results survive it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "quorvel/quorvel.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kCorpusDir = std::string(QUORVEL_SOURCE_DIR) + "/tests/data/bad/";
// A small plane data set whose region the library computes.
const std::string kGoodFile = std::string(QUORVEL_SOURCE_DIR) + "/tests/data/reader/pentagon_2d.dat";

const std::set<std::string> kFacetFiles = {"tmp_vrtheap.dat", "TRegion.dat", "TRegion_bound.dat",
                                           "TRegion_vertices.dat", "TRegion_vertices_bound.dat"};
const std::set<std::string> kSceneFiles = {"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"};

int RunFile(std::string fileName, std::string dirPath, int flag = 1) {
    char* name = fileName.data();
    char* dir = dirPath.data();
    return ComputeQuorvel(&name, &dir, &flag);
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry under a directory with its content and modification time, so
// that a rewrite with the same bytes is noticed too.
struct Entry {
    std::string content;
    fs::file_time_type modified;
    bool operator==(const Entry& other) const { return content == other.content && modified == other.modified; }
};
using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const fs::path& root) {
    Snapshot snapshot;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(item.path(), root).string();
        snapshot[name] =
            item.is_regular_file() ? Entry{ReadText(item.path()), item.last_write_time()} : Entry{"<dir>", {}};
    }
    return snapshot;
}

std::set<std::string> NamesOf(const Snapshot& snapshot) {
    std::set<std::string> names;
    for (const auto& [name, entry] : snapshot) names.insert(name);
    return names;
}

bool WritesResults(int outcome) {
    return outcome == QUORVEL_OK || outcome == QUORVEL_SINGLE_POINT || outcome == QUORVEL_OK_ROBUST;
}

// A computed region is as good from the robust walk as from the plain one.
bool SameOutcome(int expected, int got) {
    if (expected == QUORVEL_OK) return got == QUORVEL_OK || got == QUORVEL_OK_ROBUST;
    return got == expected;
}

struct CorpusCase {
    const char* file;
    int outcome;
    bool scene;  // three-dimensional data: a run that writes results draws a scene too
};

const CorpusCase kCorpus[] = {
    // Content that is not a complete data file.
    {"empty.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"truncated_header.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"truncated_weights.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"truncated_points.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"malformed_number.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"letters_in_coordinate.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"word_as_coordinate.dat", QUORVEL_MALFORMED_CONTENT, false},
    // Numbers that are not finite single-precision values are not numbers
    // of the data file.
    {"nan_coordinate.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"inf_coordinate.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"overflowing_coordinate.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"nan_weight.dat", QUORVEL_MALFORMED_CONTENT, false},
    {"nan_alpha.dat", QUORVEL_MALFORMED_CONTENT, false},
    // Counts and dimensions.
    {"no_points.dat", QUORVEL_BAD_SIZE, false},
    {"dimension_zero.dat", QUORVEL_BAD_SIZE, false},
    {"negative_count.dat", QUORVEL_BAD_SIZE, false},
    {"negative_count_general.dat", QUORVEL_BAD_SIZE, false},
    {"negative_dimension.dat", QUORVEL_BAD_SIZE, false},
    {"huge_count.dat", QUORVEL_COUNT_TOO_LARGE, false},
    {"huge_dimension.dat", QUORVEL_COUNT_TOO_LARGE, false},
    // A count beyond the int range reads as the largest int.
    {"count_beyond_int.dat", QUORVEL_COUNT_TOO_LARGE, false},
    // Data the engine cannot make a full-dimensional region of.
    {"all_points_equal.dat", QUORVEL_DEGENERATE_DATA, false},
    {"identical_31.dat", QUORVEL_DEGENERATE_DATA, false},
    {"line_in_3d.dat", QUORVEL_DEGENERATE_DATA, false},
    // The data are full-dimensional, but their extent of 3 in y lies far
    // below what the walk resolves beside coordinates of 3e38.
    {"huge_coordinates.dat", QUORVEL_NUMERICAL_BREAKDOWN, false},
    // alpha outside its notion's range: 1 for "geometrical", 0 and 1e30.
    {"geometrical_alpha_one.dat", QUORVEL_ALPHA_OUT_OF_RANGE, false},
    {"ech_alpha_zero.dat", QUORVEL_ALPHA_OUT_OF_RANGE, false},
    {"zonoid_alpha_huge.dat", QUORVEL_ALPHA_OUT_OF_RANGE, false},
    // A valid alpha beyond the range that the weight formulas' conversions
    // to int can hold: the weights come out all 0, so the last weight
    // becomes 1 and the region is the hull of the data.
    {"ech_alpha_tiny.dat", QUORVEL_OK, false},
    // As the fuzzer found them: "geometrica" is no keyword and gets the
    // "zonoid" weights and range, which alpha 3e38 is outside; "ECH" with
    // alpha "0.".
    {"fuzz_zonoid_weights_overflow.dat", QUORVEL_ALPHA_OUT_OF_RANGE, false},
    {"fuzz_ech_weights_overflow.dat", QUORVEL_ALPHA_OUT_OF_RANGE, false},
    // Two points with the same y coordinate.
    {"axis_aligned_triangle.dat", QUORVEL_OK, false},
    // Equal weights: the region is the mean of the points.
    {"single_point_zonoid.dat", QUORVEL_SINGLE_POINT, false},
    {"single_point_ech.dat", QUORVEL_SINGLE_POINT, true},
    {"single_point_echstar.dat", QUORVEL_SINGLE_POINT, false},
    {"single_point_general.dat", QUORVEL_SINGLE_POINT, false},
    // Ties a region has to get through: 31 points on the facet z = 0 under
    // an apex (a tie group too large for the walks), and a point given twice.
    {"coplanar_31_apex.dat", QUORVEL_OK_ROBUST, true},
    {"duplicated_points.dat", QUORVEL_OK_ROBUST, false},
};

// The test name of a case: its file name without the extension.
std::string CaseName(const ::testing::TestParamInfo<CorpusCase>& info) {
    const std::string file = info.param.file;
    return file.substr(0, file.find('.'));
}

class BadDataFile : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(BadDataFile, OutcomeAndFilesAfterwards) {
    const CorpusCase& c = GetParam();
    qtest::TempDir dir;
    const fs::path root = dir.Prefix();
    fs::copy_file(kCorpusDir + c.file, root / "bad.dat");
    const Snapshot untouched = Take(root);

    const int outcome = RunFile("bad.dat", dir.Prefix());
    EXPECT_TRUE(SameOutcome(c.outcome, outcome))
        << "expected " << c.outcome << ", got " << outcome << ": " << QuorvelOutcomeMessage(outcome);

    std::set<std::string> expected = NamesOf(untouched);
    if (WritesResults(c.outcome)) {
        expected.insert(kFacetFiles.begin(), kFacetFiles.end());
        if (c.scene) expected.insert(kSceneFiles.begin(), kSceneFiles.end());
    }
    EXPECT_EQ(NamesOf(Take(root)), expected);
    EXPECT_EQ(ReadText(root / "bad.dat"), ReadText(kCorpusDir + c.file));

    if (c.outcome == QUORVEL_SINGLE_POINT && outcome == c.outcome) {
        // No facet: every facet file is there and empty.
        for (const std::string& name : kFacetFiles) EXPECT_EQ(ReadText(root / name), "") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadDataFile, ::testing::ValuesIn(kCorpus), CaseName);

template <std::size_t N>
std::vector<CorpusCase> RefusalsOf(const CorpusCase (&cases)[N]) {
    std::vector<CorpusCase> refusals;
    for (const CorpusCase& c : cases) {
        if (!WritesResults(c.outcome)) refusals.push_back(c);
    }
    return refusals;
}

class RefusedDataFile : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(RefusedDataFile, LeavesAnEarlierRunsFilesAsTheyWere) {
    const CorpusCase& c = GetParam();
    qtest::TempDir dir;
    const fs::path root = dir.Prefix();
    fs::copy_file(kGoodFile, root / "good.dat");
    fs::copy_file(kCorpusDir + c.file, root / "bad.dat");
    ASSERT_EQ(RunFile("good.dat", dir.Prefix()), QUORVEL_OK);
    const Snapshot before = Take(root);
    ASSERT_TRUE(before.count("TRegion.dat"));
    ASSERT_NE(before.at("TRegion.dat").content, "");

    const int outcome = RunFile("bad.dat", dir.Prefix());
    EXPECT_TRUE(SameOutcome(c.outcome, outcome)) << "expected " << c.outcome << ", got " << outcome;
    EXPECT_EQ(Take(root), before);
}

INSTANTIATE_TEST_SUITE_P(Corpus, RefusedDataFile, ::testing::ValuesIn(RefusalsOf(kCorpus)), CaseName);

TEST(BadDataCorpus, EveryFileHasItsExpectedOutcome) {
    std::set<std::string> listed;
    for (const CorpusCase& c : kCorpus) listed.insert(c.file);
    std::set<std::string> present;
    for (const auto& item : fs::directory_iterator(kCorpusDir)) present.insert(item.path().filename().string());
    EXPECT_EQ(present, listed);
}

// Directory strings that do not lead to the data file. Each run finds no data
// and leaves everything around it as it was.
struct BadDirectory {
    const char* name;
    // Builds the directory string under a scratch root that holds a data
    // file root/data/data.dat and a regular file root/afile.
    std::string (*prefix)(const std::string& root);
};

const BadDirectory kBadDirectories[] = {
    {"NonExistentDirectory", [](const std::string& root) { return root + "absent/"; }},
    // A directory under a regular file can never be created or written,
    // whoever runs the test (root ignores permission bits).
    {"UnderARegularFile", [](const std::string& root) { return root + "afile/"; }},
    // Without its separator the string names root/datadata.dat.
    {"NoTrailingSeparator", [](const std::string& root) { return root + "data"; }},
};

class BadDirectoryString : public ::testing::TestWithParam<BadDirectory> {};

TEST_P(BadDirectoryString, FindsNoDataAndWritesNothing) {
    qtest::TempDir dir;
    const fs::path root = dir.Prefix();
    fs::create_directory(root / "data");
    fs::copy_file(kGoodFile, root / "data" / "data.dat");
    fs::copy_file(kGoodFile, root / "afile");
    const Snapshot before = Take(root);

    EXPECT_EQ(RunFile("data.dat", GetParam().prefix(dir.Prefix())), QUORVEL_FILE_UNREADABLE);
    EXPECT_EQ(Take(root), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, BadDirectoryString, ::testing::ValuesIn(kBadDirectories),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
