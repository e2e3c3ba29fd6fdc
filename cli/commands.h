#pragma once
// The subcommands run, region and view (depth has its own header). Each
// fills the report as it goes and throws CliError when it cannot go on; the
// report then still holds what was done.
#include <string>
#include <vector>
#include "report.h"

namespace quorvel_cli {

struct OutputChoice {
    bool json = false;
    bool quiet = false;
};

struct RunArguments {
    std::string dataFile;
    int flag = 1;
    std::string plot;
};

struct RegionArguments {
    std::string points;
    std::string notion;
    std::vector<std::string> alphas;  // as typed, converted by the command
    std::string weights;
    std::string out = ".";
    bool outGiven = false;
    bool memoryLimitGiven = false;  // --memory-limit given, even as an empty word
    int flag = 1;
    std::string plot;
    std::vector<std::string> columns;  // --columns: names or 1-based numbers
    std::string na = "refuse";         // --na: refuse or skip
    std::string sep;                   // --sep, empty for the automatic choice
    std::string decimal = ".";         // --decimal
    std::string format;                // --format: csv or json, empty for neither
    std::string contains;              // points to test against every region
    std::string html;                  // the viewer page to write, if any
    int threads = -1;                  // --threads: -1 when not given (the sequential walk), 0 for every core
    std::string memoryLimit;           // --memory-limit, empty for the library's default
};

struct ViewArguments {
    std::string directory;
    std::string html;  // default: DIRECTORY/view.html
};

// `quorvel run`: the file entry point on a data file, results beside it.
void RunDataFile(const RunArguments& arguments, const OutputChoice& output, CommandReport& report);

// `quorvel region`: the in-memory interface on a table of points, one region per alpha.
void ComputeRegions(const RegionArguments& arguments, const OutputChoice& output, CommandReport& report);

// `quorvel view`: the viewer page of the result files in a directory.
void ViewRunFiles(const ViewArguments& arguments, CommandReport& report);

}  // namespace quorvel_cli
