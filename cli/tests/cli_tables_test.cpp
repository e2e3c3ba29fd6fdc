// Tables as R and spreadsheets write them: the reader's options in process,
// and invocations of `quorvel region` on small fixtures of each kind.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <sstream>
#include "cli_harness.h"
#include "exit_status.h"
#include "point_table.h"
#include "suggestion.h"

namespace quorvel_cli {
namespace {

PointTable ReadWith(const std::string& text, const TableOptions& options) {
    std::istringstream in(text);
    return ReadPointTable(in, "t.csv", options);
}

TableOptions Options(Separator separator = Separator::kAuto, char decimal = '.', std::vector<std::string> columns = {},
                     bool skip = false) {
    TableOptions options;
    options.separator = separator;
    options.decimal = decimal;
    options.columns = std::move(columns);
    options.skipMissing = skip;
    return options;
}

// R's write.csv: quoted header whose first name is empty, quoted row names.
const char* const kRCsv =
    "\"\",\"Sepal.Length\",\"Sepal.Width\",\"Species\"\n\"1\",5.1,3.5,\"setosa\"\n\"2\",4.9,3,\"setosa\"\n"
    "\"3\",4.7,3.2,\"setosa\"\n";
// R's write.csv of airquality: NA for missing values.
const char* const kRAirquality = "\"\",\"Ozone\",\"Wind\"\n\"1\",41,7.4\n\"2\",NA,8\n\"3\",12,12.6\n\"4\",18,NA\n";

struct ReadCase {
    const char* name;
    std::string text;
    TableOptions options;
    std::vector<float> coordinates;
    std::vector<std::string> names;
    std::size_t skipped = 0;
};

TEST(TableOptions, ReadsTheTablesOfRAndSpreadsheets) {
    const ReadCase cases[] = {
        {"R write.csv, columns by name", kRCsv, Options(Separator::kAuto, '.', {"Sepal.Width", "Sepal.Length"}),
         {3.5f, 5.1f, 3, 4.9f, 3.2f, 4.7f}, {"Sepal.Width", "Sepal.Length"}},
        {"R write.csv, columns by number", kRCsv, Options(Separator::kAuto, '.', {"2", "3"}),
         {5.1f, 3.5f, 4.9f, 3, 4.7f, 3.2f}, {"Sepal.Length", "Sepal.Width"}},
        {"R write.csv, NA skipped, row names left out", kRAirquality, Options(Separator::kAuto, '.', {}, true),
         {41, 7.4f, 12, 12.6f}, {"Ozone", "Wind"}, 2},
        {"R write.table: header one name short", "\"Ozone\" \"Wind\"\n\"1\" 41 7.4\n\"2\" 36 8\n", Options(),
         {41, 7.4f, 36, 8}, {"Ozone", "Wind"}},
        {"spreadsheet: semicolons, decimal commas", "H\xC3\xB6he;Gewicht\r\n1,5;2,25\r\n3;4,5\r\n",
         Options(Separator::kSemicolon, ','), {1.5f, 2.25f, 3, 4.5f}, {"H\xC3\xB6he", "Gewicht"}},
        {"decimal commas find the semicolons", "a;b\n1,5;2\n", Options(Separator::kAuto, ','), {1.5f, 2}, {"a", "b"}},
        {"tabs keep an empty field", "a\tb\n1\t\n2\t3\n", Options(Separator::kTab, '.', {}, true), {2, 3}, {"a", "b"}, 1},
        {"NaN and empty are missing", "1,2\nNaN,3\n,4\n5,6\n", Options(Separator::kComma, '.', {}, true), {1, 2, 5, 6}, {}, 2},
        {"missing values outside the columns do not count", "x,y,z\n1,NA,2\n3,4,5\n", Options(Separator::kAuto, '.', {"3", "x"}),
         {2, 1, 5, 3}, {"z", "x"}},
        {"whitespace chosen", "1;x 2\n3;y 4\n", Options(Separator::kWhitespace, '.', {"2"}), {2, 4}, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PointTable table = ReadWith(c.text, c.options);
        EXPECT_EQ(table.coordinates, c.coordinates);
        EXPECT_EQ(table.columnNames, c.names);
        EXPECT_EQ(table.dimension, static_cast<int>(c.coordinates.size() / table.RowCount()));
        EXPECT_EQ(table.skippedRows, c.skipped);
    }
}

TEST(TableOptions, RefusalsSayWhatToDo) {
    const std::tuple<const char*, std::string, TableOptions, std::vector<std::string>> cases[] = {
        {"NA refused", kRAirquality, Options(), {"t.csv:3: column 2: missing value \"NA\"", "\"Ozone\"", "--na skip"}},
        {"empty field refused", "1,2\n3,\n", Options(), {"t.csv:2: column 2: empty field", "--na skip"}},
        {"semicolons read as whitespace", "a;b\n1,5;2,5\n", Options(), {"t.csv:2: column 1", "--sep ';'", "--decimal ,"}},
        {"semicolons read as commas", "1,5;2,5\n3;4\n", Options(), {"t.csv:1: column 2: \"5;2\"", "--sep ';'"}},
        {"decimal commas with semicolons", "a;b\n1,5;2\n", Options(Separator::kSemicolon), {"\"1,5\"", "--decimal ,"}},
        {"a text column", kRCsv, Options(), {"t.csv:2: column 4: \"setosa\" is not a number", "--columns Sepal.Length,Sepal.Width"}},
        {"a misspelt column", kRCsv, Options(Separator::kAuto, '.', {"Sepal.Lenght"}),
         {"--columns \"Sepal.Lenght\"", "did you mean Sepal.Length?", "Sepal.Width, Species"}},
        {"a column number too large", kRCsv, Options(Separator::kAuto, '.', {"5"}), {"--columns 5", "numbered 1 to 4"}},
        {"a column twice", kRCsv, Options(Separator::kAuto, '.', {"2", "Sepal.Length"}), {"twice"}},
        {"a name without header", "1,2\n3,4\n", Options(Separator::kAuto, '.', {"x"}), {"no header row", "1 to 2"}},
        {"comma for both", "1;2\n", Options(Separator::kComma, ','), {"--decimal , cannot go with --sep ','"}},
        {"UTF-16 with byte-order mark", std::string("\xFF\xFE" "x\0,\0y\0\n\0", 10), Options(), {"t.csv: the file is UTF-16", "UTF-8"}},
        {"UTF-16 without mark", std::string("1\0,\0" "2\0\n\0", 8), Options(), {"t.csv:1: byte 0x00", "not a text file"}},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01", 7), Options(), {"t.csv:1: byte 0x02 at position 5", "not a text file"}},
        {"every row missing", "a,b\nNA,1\n2,NA\n", Options(Separator::kAuto, '.', {}, true), {"every row has a missing value"}},
    };
    for (const auto& [name, text, options, words] : cases) {
        SCOPED_TRACE(name);
        std::string error = "(no error)";
        try {
            ReadWith(text, options);
        } catch (const CliError& e) {
            error = e.what();
        }
        for (const std::string& word : words) EXPECT_NE(error.find(word), std::string::npos) << word << "\n" << error;
    }
}

TEST(Suggestion, NearestWordByEditDistance) {
    const std::vector<std::string> options{"--notion", "--alpha", "--out", "--plot", "--columns"};
    const std::pair<const char*, const char*> cases[] = {
        {"--notoin", "--notion"}, {"--alpah", "--alpha"}, {"--colums", "--columns"}, {"--Plot", "--plot"},
        {"--outt", "--out"},      {"--verbose", ""},      {"--notion", ""},
    };
    for (const auto& [word, nearest] : cases) EXPECT_EQ(NearestWord(word, options), nearest) << word;
    EXPECT_EQ(EditDistance("zonid", "zonoid"), 1u);
    EXPECT_EQ(EditDistance("ECh", "ECH"), 1u);
    EXPECT_EQ(EditDistance("abc", "bac"), 1u);
    EXPECT_EQ(EditDistance("", "abc"), 3u);
}

}  // namespace
}  // namespace quorvel_cli
