// A table of invocations of `quorvel` with the exit status, the words of the
// message and the files each must leave.
#include <nlohmann/json.hpp>
#include <filesystem>
#include "cli_harness.h"

namespace cli_test {
namespace {

// Rows in the table fill these fields by position, so a new field belongs at the end, with a
// default, or the existing rows shift. A row may stop early: NoCommand ends after errWords, which
// leaves present, absent, input and outWords empty and so also demands a silent stdout.
struct Case {
    // Becomes the last part of the GoogleTest test name, so it must be unique in the table and
    // made of letters and digits, without spaces or hyphens.
    const char* name;
    // The words after the program name, one string per argument. Relative paths in them resolve
    // against the scratch directory, because Run starts the program there.
    std::vector<std::string> args;
    // Pairs of file name and text. A row can mix the shared constants below with a pair of its
    // own, as WeightCountDiffers does with a three-number w.txt.
    std::vector<std::pair<std::string, std::string>> files;  // written into the scratch directory first
    // Compared exactly. A program ended by a signal yields 128 plus the signal number, which is
    // above every status in the table, so a crash cannot pass for an expected refusal.
    int status;
    // Matched as case-sensitive substrings in no particular order; other text around them is
    // allowed once the list is not empty.
    std::vector<std::string> errWords;       // each must appear on stderr; none means stderr stays empty
    std::vector<std::string> present = {};   // files that must exist afterwards
    // Mostly used to show that a refused call left no results. AlphaAboveOne passes 0.5,1.5 and
    // requires that alpha_0.5/TRegion.dat does not exist, so the second value has to be refused
    // before anything is written for the valid first one.
    std::vector<std::string> absent = {};    // files that must not
    // Matters to rows that give "-" as the points or weights file. RegionFromStandardInput sends
    // its points this way, GeneralWeightsFromStandardInput its five weights.
    std::string input = "";                  // standard input
    // The refusal rows leave this out, so an error that also prints to stdout fails them;
    // QuietPrintsNothing leaves it empty to require the same of a successful run.
    std::vector<std::string> outWords = {};  // each must appear on stdout; none means stdout stays empty
};

// Five points in two columns under a header. The count is relied on elsewhere: kWeights has five
// numbers, one row sends "1 1 1 1 1", and WeightCountDiffers expects "3 weights for 5 points".
// Adding or removing a point means changing those too.
const std::pair<std::string, std::string> kPoints{"p.csv", "x,y\n0.3,0.1\n4.2,0.5\n0.7,3.1\n1.9,1.3\n3.3,2.6\n"};
// Seven points, separated by blanks and without a header. Three columns are what make the tmp_vis
// files appear in RegionIntoCurrentDirectory; RegionFromFile, with two columns, requires
// tmp_vis_dt.dat to be absent.
const std::pair<std::string, std::string> kPoints3d{
    "p3.txt", "0.3 0.1 0.2\n4.2 0.5 -0.3\n0.7 3.1 0.4\n-0.2 0.6 2.3\n1.9 1.3 1.1\n3.3 2.6 -0.9\n2.1 -0.8 1.7\n"};
// The origin, the four unit points and (1, 1, 1, 1). Four columns are more than --plot accepts,
// and the points do span all four dimensions, so the plot is the only thing to refuse.
const std::pair<std::string, std::string> kPoints4d{"p4.txt", "0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n1 1 1 1\n"};
// Five weights that add up to 1, split 2 + 3 over two lines with both blanks and a comma between
// them. Rows that compute with it therefore also check that the reader accepts either separator
// and counts across lines.
const std::pair<std::string, std::string> kWeights{"w.txt", "0.1 0.1\n0.2, 0.3 0.3\n"};
// The first line gives the notion, alpha, the dimension and the number of points, here 5, followed
// by the points of kPoints. The same file must work with run and be refused by region with status
// 12 and a pointer to run.
const std::pair<std::string, std::string> kData2d{"d.dat",
                                                  "zonoid 0.5 2 5\n0.3 0.1\n4.2 0.5\n0.7 3.1\n1.9 1.3\n3.3 2.6\n"};

// 300 points of a fixed pseudo-random cloud in space: a region of some
// 80,000 facets, whose computation takes tens of megabytes.
std::pair<std::string, std::string> Cloud3d() {
    std::string text;
    std::uint32_t state = 12345u;
    for (int i = 0; i < 300 * 3; ++i) {
        state = state * 1664525u + 1013904223u;
        text += std::to_string(static_cast<double>(state >> 8) / 16777216.0) + (i % 3 == 2 ? "\n" : " ");
    }
    return {"cloud.txt", text};
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases{
        // Success.
        {"RegionFromFile",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "o"},
         {kPoints},
         0,
         {},
         {"o/TRegion.dat", "o/TRegion_vertices.dat", "o/tmp_vrtheap.dat"},
         {"o/tmp_vis_dt.dat"},
         "",
         {"facets", "o/:"}},
        {"RegionFromStandardInput",
         {"region", "-", "--notion", "ECH", "--alpha", "0.5", "--out", "o"},
         {},
         0,
         {},
         {"o/TRegion.dat"},
         {},
         "0.3 0.1\n4.2 0.5\n0.7 3.1\n1.9 1.3\n3.3 2.6\n",
         {"ECH region"}},
        {"RegionIntoCurrentDirectory",
         {"region", "p3.txt", "--notion", "ECH*", "--alpha", "0.5"},
         {kPoints3d},
         0,
         {},
         {"TRegion.dat", "tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"},
         {},
         "",
         {"in 3 dimensions"}},
        {"SeveralAlphasInSubfolders",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.4,0.8", "--alpha", "1", "--out", "o"},
         {kPoints},
         0,
         {},
         {"o/alpha_0.4/TRegion.dat", "o/alpha_0.8/TRegion.dat", "o/alpha_1/TRegion.dat"},
         {"o/TRegion.dat"},
         "",
         {"alpha 0.4", "alpha 0.8", "a single point"}},
        {"GeneralWithWeights",
         {"region", "p.csv", "--notion", "general", "--weights", "w.txt", "--out", "o"},
         {kPoints, kWeights},
         0,
         {},
         {"o/TRegion.dat"},
         {},
         "",
         {"general region (weights from file)"}},
        {"GeneralWeightsFromStandardInput",
         {"region", "p.csv", "--notion", "general", "--weights", "-", "--out", "o"},
         {kPoints},
         0,
         {},
         {"o/TRegion.dat"},
         {},
         "1 1 1 1 1",
         {"general region"}},
        {"QuietPrintsNothing",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "o", "-q"},
         {kPoints},
         0,
         {},
         {"o/TRegion.dat"},
         {},
         "",
         {}},
        {"RunBesideTheDataFile",
         {"run", "d.dat", "--quiet"},
         {kData2d},
         0,
         {},
         {"TRegion.dat", "TRegion_bound.dat"},
         {},
         "",
         {}},
        {"RunUnknownNotionWordGetsZonoidWithANote",
         {"run", "d.dat"},
         {{"d.dat", "Zonoid 0.5 2 4\n0 0\n1 0\n0 1\n1 1.5\n"}},
         0,
         {"note", "\"Zonoid\"", "not a known notion", "weights of \"zonoid\""},
         {"TRegion.dat"},
         {},
         "",
         {"Zonoid region"}},
        {"PlotOfThreeDimensionalDataIsTheScene",
         {"region", "p3.txt", "--notion", "zonoid", "--alpha", "0.5", "--plot", "p.svg"},
         {kPoints3d},
         0,
         {"no plot for three-dimensional data", "tmp_vis_dt.dat", "3D pictures"},
         {"tmp_vis_fc.dat"},
         {"p.svg"},
         "",
         {"facets"}},
        {"Help", {"region", "--help"}, {}, 0, {}, {}, {}, "", {"Usage", "--notion", "--alpha", "Exit status"}},
        {"Version", {"--version"}, {}, 0, {}, {}, {}, "", {"quorvel 0."}},

        // Usage.
        {"NoCommand", {}, {}, 2, {"subcommand is required", "--help"}},
        {"UnknownCommand", {"regoin", "p.csv"}, {}, 2, {"unknown command 'regoin'", "run, region, depth and view"}},
        {"UnknownCommandWithHelp", {"regoin", "--help"}, {}, 2, {"unknown command 'regoin'", "did you mean region?"}},
        {"DecimalCommaInAlpha",
         {"region", "p.csv", "--notion", "zonoid", "--decimal", ",", "--alpha", "0,3", "--out", "o"},
         {{"p.csv", "x;y\n0,3;0,1\n4,2;0,5\n0,7;3,1\n1,9;1,3\n3,3;2,6\n"}},
         24,
         {"--alpha 0 is outside", "in --alpha the comma separates values", "--alpha 0.3"},
         {},
         {"o/TRegion.dat"}},
        // Epoch seconds: a day's spread at 1.7e9, where floats are 128 apart.
        {"OffsetHintForEpochSeconds",
         {"region", "t.csv", "--notion", "zonoid", "--alpha", "0.4", "--out", "o"},
         {{"t.csv", "t,y\n1700000000,0.3\n1700003000,1.2\n1700007000,-0.4\n1700011000,0.8\n1700020000,0.1\n"
                    "1700024000,-1.1\n1700031000,0.6\n1700042000,1.4\n1700050000,-0.2\n1700063000,0.9\n"}},
         17,
         {"QUORVEL_NUMERICAL_BREAKDOWN", "Column 1 holds values near 1.7e+09", "128 apart", "subtract an offset"},
         {},
         {"o/TRegion.dat"}},
        {"ContainsTableSkipsMissingRows",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--contains", "q.csv", "--na", "skip"},
         {kPoints, {"q.csv", "x,y\n2,1.5\nNA,1\n9,9\n"}},
         0,
         {"facets", "q.csv: 1 row with a missing value left out"},
         {},
         {},
         "",
         {"point,alpha_0.5\n1,1\n2,NA\n3,0\n"}},
        {"FacetTableOnStdout",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5,0.8", "--format", "csv", "--out", "-"},
         {kPoints},
         0,
         {"table      on standard output"},
         {},
         {"-", "TRegion.dat"},
         "",
         {"alpha,facet,normal_x,normal_y,offset\n0.5,1,", "\n0.8,1,"}},
        {"StdoutNeedsAFormat",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "-"},
         {kPoints},
         2,
         {"--out - writes the region's table to standard output", "--format csv"},
         {},
         {"-"}},
        {"UnknownOption",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--colour"},
         {kPoints},
         2,
         {"--colour", "quorvel region --help"},
         {},
         {"TRegion.dat"}},
        {"NotionMissing", {"region", "p.csv", "--alpha", "0.5"}, {kPoints}, 2, {"--notion is required"}},
        {"NotionInWrongCase",
         {"region", "p.csv", "--notion", "Zonoid", "--alpha", "0.5"},
         {kPoints},
         2,
         {"unknown notion", "zonoid, ECH, ECH*, geometrical, general", "did you mean zonoid"},
         {},
         {"TRegion.dat"}},
        {"NotionMisspelt",
         {"region", "p.csv", "--notion", "zonoids", "--alpha", "0.5"},
         {kPoints},
         2,
         {"\"zonoids\"", "known notions are zonoid, ECH, ECH*, geometrical, general"}},
        {"AlphaMissing", {"region", "p.csv", "--notion", "zonoid"}, {kPoints}, 2, {"needs --alpha", "0 < alpha <= 1"}},
        {"AlphaZero",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0"},
         {kPoints},
         24,
         {"--alpha 0 is outside the domain of --notion zonoid: 0 < alpha <= 1"}},
        {"AlphaAboveOne",
         {"region", "p.csv", "--notion", "ECH*", "--alpha", "0.5,1.5"},
         {kPoints},
         24,
         {"--alpha 1.5", "ECH*", "0 < alpha <= 1"},
         {},
         {"alpha_0.5/TRegion.dat"}},
        {"AlphaNegative",
         {"region", "p.csv", "--notion", "ECH", "--alpha", "-0.5"},
         {kPoints},
         24,
         {"--alpha -0.5", "ECH"}},
        {"GeometricalAlphaOne",
         {"region", "p.csv", "--notion", "geometrical", "--alpha", "1"},
         {kPoints},
         24,
         {"geometrical: 0 < alpha < 1"}},
        {"AlphaNotANumber",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.2x"},
         {kPoints},
         2,
         {"\"0.2x\" is not a number"}},
        {"AlphaTwice", {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5,0.50"}, {kPoints}, 2, {"given twice"}},
        {"GeneralWithoutWeights", {"region", "p.csv", "--notion", "general"}, {kPoints}, 2, {"--weights FILE"}},
        {"GeneralWithSeveralAlphas",
         {"region", "p.csv", "--notion", "general", "--weights", "w.txt", "--alpha", "0.1,0.2"},
         {kPoints, kWeights},
         2,
         {"does not use alpha"}},
        {"WeightsWithoutGeneral",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--weights", "w.txt"},
         {kPoints, kWeights},
         2,
         {"--weights is used only with --notion general"}},
        {"BothFromStandardInput", {"region", "-", "--notion", "general", "--weights", "-"}, {}, 2, {"standard input"}},
        {"JsonAndQuiet",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--json", "--quiet"},
         {kPoints},
         2,
         {"excludes"}},
        {"PlotOfFourDimensionalData",
         {"region", "p4.txt", "--notion", "zonoid", "--alpha", "0.5", "--plot", "p.svg"},
         {kPoints4d},
         2,
         {"--plot draws two-dimensional data", "4 columns"},
         {},
         {"TRegion.dat", "p.svg"}},
        {"RunPlotOfFourDimensionalData",
         {"run", "d.dat", "--plot", "p.svg"},
         {{"d.dat", "zonoid 0.5 4 6\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n1 1 1 1\n"}},
         2,
         {"d = 4"},
         {},
         {"TRegion.dat", "p.svg"}},

        // Input files.
        {"PointsFileMissing",
         {"region", "nothere.csv", "--notion", "zonoid", "--alpha", "0.5"},
         {},
         11,
         {"cannot open points file nothere.csv: no such file"}},
        {"PointsFileIsADirectory", {"region", ".", "--notion", "zonoid", "--alpha", "0.5"}, {}, 11, {"is a directory"}},
        {"WeightsFileMissing",
         {"region", "p.csv", "--notion", "general", "--weights", "nothere.txt"},
         {kPoints},
         11,
         {"cannot open weights file nothere.txt"}},
        {"MalformedToken",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5"},
         {{"p.csv", "x,y\n0,0\n4,O.5\n0,3\n"}},
         12,
         {"p.csv:3: column 2: \"O.5\" is not a number; expected a coordinate"},
         {},
         {"TRegion.dat"}},
        {"MalformedTokenOnStandardInput",
         {"region", "-", "--notion", "zonoid", "--alpha", "0.5"},
         {},
         12,
         {"standard input:2: column 1: \"nan\" is not a finite number"},
         {},
         {},
         "1 2\nnan 3\n"},
        {"EmptyField",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5"},
         {{"p.csv", "0,0\n4,\n0,3\n"}},
         12,
         {"p.csv:2: column 2: empty field"}},
        {"InconsistentColumns",
         {"region", "p.txt", "--notion", "zonoid", "--alpha", "0.5"},
         {{"p.txt", "0 0\n\n4 0\n0 3 1\n"}},
         12,
         {"p.txt:4: 3 values, but line 1 has 2"}},
        {"HeaderNamesOtherColumns",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5"},
         {{"p.csv", "a,b,c\n0,0\n4,0\n"}},
         12,
         {"p.csv:2: 2 values, but the header on line 1 names 3 columns"}},
        {"DataFileGivenToRegion",
         {"region", "d.dat", "--notion", "zonoid", "--alpha", "0.5"},
         {kData2d},
         12,
         {"give it to quorvel run"}},
        {"WeightNotANumber",
         {"region", "p.csv", "--notion", "general", "--weights", "w.txt"},
         {kPoints, {"w.txt", "0.1 0.2\n0.3 abc 0.4\n"}},
         12,
         {"w.txt:2: \"abc\" is not a number; expected weight 4"}},
        {"WeightCountDiffers",
         {"region", "p.csv", "--notion", "general", "--weights", "w.txt"},
         {kPoints, {"w.txt", "0.25 0.25 0.5\n"}},
         26,
         {"w.txt: 3 weights for 5 points"}},
        {"EmptyTable",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5"},
         {{"p.csv", "\n\n"}},
         13,
         {"no points"}},
        {"HeaderWithoutPoints",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5"},
         {{"p.csv", "x,y\n"}},
         13,
         {"header row is followed by no points"}},
        {"TooFewPoints",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5"},
         {{"p.csv", "0,0\n1,2\n"}},
         13,
         {"2 points in 2 dimensions are too few", "d + 1 = 3"}},
        {"OutputDirectoryIsAFile",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "p.csv"},
         {kPoints},
         19,
         {"cannot use p.csv as output directory"}},

        // Outcomes of the library.
        {"DegeneratePoints",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "o"},
         {{"p.csv", "0,0\n1,1\n2,2\n3,3\n"}},
         23,
         {"lower-dimensional", "QUORVEL_DEGENERATE_DATA", "constant or a combination"},
         {},
         {"o/TRegion.dat"}},
        {"OutputNotWritable",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "/proc/self"},
         {kPoints},
         19,
         {"/proc/self", "QUORVEL_OUTPUT_FAILED"}},
        {"RunMissingFile", {"run", "nothere.dat"}, {}, 11, {"cannot open data file nothere.dat: no such file"}},
        {"RunMalformedToken",
         {"run", "d.dat"},
         {{"d.dat", "zonoid 0.5 2 4\n1 2\n3 4.5.6\n1 1\n0 3\n"}},
         12,
         {"d.dat:3: \"4.5.6\" is not a number; expected coordinate 2 of point 2", "QUORVEL_MALFORMED_CONTENT"},
         {},
         {"TRegion.dat"}},
        {"RunDimensionNotWhole",
         {"run", "d.dat"},
         {{"d.dat", "zonoid 0.5 2.0 3\n1 2\n3 4\n5 0\n"}},
         12,
         {"d.dat:1: \"2.0\" is not a whole number; expected d"}},
        {"RunEndsEarly",
         {"run", "d.dat"},
         {{"d.dat", "general 0 2 4\n0.25 0.25 0.25 0.25\n1 2\n3 4\n5"}},
         12,
         {"ends after 2 of the 4 points", "point 3 has 1 of its 2 coordinates"}},
        {"RunHundredThousandDigitToken",
         {"run", "d.dat"},
         {{"d.dat", "zonoid 0.5 2 4\n1 2\n" + std::string(100000, '3') + " 4\n1 1\n0 3\n"}},
         12,
         {"d.dat:3: \"33333333333333333333...\" is longer than 4096 characters", "expected coordinate 1 of point 2",
          "QUORVEL_MALFORMED_CONTENT"},
         {},
         {"TRegion.dat"}},
        {"RunNoPoints", {"run", "d.dat"}, {{"d.dat", "zonoid 0.5 2 0\n"}}, 13, {"QUORVEL_BAD_SIZE"}},
        {"RunCountTooLarge",
         {"run", "d.dat"},
         {{"d.dat", "zonoid 0.5 2 100000000\n1 2\n"}},
         14,
         {"QUORVEL_COUNT_TOO_LARGE", "n = 100000000"}},
        {"RunCountsBeyondTheIntegers",
         {"run", "d.dat"},
         {{"d.dat", "zonoid 0.5 2 9223372036854775808\n1 2\n"}},
         14,
         {"QUORVEL_COUNT_TOO_LARGE", "(d = 2, n = 9223372036854775808)"}},
        {"RunDimensionBeyondInt",
         {"run", "d.dat"},
         {{"d.dat", "zonoid 0.5 2147483648 4\n1 2\n"}},
         12,
         {"2147483648 coordinates"}},
        {"RunDegenerate",
         {"run", "d.dat"},
         {{"d.dat", "zonoid 0.5 2 4\n0 0\n1 1\n2 2\n3 3\n"}},
         23,
         {"QUORVEL_DEGENERATE_DATA"},
         {},
         {"TRegion.dat"}},
        {"RunAlphaOutOfRange",
         {"run", "d.dat"},
         {{"d.dat", "ECH 1.0000001 2 4\n0 0\n1 0\n0 1\n1 1\n"}},
         24,
         {"QUORVEL_ALPHA_OUT_OF_RANGE"},
         {},
         {"TRegion.dat"}},
        {"RunNegativeWeight",
         {"run", "d.dat"},
         {{"d.dat", "general 0 2 3\n0.5 -0.5 1\n0 0\n1 0\n0 1\n"}},
         27,
         {"QUORVEL_BAD_WEIGHTS"},
         {},
         {"TRegion.dat"}},
        {"MemoryLimitStopsTheRegion",
         {"region", "cloud.txt", "--notion", "zonoid", "--alpha", "0.3", "--out", "o", "--memory-limit", "2M"},
         {Cloud3d()},
         18,
         {"QUORVEL_OUT_OF_MEMORY", "past its limit of 2 MB", "facets found", "--memory-limit"},
         {},
         {"o/TRegion.dat"}},
        {"MemoryLimitNone",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "o", "--memory-limit", "none"},
         {kPoints},
         0,
         {},
         {"o/TRegion.dat"},
         {},
         "",
         {"facets"}},
        {"MemoryLimitNotASize",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "o", "--memory-limit", "8GB"},
         {kPoints},
         2,
         {"--memory-limit 8GB", "expected a size"},
         {},
         {"o/TRegion.dat"}},
        {"MemoryLimitEmpty",
         {"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "o", "--memory-limit", ""},
         {kPoints},
         2,
         {"--memory-limit ''", "expected a size"},
         {},
         {"o/TRegion.dat"}},
        {"NegativeWeight",
         {"region", "p.csv", "--notion", "general", "--weights", "w.txt", "--out", "o"},
         {kPoints, {"w.txt", "0.1 0.2 -0.3 0.4 0.5\n"}},
         27,
         {"QUORVEL_BAD_WEIGHTS"},
         {},
         {"o/TRegion.dat"}},
    };
    return cases;
}

// Adds a table row as parameter to the scratch-directory fixture. Each row runs as its own test
// with its own SetUp and TearDown, so files left by one row can neither satisfy nor upset the file
// checks of another, and the order of rows is free.
class Invocations : public CliTest, public ::testing::WithParamInterface<Case> {};

// Uses EXPECT throughout, so one failing row reports its status, both streams and its files
// together instead of stopping at the first difference.
TEST_P(Invocations, StatusMessageAndFiles) {
    const Case& c = GetParam();
    // Has to come before Run, since the program opens these files by name. A file written here
    // exists afterwards unless the program deletes it, so it does not belong in the row's absent
    // list.
    for (const auto& [name, text] : c.files) Write(name, text);
    const Invocation result = Run(c.args, c.input);
    // The captured stderr is added to the failure text, since it usually tells why the status
    // differs.
    EXPECT_EQ(result.status, c.status) << result.err;
    // An empty list is a demand of its own. Without this branch the loop below would run zero
    // times and a successful run that prints a warning would pass.
    // RunUnknownNotionWordGetsZonoidWithANote has status 0 and still lists words, because its note
    // goes to stderr.
    if (c.errWords.empty()) {
        EXPECT_EQ(result.err, "");
    }
    // Every word is looked for from the start of the text, so one passage may satisfy two words
    // and their order does not count.
    for (const std::string& word : c.errWords)
        EXPECT_NE(result.err.find(word), std::string::npos) << word << "\n" << result.err;
    // The same rule for stdout: no words listed means nothing may be printed, which is how the
    // refusal rows keep messages off the stream that scripts read.
    if (c.outWords.empty()) {
        EXPECT_EQ(result.out, "");
    }
    for (const std::string& word : c.outWords)
        EXPECT_NE(result.out.find(word), std::string::npos) << word << "\n" << result.out;
    // Tests existence alone; the contents of the files are not looked at here.
    for (const std::string& file : c.present) EXPECT_TRUE(std::filesystem::exists(Path(file))) << file;
    // For SeveralAlphasInSubfolders this shows that o/TRegion.dat is not written beside the alpha_
    // folders.
    for (const std::string& file : c.absent) EXPECT_FALSE(std::filesystem::exists(Path(file))) << file;
}

// ValuesIn makes one test per row. The lambda supplies the row's name in place of GoogleTest's
// default index, so a single row can be selected as
// Table/Invocations.StatusMessageAndFiles/AlphaZero, and moving rows does not rename tests.
INSTANTIATE_TEST_SUITE_P(Table, Invocations, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// With --json, a refused input still gives scripts one document, with the
// exit status and the message.
TEST_F(CliTest, JsonReportsAnErrorAsADocument) {
    Write("p.csv", "x,y\n0,0\n4,0\n0,three\n");
    const Invocation result = Run({"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--json"});
    EXPECT_EQ(result.status, 12);
    // parse throws on anything except exactly one JSON document, so stray text before or after it
    // on stdout fails the test as well.
    const nlohmann::json document = nlohmann::json::parse(result.out);
    // The document repeats the status of the process, so a script that kept only the output can
    // still tell the kind of failure.
    EXPECT_EQ(document["exit_status"], 12);
    EXPECT_NE(document["error"].get<std::string>().find("p.csv:4: column 2: \"three\""), std::string::npos);
    // The key is expected on errors too; empty() holds for an empty array and for null.
    EXPECT_TRUE(document["regions"].empty());
    // --json does not silence stderr: a person at the terminal still gets the message.
    EXPECT_NE(result.err.find("p.csv:4"), std::string::npos);
}

// A library outcome in JSON carries its code and name.
TEST_F(CliTest, JsonReportsALibraryOutcome) {
    // Three points on the line y = x, without a header. Three is just the d + 1 needed in the
    // plane, so the call passes the check for too few points and it is the library that reports
    // the degenerate data.
    Write("p.csv", "0,0\n1,1\n2,2\n");
    const Invocation result = Run({"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--json"});
    EXPECT_EQ(result.status, 23);
    const nlohmann::json document = nlohmann::json::parse(result.out);
    // The library's own code, not an exit status: the process ends with 23 here, while exit status
    // 13 in the table above stands for too few points.
    EXPECT_EQ(document["outcome"]["code"], 13);
    EXPECT_EQ(document["outcome"]["name"], "QUORVEL_DEGENERATE_DATA");
}

}  // namespace
}  // namespace cli_test
