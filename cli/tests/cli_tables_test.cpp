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

// Reads from memory under the name "t.csv", which is why the expected messages below begin with
// it.
PointTable ReadWith(const std::string& text, const TableOptions& options) {
    std::istringstream in(text);
    return ReadPointTable(in, "t.csv", options);
}

// Called without arguments it asks for an automatic separator, a decimal point, no choice of
// columns, and missing values refused. Each case then states only what differs.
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

// One table, the options to read it with, and the expected result. The skipped count comes last
// with a default, so cases that drop no row can leave it out.
struct ReadCase {
    const char* name;
    std::string text;
    TableOptions options;
    // Row after row, with the columns in the order asked for: choosing Sepal.Width before
    // Sepal.Length makes the first row 3.5, 5.1.
    std::vector<float> coordinates;
    std::vector<std::string> names;
    std::size_t skipped = 0;
};

TEST(TableOptions, ReadsTheTablesOfRAndSpreadsheets) {
    // Column numbers count from 1 and include R's column of row names, so "2" is Sepal.Length. In
    // the airquality table rows 2 and 4 each hold an NA, which leaves 41, 7.4, 12, 12.6 and a
    // skipped count of 2.
    const ReadCase cases[] = {
        {"R write.csv, columns by name",
         kRCsv,
         Options(Separator::kAuto, '.', {"Sepal.Width", "Sepal.Length"}),
         {3.5f, 5.1f, 3, 4.9f, 3.2f, 4.7f},
         {"Sepal.Width", "Sepal.Length"}},
        {"R write.csv, columns by number",
         kRCsv,
         Options(Separator::kAuto, '.', {"2", "3"}),
         {5.1f, 3.5f, 4.9f, 3, 4.7f, 3.2f},
         {"Sepal.Length", "Sepal.Width"}},
        {"R write.csv, NA skipped, row names left out",
         kRAirquality,
         Options(Separator::kAuto, '.', {}, true),
         {41, 7.4f, 12, 12.6f},
         {"Ozone", "Wind"},
         2},
        {"R write.table: header one name short",
         "\"Ozone\" \"Wind\"\n\"1\" 41 7.4\n\"2\" 36 8\n",
         Options(),
         {41, 7.4f, 36, 8},
         {"Ozone", "Wind"}},
        {"spreadsheet: semicolons, decimal commas",
         "H\xC3\xB6he;Gewicht\r\n1,5;2,25\r\n3;4,5\r\n",
         Options(Separator::kSemicolon, ','),
         {1.5f, 2.25f, 3, 4.5f},
         {"H\xC3\xB6he", "Gewicht"}},
        {"decimal commas find the semicolons", "a;b\n1,5;2\n", Options(Separator::kAuto, ','), {1.5f, 2}, {"a", "b"}},
        {"tabs keep an empty field",
         "a\tb\n1\t\n2\t3\n",
         Options(Separator::kTab, '.', {}, true),
         {2, 3},
         {"a", "b"},
         1},
        {"NaN and empty are missing",
         "1,2\nNaN,3\n,4\n5,6\n",
         Options(Separator::kComma, '.', {}, true),
         {1, 2, 5, 6},
         {},
         2},
        {"missing values outside the columns do not count",
         "x,y,z\n1,NA,2\n3,4,5\n",
         Options(Separator::kAuto, '.', {"3", "x"}),
         {2, 1, 5, 3},
         {"z", "x"}},
        {"whitespace chosen", "1;x 2\n3;y 4\n", Options(Separator::kWhitespace, '.', {"2"}), {2, 4}, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PointTable table = ReadWith(c.text, c.options);
        // An exact comparison: the reader has to arrive at the same float as the compiler does for
        // literals such as 5.1f.
        EXPECT_EQ(table.coordinates, c.coordinates);
        EXPECT_EQ(table.columnNames, c.names);
        // Ties the row count to the dimension: six coordinates in three rows make dimension 2.
        EXPECT_EQ(table.dimension, static_cast<int>(c.coordinates.size() / table.RowCount()));
        EXPECT_EQ(table.skippedRows, c.skipped);
    }
}

// Each case lists fragments that must all occur in the message: where the trouble is and, for many
// cases, the option that cures it. The wording around them is free to change.
TEST(TableOptions, RefusalsSayWhatToDo) {
    // Texts with zero bytes are built with an explicit length, since a plain literal would end at
    // the first zero. Some literals are split because an escape takes in the digits after it: "\0"
    // directly before "2" would be read as one octal escape, and "\x7F" would swallow the E of
    // "ELF".
    const std::tuple<const char*, std::string, TableOptions, std::vector<std::string>> cases[] = {
        {"NA refused", kRAirquality, Options(), {"t.csv:3: column 2: missing value \"NA\"", "\"Ozone\"", "--na skip"}},
        {"empty field refused", "1,2\n3,\n", Options(), {"t.csv:2: column 2: empty field", "--na skip"}},
        {"semicolons read as whitespace",
         "a;b\n1,5;2,5\n",
         Options(),
         {"t.csv:2: column 1", "--sep ';'", "--decimal ,"}},
        {"semicolons read as commas", "1,5;2,5\n3;4\n", Options(), {"t.csv:1: column 2: \"5;2\"", "--sep ';'"}},
        {"decimal commas with semicolons", "a;b\n1,5;2\n", Options(Separator::kSemicolon), {"\"1,5\"", "--decimal ,"}},
        {"R write.csv2 read as whitespace",
         "\"\";\"a\";\"b\"\n\"1\";5,1;3,5\n\"2\";4,9;3\n\"3\";4,7;3,2\n",
         Options(),
         {"t.csv:1: text after the closing quote of field 1", "--sep ';'", "--decimal ,"}},
        {"commas read as semicolons",
         "x,y\n1,5\n",
         Options(Separator::kSemicolon),
         {"\"1,5\"", "separated by commas: give --sep ','"}},
        {"a text column",
         kRCsv,
         Options(),
         {"t.csv:2: column 4: \"setosa\" is not a number", "--columns Sepal.Length,Sepal.Width"}},
        {"a misspelt column",
         kRCsv,
         Options(Separator::kAuto, '.', {"Sepal.Lenght"}),
         {"--columns \"Sepal.Lenght\"", "did you mean Sepal.Length?", "Sepal.Width, Species"}},
        {"a column number too large", kRCsv, Options(Separator::kAuto, '.', {"5"}), {"--columns 5", "numbered 1 to 4"}},
        {"a column twice", kRCsv, Options(Separator::kAuto, '.', {"2", "Sepal.Length"}), {"twice"}},
        {"a name without header", "1,2\n3,4\n", Options(Separator::kAuto, '.', {"x"}), {"no header row", "1 to 2"}},
        {"comma for both", "1;2\n", Options(Separator::kComma, ','), {"--decimal , cannot go with --sep ','"}},
        {"UTF-16 with byte-order mark",
         std::string("\xFF\xFE"
                     "x\0,\0y\0\n\0",
                     10),
         Options(),
         {"t.csv: the file is UTF-16", "UTF-8"}},
        {"UTF-16 without mark",
         std::string("1\0,\0"
                     "2\0\n\0",
                     8),
         Options(),
         {"t.csv:1: byte 0x00", "not a text file"}},
        {"binary",
         std::string("\x7F"
                     "ELF\x02\x01\x01",
                     7),
         Options(),
         {"t.csv:1: byte 0x02 at position 5", "not a text file"}},
        {"every row missing",
         "a,b\nNA,1\n2,NA\n",
         Options(Separator::kAuto, '.', {}, true),
         {"every row has a missing value"}},
    };
    for (const auto& [name, text, options, words] : cases) {
        SCOPED_TRACE(name);
        // Stays in place if the read succeeds, so the searches below fail and the output says why.
        // An exception of another type is not caught here and fails the test by itself.
        std::string error = "(no error)";
        try {
            ReadWith(text, options);
        } catch (const CliError& e) {
            error = e.what();
        }
        for (const std::string& word : words) EXPECT_NE(error.find(word), std::string::npos) << word << "\n" << error;
    }
}

// An empty result means no suggestion. It is expected both for a word far from every option, such
// as "--verbose", and for one that already is an option, such as "--notion".
TEST(Suggestion, NearestWordByEditDistance) {
    const std::vector<std::string> options{"--notion", "--alpha", "--out", "--plot", "--columns"};
    const std::pair<const char*, const char*> cases[] = {
        {"--notoin", "--notion"}, {"--alpah", "--alpha"}, {"--colums", "--columns"}, {"--Plot", "--plot"},
        {"--outt", "--out"},      {"--verbose", ""},      {"--notion", ""},
    };
    for (const auto& [word, nearest] : cases) EXPECT_EQ(NearestWord(word, options), nearest) << word;
    EXPECT_EQ(EditDistance("zonid", "zonoid"), 1u);
    EXPECT_EQ(EditDistance("ECh", "ECH"), 1u);
    // Swapping two neighbouring letters counts as one edit; the plain Levenshtein distance would
    // be 2. This keeps slips such as "--alpah" close to "--alpha".
    EXPECT_EQ(EditDistance("abc", "bac"), 1u);
    // From an empty word the distance is the number of letters to insert.
    EXPECT_EQ(EditDistance("", "abc"), 3u);
}

}  // namespace
}  // namespace quorvel_cli

namespace cli_test {
namespace {

// One run of the program: the files to write first, the arguments, and what must hold afterwards.
// The last two members have defaults, so a case that checks no files can stop after errWords.
struct TableInvocation {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    std::vector<std::string> args;
    // Path and contents of each file. The path may name a directory that does not exist yet; the
    // test creates it.
    std::vector<std::pair<std::string, std::string>> files;
    // In these cases 0 is success, 2 a mistake in the command line, 12 a table that is refused,
    // and 19 an output that cannot be written.
    int status;
    std::vector<std::string> errWords;      // each on stderr
    std::vector<std::string> present = {};  // files that must exist afterwards
    std::vector<std::string> absent = {};   // files that must not
};

// Five points, and the reference for the two fixtures below. They must keep the same values in the
// same order, because a later test compares the output files of all three; change a point here and
// it has to change there too.
const std::pair<std::string, std::string> kClean{"clean.csv", "x,y\n0.3,0.1\n4.2,0.5\n0.7,3.1\n1.9,1.3\n3.3,2.6\n"};
// The same points as R writes them with row names, a text column and a row with NA.
const std::pair<std::string, std::string> kR{
    "r.csv",
    "\"\",\"x\",\"kind\",\"y\"\n\"1\",0.3,\"a\",0.1\n\"2\",4.2,\"b\",0.5\n\"3\",NA,\"a\",2\n\"4\",0.7,\"a\",3.1\n"
    "\"5\",1.9,\"b\",1.3\n\"6\",3.3,\"b\",2.6\n"};
// And as a German spreadsheet saves them.
const std::pair<std::string, std::string> kSheet{"sheet.csv",
                                                 "x;y\r\n0,3;0,1\r\n4,2;0,5\r\n0,7;3,1\r\n1,9;1,3\r\n3,3;2,6\r\n"};
// A valid request, so that cases about the table or the output need not spell it out.
const std::vector<std::string> kZonoid{"--notion", "zonoid", "--alpha", "0.5"};

// Appends the tail to a copy of head. Cases that misspell --notion or --alpha pass {} as the tail;
// otherwise the correct options would be added after the wrong ones.
std::vector<std::string> Args(std::vector<std::string> head, const std::vector<std::string>& tail = kZonoid) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The list is built at the first call and kept. It copies the fixtures and, through Args, kZonoid,
// so those have to be initialised before that call; they are, being defined earlier in the same
// file.
const std::vector<TableInvocation>& TableCases() {
    static const std::vector<TableInvocation> cases{
        {"ColumnsByName",
         Args({"region", "r.csv", "--columns", "x,y", "--na", "skip", "--out", "o"}),
         {kR},
         0,
         {"1 row with a missing value left out"},
         {"o/TRegion.dat"}},
        {"ColumnsByNumber",
         Args({"region", "r.csv", "--columns", "2,4", "--na", "skip", "--out", "o"}),
         {kR},
         0,
         {},
         {"o/TRegion.dat"}},
        {"MissingValueRefused",
         Args({"region", "r.csv", "--columns", "x,y", "--out", "o"}),
         {kR},
         12,
         {"r.csv:4: column 2: missing value \"NA\"", "--na skip"},
         {},
         {"o"}},
        {"TextColumnWithoutColumns",
         Args({"region", "r.csv", "--na", "skip"}),
         {kR},
         12,
         {"column 3: \"a\" is not a number", "--columns x,y"}},
        {"SemicolonsAndDecimalCommas",
         Args({"region", "sheet.csv", "--sep", ";", "--decimal", ",", "--out", "o"}),
         {kSheet},
         0,
         {},
         {"o/TRegion.dat"}},
        {"SemicolonsReadAsWhitespace", Args({"region", "sheet.csv"}), {kSheet}, 12, {"--sep ';'", "--decimal ,"}},
        {"UnknownSeparator",
         Args({"region", "clean.csv", "--sep", "|"}),
         {kClean},
         2,
         {"--sep \"|\"", "tab or whitespace"}},
        {"NaOptionChecked", Args({"region", "clean.csv", "--na", "drop"}), {kClean}, 2, {"--na"}},
        {"Utf16Refused",
         Args({"region", "u.csv"}),
         {{"u.csv", std::string("\xFF\xFEx\0,\0y\0\n\0"
                                "1\0,\0"
                                "2\0\n\0",
                                18)}},
         12,
         {"u.csv: the file is UTF-16"}},
        {"BinaryRefused",
         Args({"region", "b.csv"}),
         {{"b.csv", std::string("1,2\n\0\0\x01\x02", 8)}},
         12,
         {"b.csv:2: byte 0x00", "not a text file"}},
        {"OptionTypo",
         Args({"region", "clean.csv", "--notoin", "zonoid", "--alpha", "0.5"}, {}),
         {kClean},
         2,
         {"unknown option --notoin (did you mean --notion?)"}},
        {"OptionTypoWithValue",
         Args({"region", "clean.csv", "--alpah=0.5", "--notion", "zonoid"}, {}),
         {kClean},
         2,
         {"unknown option --alpah (did you mean --alpha?)"}},
        {"NotionTypo",
         Args({"region", "clean.csv", "--notion", "zonid", "--alpha", "0.5"}, {}),
         {kClean},
         2,
         {"did you mean zonoid?"}},
        {"PlotNotSvg",
         Args({"region", "clean.csv", "--plot", "p.png", "--out", "o"}),
         {kClean},
         2,
         {"--plot p.png", "must end in .svg", "(not .png)"},
         {},
         {"o", "p.png"}},
        {"PlotDirectoryMissing",
         Args({"region", "clean.csv", "--plot", "pics/p.svg", "--out", "o"}),
         {kClean},
         19,
         {"the directory pics does not exist"},
         {},
         {"pics", "o"}},
        {"PlotIntoTheOutputDirectory",
         Args({"region", "clean.csv", "--plot", "o/p.svg", "--out", "o", "-q"}),
         {kClean},
         0,
         {},
         {"o/p.svg", "o/TRegion.dat"}},
        {"OneOfThreeAlphasFails",
         Args({"region", "clean.csv", "--out", "o", "--plot", "o/p.svg"},
              {"--notion", "zonoid", "--alpha", "0.2,0.5,0.8"}),
         {kClean, {"o/alpha_0.5", "a file where the region's directory would go"}},
         19,
         {"1 of 3 regions failed, the others were written", "alpha 0.5", "o/alpha_0.5"},
         {"o/alpha_0.2/TRegion.dat", "o/alpha_0.8/TRegion.dat", "o/p.svg"}},
    };
    return cases;
}

// Combines the CliTest fixture, which the plain tests here use as well, with a parameter, so each
// entry of TableCases runs as a test of its own.
class TableInvocations : public CliTest, public ::testing::WithParamInterface<TableInvocation> {};

TEST_P(TableInvocations, StatusMessageAndFiles) {
    const TableInvocation& c = GetParam();
    for (const auto& [name, text] : c.files) {
        // Needed for names such as "o/alpha_0.5", whose directory is not there yet. A directory
        // that already exists is no error for create_directories.
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        Write(name, text);
    }
    const Invocation result = Run(c.args);
    // Not fatal, so that a wrong status still lets the messages and files be checked and reported
    // in the same run.
    EXPECT_EQ(result.status, c.status) << result.err;
    for (const std::string& word : c.errWords)
        EXPECT_NE(result.err.find(word), std::string::npos) << word << "\n" << result.err;
    for (const std::string& file : c.present) EXPECT_TRUE(std::filesystem::exists(Path(file))) << file;
    // Shows that a refused command stops before it creates its output directory or picture.
    for (const std::string& file : c.absent) EXPECT_FALSE(std::filesystem::exists(Path(file))) << file;
}

// The last argument names each test after its case instead of its index, so a single case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Table, TableInvocations, ::testing::ValuesIn(TableCases()),
                         [](const ::testing::TestParamInfo<TableInvocation>& info) {
                             return std::string(info.param.name);
                         });

// The same points from R's export (row names, a text column, a row with NA),
// a spreadsheet's (semicolons, decimal commas) and a clean table give the
// same files, byte for byte.
TEST_F(CliTest, TablesOfRAndSpreadsheetsGiveTheFilesOfTheCleanTable) {
    // The three fixtures are pairs of the same type, so the braces form a list that can be looped
    // over directly.
    for (const auto& [name, text] : {kClean, kR, kSheet}) Write(name, text);
    ASSERT_EQ(Run(Args({"region", "clean.csv", "--out", "clean", "-q"})).status, 0);
    // The row with NA has to be skipped: it is the one row that the clean table lacks, and without
    // it the same five points remain.
    const Invocation r = Run(Args({"region", "r.csv", "--columns", "x,y", "--na", "skip", "--out", "r", "-q"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const Invocation sheet = Run(Args({"region", "sheet.csv", "--sep", ";", "--decimal", ",", "--out", "sheet", "-q"}));
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    // This also means that the output files may not mention the name of the input, its separators
    // or its column layout, since all of these differ between the runs.
    EXPECT_TRUE(SameFiles(Path("clean"), Path("r")));
    EXPECT_TRUE(SameFiles(Path("clean"), Path("sheet")));
}

// Of several alphas, one whose region the library refuses is in the summary
// and in the JSON with its outcome, and the others are computed and written:
// points on a line have no region of full dimension at ECH 0.2, but at 0.6
// the region is the mean alone.
TEST_F(CliTest, AFailedAlphaIsReportedWithItsOutcomeAndTheOthersWritten) {
    // Four points on the line y = x, so the data span one dimension of the two.
    Write("line.csv", "0,0\n1,1\n2,2\n3,3\n");
    const Invocation result =
        Run({"region", "line.csv", "--notion", "ECH", "--alpha", "0.2,0.6", "--out", "o", "--json"});
    // One failed region decides the status of the whole run, even though the other alpha succeeds.
    EXPECT_EQ(result.status, 23) << result.err;
    const nlohmann::json document = nlohmann::json::parse(result.out);
    ASSERT_EQ(document["regions"].size(), 2u);
    // The regions follow the order given to --alpha, so entry 0 is 0.2 and entry 1 is 0.6.
    const auto& failed = document["regions"][0];
    EXPECT_EQ(failed["outcome"]["name"], "QUORVEL_DEGENERATE_DATA");
    EXPECT_NE(failed["error"].get<std::string>().find("lower-dimensional"), std::string::npos);
    EXPECT_TRUE(failed["files"].empty());
    const auto& computed = document["regions"][1];
    // A single point is a result and not a failure, so this entry carries no error and its files
    // are written.
    EXPECT_EQ(computed["outcome"]["name"], "QUORVEL_SINGLE_POINT");
    EXPECT_FALSE(computed.contains("error"));
    EXPECT_TRUE(std::filesystem::exists(Path("o/alpha_0.6/TRegion.dat")));
    EXPECT_FALSE(std::filesystem::exists(Path("o/alpha_0.2")));
    // The document as a whole takes over the outcome of the region that failed, and its error
    // gives the count.
    EXPECT_EQ(document["outcome"]["name"], "QUORVEL_DEGENERATE_DATA");
    EXPECT_NE(document["error"].get<std::string>().find("1 of 2 regions failed"), std::string::npos);

    const Invocation text = Run({"region", "line.csv", "--notion", "ECH", "--alpha", "0.2,0.6", "--out", "t"});
    EXPECT_EQ(text.status, 23);
    // The failure belongs to the summary on standard output. The search spans the line break and
    // the indentation, so a change to that layout has to be made here as well.
    EXPECT_NE(text.out.find("alpha 0.2, of 4 points in 2 dimensions\n  outcome    failed:"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("a single point, the mean"), std::string::npos) << text.out;
}

// The JSON states the weights as the library used them: sorted, those below
// 1/(100 n) of the sum set to 0, the rest rescaled to sum to 1.
TEST_F(CliTest, JsonStatesTheWeightsAsUsed) {
    Write("p.csv", kClean.second);
    // One weight for each of the five points, deliberately out of order and with one far below the
    // cut.
    Write("w.txt", "5 0.001 2 1 2\n");
    const Invocation result =
        Run({"region", "p.csv", "--notion", "general", "--weights", "w.txt", "--out", "o", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto weights = nlohmann::json::parse(result.out)["regions"][0]["weights"].get<std::vector<double>>();
    ASSERT_EQ(weights.size(), 5u);
    // Compared exactly, because a weight below the cut is set to zero rather than merely scaled
    // down.
    EXPECT_EQ(weights[0], 0.0);  // 0.001 of a sum of 10.001 is below 1/500
    // With the small weight gone the sum is 10, so 1, 2, 2 and 5 become 0.1, 0.2, 0.2 and 0.5, in
    // ascending order.
    const double expected[] = {0.0, 0.1, 0.2, 0.2, 0.5};
    // Starts at 1 because entry 0 has its own check above; the tolerance allows for rounding in
    // the rescaling.
    for (std::size_t i = 1; i < 5; ++i) EXPECT_NEAR(weights[i], expected[i], 1e-6) << i;
}

}  // namespace
}  // namespace cli_test
