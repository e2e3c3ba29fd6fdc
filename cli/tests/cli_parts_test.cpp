// The tool's own parts in process: the table reader, the number conversion,
// the polygon of a plane region and the exit statuses.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <locale>
#include <set>
#include <sstream>
#include "exit_status.h"
#include "memory_size.h"
#include "number_text.h"
#include "plane_polygon.h"
#include "point_table.h"
#include "quorvel/outcome.h"

namespace quorvel_cli {
namespace {

// Parses from memory. The name "t.csv" is only a label that the reader puts in front of its
// messages, and a CliError passes through to the caller.
PointTable Read(const std::string& text) {
    std::istringstream in(text);
    return ReadPointTable(in, "t.csv");
}

// Turns a refusal into its text. Only CliError is caught, so another exception type ends the test
// as a failure. An accepted text gives "(no error)", which contains none of the expected messages
// and shows up in the failure output.
std::string ErrorOf(const std::string& text) {
    try {
        Read(text);
    } catch (const CliError& e) {
        return e.what();
    }
    return "(no error)";
}

// The name goes only to SCOPED_TRACE, so it may hold spaces and commas.
struct TableCase {
    const char* name;
    std::string text;
    int dimension;
    // Row after row: "1,2" and "3,4" become {1, 2, 3, 4} with dimension 2.
    std::vector<float> coordinates;
    std::vector<std::string> columns;
};

TEST(PointTable, ReadsTheFormsUsersHave) {
    // In the quoted header the comma inside the quotes does not split the field and a doubled
    // quote stands for one, so the second name is w "in". In the whitespace case a run of blanks
    // and tabs counts as one separator.
    const TableCase cases[] = {
        {"csv with header", "x,y\n1,2\n3,4\n", 2, {1, 2, 3, 4}, {"x", "y"}},
        {"quoted header with comma", "\"len, cm\", \"w \"\"in\"\"\"\n1 , 2\n", 2, {1, 2}, {"len, cm", "w \"in\""}},
        {"whitespace, tabs", "1\t2  3\n 4 5\t\t6 \n", 3, {1, 2, 3, 4, 5, 6}, {}},
        {"crlf, bom, comments, blanks", "\xEF\xBB\xBFx y\r\n# note\r\n\r\n1 2\r\n", 2, {1, 2}, {"x", "y"}},
        {"signs and exponents", "+1.5,-.25\n1e-2,2.5E1\n", 2, {1.5f, -0.25f, 0.01f, 25.0f}, {}},
        {"one column", "v\n1\n2\n", 1, {1, 2}, {"v"}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PointTable table = Read(c.text);
        EXPECT_EQ(table.dimension, c.dimension);
        // Exact float equality: "1e-2" has to give the very float that 0.01f is.
        EXPECT_EQ(table.coordinates, c.coordinates);
        EXPECT_EQ(table.columnNames, c.columns);
    }
}

TEST(PointTable, ErrorsNameTheLineTheColumnAndTheToken) {
    const std::pair<std::string, std::string> cases[] = {
        {"# c\n\nx,y\n1,2\n3,4x\n", "t.csv:5: column 2: \"4x\" is not a number"},
        {"1,2\n3,1e39\n", "t.csv:2: column 2: \"1e39\" is outside the range"},
        {"1,2\n-inf,1\n", "t.csv:2: column 1: \"-inf\" is not a finite number"},
        {"x,2\n1,2\n", "t.csv:1: column 1: \"x\" is not a number; expected a coordinate"},
        {"1 2\n3,4 5\n", "whitespace-separated because its first line has no comma"},
        {"\"x,y\n", "t.csv:1: a quoted field has no closing quote"},
        {"1,2\n3\n", "t.csv:2: 1 value, but line 1 has 2"},
        {"x,y\n1 2\n",
         "t.csv:2: 1 value, but the header on line 1 names 2 columns; the table is read as comma-separated"},
    };
    for (const auto& [text, message] : cases) {
        const std::string error = ErrorOf(text);
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

// A token must give the float the data-file reader gets from it, or the
// files of a table would differ from those of its data file.
TEST(NumberText, ParsesAsTheStreamReaderDoes) {
    // Chosen where conversions tend to differ: values at the ends of the normal float range, the
    // full decimal expansion of 0.3f, a negative zero, and 16777217 = 2^24 + 1, which lies halfway
    // between two floats and must round the same way in both readers.
    const char* const tokens[] = {"0.1",      "-0.3",         "1e-3",          "+.5",
                                  "7.",       "3.4028234e38", "1.1754944e-38", "0.300000011920928955078125",
                                  "16777217", "-0",           "2.5E+1",        "123456.789"};
    for (const char* token : tokens) {
        float expected = 0.0f;
        std::istringstream in(token);
        // Keeps the decimal point a dot whatever the global locale is.
        in.imbue(std::locale::classic());
        in >> expected;
        ASSERT_TRUE(in) << token;
        // No token reads as 1, so a call that reports kOk without storing a value is noticed.
        float parsed = 1.0f;
        ASSERT_EQ(ParseFloat(token, parsed), NumberStatus::kOk) << token;
        // Compares bytes, since == would take -0 and 0 as equal.
        EXPECT_EQ(std::memcmp(&parsed, &expected, sizeof parsed), 0) << token;
    }
    // "1e40" would fit a double but exceeds the largest float, about 3.4e38, so it is out of range
    // rather than not a number.
    const std::pair<const char*, NumberStatus> refused[] = {
        {"", NumberStatus::kNotANumber},    {"1.2.3", NumberStatus::kNotANumber}, {"0x10", NumberStatus::kNotANumber},
        {"1e", NumberStatus::kNotANumber},  {"+-1", NumberStatus::kNotANumber},   {"--1", NumberStatus::kNotANumber},
        {"nan", NumberStatus::kNotFinite},  {"inf", NumberStatus::kNotFinite},    {"1e40", NumberStatus::kOutOfRange},
        {"- 1", NumberStatus::kNotANumber},
    };
    for (const auto& [token, status] : refused) {
        float value = 0.0f;
        EXPECT_EQ(ParseFloat(token, value), status) << token;
    }
    // The shortest text that still reads back as the same float, not the digits of its exact
    // value.
    EXPECT_EQ(ShortestText(0.1f), "0.1");
    EXPECT_EQ(ShortestText(0.25f), "0.25");
    EXPECT_EQ(ShortestText(1.0f), "1");
}

TEST(PlanePolygon, HullWithoutRepeatsOrCollinearCorners) {
    // A square with an interior point, a point on an edge and a corner that
    // comes twice, once off by rounding.
    const std::vector<PlanePoint> points{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {1, 0}, {2, 2}, {2.0000000001, 2}};
    const std::vector<PlanePoint> hull = ConvexPolygon(points);
    const std::vector<PlanePoint> expected{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Fixes the start corner and the counterclockwise order too, not just the set of corners.
    EXPECT_EQ(hull, expected);
    EXPECT_DOUBLE_EQ(SignedArea(hull), 4.0);
    // Coinciding points collapse into one, so callers can get fewer than three corners.
    EXPECT_EQ(ConvexPolygon({{1, 1}, {1, 1}}).size(), 1u);
}

// A line longer than the reader takes is refused with its number before it
// is held whole; a line of that length exactly is read.
TEST(PointTable, RefusesALineLongerThanItsBound) {
    TableOptions options;
    options.longestLine = 24;
    std::istringstream fits("x,y\n1,2\n" + std::string(20, '1') + ",3\n4,5\n");
    EXPECT_EQ(ReadPointTable(fits, "t.csv", options).RowCount(), 3u);
    std::istringstream longer("x,y\n1,2\n" + std::string(40, '1') + ",3\n4,5\n");
    try {
        ReadPointTable(longer, "t.csv", options);
        ADD_FAILURE() << "a line of 42 bytes was read";
    } catch (const CliError& e) {
        EXPECT_NE(std::string(e.what()).find("t.csv:3: the line is longer than 24 bytes"), std::string::npos)
            << e.what();
    }
}

TEST(MemorySize, ReadsSizesWithTheirUnits) {
    const std::pair<const char*, std::size_t> sizes[] = {
        {"8G", 8000000000u}, {"500M", 500000000u}, {"2.5G", 2500000000u}, {"64k", 64000u},
        {"1T", 1000000000000u}, {"4096", 4096u}, {"none", SIZE_MAX}};
    for (const auto& [text, bytes] : sizes) EXPECT_EQ(ParseMemorySize(text), bytes) << text;
    for (const char* text : {"", "0", "0.0001K", "-1G", "8GB", "G", "1e30", "nan", " 8G", "8 G",
                             "0x10", "1e3", "+8G", "8G ", "1..5G", "1.5.5G", "inf"}) {
        EXPECT_THROW(ParseMemorySize(text), CliError) << text;
    }
}

TEST(ExitStatus, EveryFailingOutcomeHasItsOwnStatus) {
    // Starts with the statuses already taken, so an outcome mapped to one of them fails the insert
    // below just as two outcomes sharing a status do.
    std::set<int> statuses{kExitSuccess, kExitInternal, kExitUsage};
    // Relies on the outcome codes being consecutive. A code added after QUORVEL_BAD_WEIGHTS is not
    // visited until this bound is moved.
    for (int outcome = QUORVEL_OK; outcome <= QUORVEL_BAD_WEIGHTS; ++outcome) {
        EXPECT_STRNE(OutcomeName(outcome), "unknown") << outcome;
        if (OutcomeSucceeded(outcome)) {
            EXPECT_EQ(ExitStatusOfOutcome(outcome), 0) << outcome;
        } else {
            const int status = ExitStatusOfOutcome(outcome);
            EXPECT_TRUE(statuses.insert(status).second) << outcome << " shares status " << status;
            EXPECT_LT(status, 126) << outcome;  // clear of the shell's own statuses
            EXPECT_NE(DescribeOutcome(outcome).find(OutcomeName(outcome)), std::string::npos);
        }
    }
    EXPECT_TRUE(OutcomeSucceeded(QUORVEL_OK_ROBUST));
    EXPECT_TRUE(OutcomeSucceeded(QUORVEL_SINGLE_POINT));
}

}  // namespace
}  // namespace quorvel_cli
