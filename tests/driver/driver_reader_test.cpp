// The data-file reader: formatted stream input into the input record, and the
// read status the entry point refuses a run by.
#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <string>
#include <vector>
#include "driver_test_files.h"
#include "driver/input_ag.h"
#include "quorvel/data_file.h"

namespace {

using driver_test::ReaderFixture;
using driver_test::ScratchDir;
using driver_test::WriteText;
using Rows = std::vector<std::vector<float>>;

Rows CoordinatesOf(const InputAg& input) {
    Rows rows;
    for (const Point& p : input.points) {
        EXPECT_EQ(p.dimension, input.dimension);
        rows.push_back(p.coordinates);
    }
    return rows;
}

// Writes `content` to a scratch file and reads it with a fresh record.
struct ReadOutcome {
    int result = 0;
    InputAg input;
};

ReadOutcome ReadContent(const ScratchDir& dir, const std::string& content) {
    ReadOutcome outcome;
    EXPECT_TRUE(WriteText(dir.file("data.dat"), content));
    outcome.result = outcome.input.Receive("data.dat", dir.prefix().c_str());
    return outcome;
}

struct ReadCase {
    const char* name;
    std::string content;
    int result;
    std::string notion;
    float alpha;
    int dimension;
    int pointCount;
    std::vector<float> weights;
    Rows points;
    bool endedEarly;
    bool malformedToken;
    bool countRefused;
};

const ReadCase kReadCases[] = {
    {"EmptyFileKeepsInitialValues", "", 0, "", 1.0f, 3, 0, {}, {}, true, false, false},
    {"PlainZonoidFile",
     "zonoid 0.5 2 4\n1 2\n3 4\n5 6\n7 8\n",
     0,
     "zonoid",
     0.5f,
     2,
     4,
     {},
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}},
     false,
     false,
     false},
    {"GeneralReadsWeightsFirst",
     "general 0.5 2 2\n2 4\n1 2\n3 4\n",
     0,
     "general",
     0.5f,
     2,
     2,
     {2, 4},
     {{1, 2}, {3, 4}},
     false,
     false,
     false},
    {"GeneralComparedWithCase",
     "General 0.5 2 2\n2 4\n1 2\n3 4\n",
     0,
     "General",
     0.5f,
     2,
     2,
     {},
     {{2, 4}, {1, 2}},
     false,
     false,
     false},
    {"AsteriskBelongsToTheWord",
     "ECH* 0.25 1 2\n-1.5 2e1\n",
     0,
     "ECH*",
     0.25f,
     1,
     2,
     {},
     {{-1.5f}, {20}},
     false,
     false,
     false},
    {"LineBreaksAreWhitespace",
     "geometrical\n0.75\n2\n1 1.5\n\t\t2.5\n",
     0,
     "geometrical",
     0.75f,
     2,
     1,
     {},
     {{1.5f, 2.5f}},
     false,
     false,
     false},
    {"MissingPointAtOrigin",
     "zonoid 0.5 2 3\n1 2\n3 4\n",
     0,
     "zonoid",
     0.5f,
     2,
     3,
     {},
     {{1, 2}, {3, 4}, {0, 0}},
     true,
     false,
     false},
    {"MissingWeightsAreZero",
     "general 0.5 1 3\n0.25\n",
     0,
     "general",
     0.5f,
     1,
     3,
     {0.25f, 0, 0},
     {{0}, {0}, {0}},
     true,
     false,
     false},
    {"EndInsideTheHeader", "zonoid 0.5", 0, "zonoid", 0.5f, 3, 0, {}, {}, true, false, false},
    {"MalformedCoordinateAndAllAfter",
     "zonoid 0.5 2 2\n1 x\n3 4\n",
     0,
     "zonoid",
     0.5f,
     2,
     2,
     {},
     {{1, 0}, {0, 0}},
     false,
     true,
     false},
    {"MalformedAlphaStoresZero", "zonoid abc 2 2\n1 2\n3 4\n", 0, "zonoid", 0.0f, 3, 0, {}, {}, false, true, false},
    {"DimensionWrittenAsFloat",
     "zonoid 0.5 3.0 2\n1 2 3\n4 5 6\n",
     0,
     "zonoid",
     0.5f,
     3,
     0,
     {},
     {},
     false,
     true,
     false},
    {"ThreeNumbersPerPlanePoint",
     "zonoid 0.5 2 2\n1 2 3\n4 5 6\n",
     0,
     "zonoid",
     0.5f,
     2,
     2,
     {},
     {{1, 2}, {3, 4}},
     false,
     false,
     false},
    {"TrailingTokensIgnored",
     "zonoid 0.5 1 1\n7\nnot data 1 2 3\n",
     0,
     "zonoid",
     0.5f,
     1,
     1,
     {},
     {{7}},
     false,
     false,
     false},
    {"ZeroDimensionPointsHaveNoCoordinates",
     "zonoid 0.5 0 2\n",
     0,
     "zonoid",
     0.5f,
     0,
     2,
     {},
     {{}, {}},
     false,
     false,
     false},
    {"NegativeCountMeansNoPoints", "zonoid 0.5 2 -2\n1 2\n", 0, "zonoid", 0.5f, 2, -2, {}, {}, false, false, false},
    {"NegativeCountRefusesWeights", "general 0.5 2 -2\n1 2\n", -1, "general", 0.5f, 2, -2, {}, {}, false, false, true},
    {"NegativeDimensionRefusesPoints", "zonoid 0.5 -1 2\n1 2\n", -1, "zonoid", 0.5f, -1, 2, {}, {}, false, false, true},
    // Tokens are bounded: one of InputAg::kMaxTokenLength characters is read, a longer one is malformed and
    // ends the reading there.
    {"TokenAtTheBoundIsRead",
     "zonoid 0.5 1 2\n" + std::string(InputAg::kMaxTokenLength - 2, '0') + "25 -1\n",
     0,
     "zonoid",
     0.5f,
     1,
     2,
     {},
     {{25}, {-1}},
     false,
     false,
     false},
    {"TokenBeyondTheBoundIsMalformed",
     "zonoid 0.5 1 2\n" + std::string(InputAg::kMaxTokenLength - 1, '0') + "25 -1\n",
     0,
     "zonoid",
     0.5f,
     1,
     2,
     {},
     {{0}, {0}},
     false,
     true,
     false},
    {"HundredThousandDigitsAreMalformed",
     "zonoid 0.5 2 3\n1 2\n" + std::string(100000, '9') + " 3\n4 5\n",
     0,
     "zonoid",
     0.5f,
     2,
     3,
     {},
     {{1, 2}, {0, 0}, {0, 0}},
     false,
     true,
     false},
    {"OverlongWordIsMalformed",
     std::string(5000, 'z') + " 0.5 1 1\n1\n",
     0,
     "",
     1.0f,
     3,
     0,
     {},
     {},
     false,
     true,
     false},
};

class ReaderCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderCases, FillsTheRecordAndTheStatus) {
    const ReadCase& c = GetParam();
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const ReadOutcome out = ReadContent(dir, c.content);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.input.notion, c.notion);
    EXPECT_EQ(out.input.alpha, c.alpha);
    EXPECT_EQ(out.input.dimension, c.dimension);
    EXPECT_EQ(out.input.pointCount, c.pointCount);
    EXPECT_EQ(out.input.weights, c.weights);
    EXPECT_EQ(CoordinatesOf(out.input), c.points);

    const ReceiveStatus& s = out.input.readStatus;
    EXPECT_TRUE(s.fileOpened);
    EXPECT_EQ(s.endedEarly, c.endedEarly);
    EXPECT_EQ(s.malformedToken, c.malformedToken);
    EXPECT_EQ(s.countRefused, c.countRefused);
    EXPECT_FALSE(s.countTooLarge);
    EXPECT_EQ(s.Complete(), !c.endedEarly && !c.malformedToken && !c.countRefused);
    // The record's centre is untouched by reading.
    EXPECT_EQ(out.input.centre.dimension, 3);
    EXPECT_EQ(out.input.centre.coordinates, std::vector<float>({0, 0, 0}));

    // The public reader gives the same values.
    const quorvel::DataFile file = quorvel::ReadDataFile("data.dat", dir.prefix());
    EXPECT_EQ(file.complete, s.Complete());
    EXPECT_EQ(file.notion, c.notion);
    EXPECT_EQ(file.alpha, c.alpha);
    EXPECT_EQ(file.dimension, c.dimension);
    EXPECT_EQ(file.pointCount, c.pointCount);
    EXPECT_EQ(file.weights, c.weights);
    Rows rows;
    for (const Point& p : file.points) rows.push_back(p.coordinates);
    EXPECT_EQ(rows, c.points);
}

INSTANTIATE_TEST_SUITE_P(Reader, ReaderCases, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(Reader, MissingFileLeavesInitialRecord) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    InputAg input;
    EXPECT_EQ(input.Receive("absent.dat", dir.prefix().c_str()), 0);
    EXPECT_FALSE(input.readStatus.fileOpened);
    EXPECT_FALSE(input.readStatus.Complete());
    EXPECT_EQ(input.notion, "");
    EXPECT_EQ(input.alpha, 1.0f);
    EXPECT_EQ(input.dimension, 3);
    EXPECT_EQ(input.pointCount, 0);
    EXPECT_TRUE(input.points.empty());
    EXPECT_TRUE(input.weights.empty());
    const quorvel::DataFile file = quorvel::ReadDataFile("absent.dat", dir.prefix());
    EXPECT_FALSE(file.complete);
    EXPECT_EQ(file.dimension, 3);
    EXPECT_TRUE(file.points.empty());
}

TEST(Reader, DirectoryIsNotADataFile) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("sub.dat")));
    InputAg input;
    EXPECT_EQ(input.Receive("sub.dat", dir.prefix().c_str()), 0);
    EXPECT_FALSE(input.readStatus.fileOpened);
    EXPECT_EQ(input.dimension, 3);
}

TEST(Reader, PathIsDirectoryStringThenFileName) {
    // No separator is put between the two: "pentagon_" + "2d.dat".
    InputAg input;
    const std::string prefix = ReaderFixture("pentagon_");
    EXPECT_EQ(input.Receive("2d.dat", prefix.c_str()), 0);
    EXPECT_TRUE(input.readStatus.Complete());
    EXPECT_EQ(input.notion, "zonoid");
    EXPECT_EQ(input.alpha, 0.4f);
    EXPECT_EQ(CoordinatesOf(input), Rows({{2.2f, 0.4f}, {0.1f, 0.3f}, {1.3f, 2.9f}, {-0.7f, 1.6f}, {0.9f, -1.1f}}));
}

// A process locale whose decimal separator is the comma.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

class GlobalLocaleGuard {
public:
    explicit GlobalLocaleGuard(const std::locale& replacement) : previous_(std::locale::global(replacement)) {}
    ~GlobalLocaleGuard() { std::locale::global(previous_); }

private:
    std::locale previous_;
};

TEST(Reader, DecimalPointWhateverTheProcessLocale) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    // The locale owns and releases its facet.
    const GlobalLocaleGuard guard(std::locale(std::locale::classic(), new CommaDecimal));
    const ReadOutcome out = ReadContent(dir, "zonoid 0.5 2 2\n1.25 -0.75\n2.5e-1 3\n");
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.input.readStatus.Complete());
    EXPECT_EQ(out.input.alpha, 0.5f);
    EXPECT_EQ(CoordinatesOf(out.input), Rows({{1.25f, -0.75f}, {0.25f, 3}}));
}

// Counts that the file cannot possibly hold are refused before anything of
// their size is allocated.
class OversizedCounts : public ::testing::TestWithParam<std::string> {};

TEST_P(OversizedCounts, RefusedWithoutAllocating) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const ReadOutcome out = ReadContent(dir, GetParam());
    EXPECT_EQ(out.result, -1);
    EXPECT_TRUE(out.input.readStatus.countTooLarge);
    EXPECT_EQ(out.input.points.capacity(), 0u);
    EXPECT_EQ(out.input.weights.capacity(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Reader, OversizedCounts,
                         ::testing::Values("zonoid 0.5 3 2000000000\n1 2 3\n",   // 20-odd bytes, 6e9 values
                                           "zonoid 0.5 0 2000000000\n",          // points without coordinates
                                           "general 0.5 1 2000000000\n1 2\n",    // weights first
                                           "zonoid 0.5 2000000000 1\n1 2\n",     // one enormous point
                                           "zonoid 0.5 2 99999999999\n1 2\n"));  // n beyond int: stored as INT_MAX

// n points of d one-digit coordinates, one space between numbers and no
// trailing separator: the shortest text that holds them.
std::string TightFile(int n, int d, int missingValues) {
    std::string text = "zonoid 0.5 " + std::to_string(d) + " " + std::to_string(n) + "\n";
    const long long values = static_cast<long long>(n) * d - missingValues;
    for (long long i = 0; i < values; ++i) {
        if (i > 0) text += ' ';
        text += static_cast<char>('0' + i % 10);
    }
    return text;
}

TEST(Reader, LargeCountThatTheFileHoldsIsRead) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const int n = 30000;  // 90000 values, beyond the count accepted unchecked
    const ReadOutcome out = ReadContent(dir, TightFile(n, 3, 0));
    EXPECT_EQ(out.result, 0);
    EXPECT_TRUE(out.input.readStatus.Complete());
    ASSERT_EQ(out.input.points.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(out.input.points.back().coordinates, std::vector<float>({7, 8, 9}));  // values 89997..89999
}

TEST(Reader, LargeCountOneValueShortIsRefused) {
    ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const ReadOutcome out = ReadContent(dir, TightFile(30000, 3, 1));
    EXPECT_EQ(out.result, -1);
    EXPECT_TRUE(out.input.readStatus.countTooLarge);
    EXPECT_TRUE(out.input.points.empty());
}

}  // namespace
