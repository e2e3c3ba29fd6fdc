// quorvel: the trimmed regions of multivariate data from the command line.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <iostream>
#include <new>
#include "commands.h"
#include "depth_command.h"
#include "exit_status.h"
#include "interrupt_guard.h"
#include "quorvel/outcome.h"
#include "quorvel/version.h"
#include "shown_text.h"
#include "suggestion.h"
#include "summary.h"

namespace {

using namespace quorvel_cli;

const char* const kExitStatusHelp =
    "Exit status:\n"
    "  0   the regions were computed and their files written\n"
    "  2   the command line asks for something that cannot be done (see the message)\n"
    "  11  an input file is missing or cannot be read\n"
    "  12  an input file holds a line or token that is not what was expected\n"
    "  13  too few points\n"
    "  1x  otherwise 10 + the library's outcome code: 14 count too large, 16 too many ties,\n"
    "      17 numerical breakdown, 18 out of memory, 19 output failed, 20 interrupted,\n"
    "      21 invalid argument, 23 points in a lower-dimensional subspace,\n"
    "      24 alpha outside its notion's range, 26 a weight count other than the point count,\n"
    "      27 negative or all-zero weights, 28 a fault inside the library,\n"
    "      29 a depth whose certificate failed (its row reads NA)\n"
    "With several alphas, a region that fails leaves the others to be computed and written;\n"
    "the status is then that of the first region that failed.\n";

// Binds the options to the caller's struct by reference, so `output` must outlive the parse. The
// three subcommands share one struct, which works because exactly one of them is accepted per
// call.
void AddOutputOptions(CLI::App& command, OutputChoice& output) {
    auto* json = command.add_flag("--json", output.json, "Print the summary as one JSON document");
    auto* quiet = command.add_flag("-q,--quiet", output.quiet, "Print nothing on success");
    // Giving both is a parse error, so Finish never has to choose between them.
    json->excludes(quiet);
}

// Options about reading the table and the extra result format. The values land in `region` during
// the parse, and the IsMember checks reject a wrong word there, before any input file is opened.
void AddTableOptions(CLI::App& command, RegionArguments& region) {
    // The delimiter splits one argument at its commas: "x,3" selects the column named x and column
    // 3.
    command.add_option("--columns", region.columns, "The coordinate columns, by header name or 1-based number")
        ->delimiter(',')
        ->type_name("C[,C...]");
    // capture_default_str copies the member's present value into the help text, so the default has
    // to be in the struct before this call.
    command.add_option("--na", region.na, "A row with a missing value (NA, NaN, empty field): refuse or skip")
        ->check(CLI::IsMember({"refuse", "skip"}))
        ->capture_default_str();
    command
        .add_option("--sep", region.sep,
                    "Field separator: ',', ';', tab or whitespace (default: ',' when the first line has one)")
        ->type_name("SEP");
    command.add_option("--decimal", region.decimal, "Decimal mark of the numbers: . or ,")->capture_default_str();
    command
        .add_option("--format", region.format,
                    "Also write each region in full precision: csv (facets, distinct vertices, each facet's "
                    "vertices, measures) or json (region.json)")
        ->check(CLI::IsMember({"csv", "json"}))
        ->type_name("csv|json");
}

// "unknown option --notoin (did you mean --notion?)" for the first word of
// the command line that looks like an option the command does not have.
std::string UnknownOptionHint(const CLI::App& command, int argc, char** argv) {
    // CLI11 returns long names without their dashes; they are put back so that names compare
    // directly with words of the command line.
    std::vector<std::string> known;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
    }
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Passes over the subcommand, plain values, short options such as -q, negative numbers
        // such as -1, and a bare "--".
        if (word.size() < 3 || word.compare(0, 2, "--") != 0) continue;
        // Cuts off an attached value, so "--notoin=zonoid" is looked up as "--notoin"; without '='
        // the whole word is kept.
        const std::string name = word.substr(0, word.find('='));
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        const std::string nearest = NearestWord(name, known);
        // NearestWord may find nothing close enough; the option is then named without a
        // suggestion.
        return "unknown option " + name + (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)");
    }
    return "";
}

// "unknown command 'regoin' (did you mean region?); the commands are ..."
// when `word` names no command of `app`, "" when it names one.
std::string UnknownCommandMessage(const CLI::App& app, const std::string& word) {
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->get_name() == word) return "";
        names.push_back(command->get_name());
    }
    const std::string nearest = NearestWord(word, names);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return "unknown command '" + word + "'" + (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)") +
           "; the commands are " + list;
}

int Finish(CommandReport& report, const OutputChoice& output, const std::string& prefix) {
    if (!output.quiet) {
        for (const std::string& note : report.notes) std::cerr << prefix << ": note: " << Printable(note) << "\n";
    }
    if (!report.error.empty()) std::cerr << prefix << ": error: " << Printable(report.error) << "\n";
    // The --contains table on stdout moves the summary to stderr.
    const bool tableOnStdout =
        (!report.containsCsv.empty() && report.containsFile.empty()) || report.tablesOnStdout;
    if (tableOnStdout) std::cout << report.containsCsv;
    std::ostream& summary = tableOnStdout ? std::cerr : std::cout;
    if (output.json) {
        PrintJsonSummary(report, summary);
    } else if (!output.quiet && (report.error.empty() || !report.regions.empty())) {
        // After a failure, the regions finished before it are still described.
        PrintTextSummary(report, summary);
    }
    std::cout.flush();
    return report.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Computes the trimmed regions of multivariate data exactly, facet by facet.", "quorvel"};
    // The version of the library the command runs with.
    app.set_version_flag("--version", std::string("quorvel ") + QuorvelVersion());
    app.require_subcommand(1);
    app.footer(kExitStatusHelp);

    OutputChoice output;

    RunArguments run;
    CLI::App* runCommand = app.add_subcommand(
        "run", "Run the library on a data file of its own format; the result files are written beside it");
    runCommand->add_option("DATAFILE", run.dataFile, "The data file: notion, alpha, d, n, [weights], points")
        ->required();
    runCommand->add_option("--flag", run.flag, "Selects the facets of the bound files: 1 or -1")->capture_default_str();
    runCommand->add_option("--plot", run.plot, "Draw two-dimensional data and its region into this SVG file")
        ->type_name("FILE.svg");
    AddOutputOptions(*runCommand, output);

    RegionArguments region;
    CLI::App* regionCommand = app.add_subcommand(
        "region", "Compute trimmed regions of a table of points (CSV or whitespace-separated, '-' for stdin)");
    regionCommand->add_option("POINTS", region.points, "One point per line, an optional header row")->required();
    regionCommand->add_option("--notion", region.notion, "zonoid, ECH, ECH*, geometrical or general")
        ->required()
        ->type_name("NAME");
    regionCommand->add_option("--alpha", region.alphas, "Trimming parameter; several as 0.1,0.25,0.5")
        ->delimiter(',')
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->type_name("A[,A...]");
    regionCommand->add_option("--weights", region.weights, "For general: one weight per point")->type_name("FILE");
    CLI::Option* outOption =
        regionCommand->add_option("--out", region.out, "Directory of the result files, created if missing; - writes the --format table to stdout instead")
            ->capture_default_str()
            ->type_name("DIR");
    regionCommand->add_option("--flag", region.flag, "Selects the facets of the bound files: 1 or -1")
        ->capture_default_str();
    regionCommand->add_option("--plot", region.plot, "Draw two-dimensional data and its regions into this SVG file")
        ->type_name("FILE.svg");
    AddTableOptions(*regionCommand, region);
    regionCommand
        ->add_option("--threads", region.threads,
                     "Walk the facets on N threads (0: one per core); the files are the same for every N")
        ->check(CLI::Range(0, 1024))
        ->type_name("N");
    CLI::Option* const memoryOption = regionCommand->add_option("--memory-limit", region.memoryLimit,
                     "Stop a region that needs more memory than this (8G, 500M, or none); default: 90% of the "
                     "memory available");
    memoryOption->type_name("SIZE");
    regionCommand
        ->add_option("--contains", region.contains,
                     "Flag which of these points lie in each region: CSV on stdout, or DIR/contains.csv with --out")
        ->type_name("POINTS");
    regionCommand->add_option("--html", region.html, "Write a page that shows the data and its regions in a browser")
        ->type_name("FILE.html");
    AddOutputOptions(*regionCommand, output);

    DepthArguments depth;
    CLI::App* depthCommand = app.add_subcommand(
        "depth", "The depth of points in a table (or with --alpha whether they lie in that region), certified, "
                 "without listing the region: CSV point,depth on stdout");
    depthCommand->add_option("DATA", depth.data, "The data: one point per line, an optional header row")->required();
    depthCommand->add_option("--notion", depth.notion, "zonoid, ECH, ECH*, geometrical or general")
        ->required()
        ->type_name("NAME");
    depthCommand->add_option("--points", depth.points, "The query points (default: the data points themselves)")
        ->type_name("QUERY");
    depthCommand->add_option("--alpha", depth.alpha, "Membership in the region of this alpha: CSV point,inside")
        ->type_name("A");
    depthCommand->add_option("--weights", depth.weights, "For general: one weight per data point")->type_name("FILE");
    depthCommand->add_option("--threads", depth.threads, "Query points on N threads (0: one per core)")
        ->check(CLI::Range(0, 256))
        ->capture_default_str()
        ->type_name("N");
    depthCommand->add_option("--memory-limit", depth.memoryLimit, "As for region: 8G, 500M or none")->type_name("SIZE");
    depthCommand->add_option("--columns", depth.columns, "The coordinate columns, by header name or 1-based number")
        ->delimiter(',')
        ->type_name("C[,C...]");
    depthCommand->add_option("--na", depth.na, "A row with a missing value (NA, NaN, empty field): refuse or skip")
        ->check(CLI::IsMember({"refuse", "skip"}))
        ->capture_default_str();
    depthCommand->add_option("--sep", depth.sep, "Field separator: ',', ';', tab or whitespace")->type_name("SEP");
    depthCommand->add_option("--decimal", depth.decimal, "Decimal mark of the numbers: . or ,")->capture_default_str();
    depthCommand->add_flag("--json", depth.json, "Print the depths as one JSON document");

    ViewArguments view;
    CLI::App* viewCommand = app.add_subcommand(
        "view", "Write a page that shows the result files of earlier runs in a browser (3D: turn, zoom, pan)");
    viewCommand->add_option("DIR", view.directory, "A run's directory, or one with subdirectories alpha_*")->required();
    viewCommand->add_option("--html", view.html, "The page to write (default DIR/view.html)")->type_name("FILE.html");
    AddOutputOptions(*viewCommand, output);

    // A word where the command belongs that names none is an error, also
    // with --help after it (which would otherwise print the main help).
    if (argc > 1 && argv[1][0] != '-') {
        const std::string unknown = UnknownCommandMessage(app, argv[1]);
        if (!unknown.empty()) {
            std::cerr << "quorvel: error: " << unknown << "\n"
                      << "Try 'quorvel --help' for more information.\n";
            return kExitUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const CLI::App* failed = regionCommand->parsed()  ? regionCommand
                                 : runCommand->parsed()   ? runCommand
                                 : viewCommand->parsed()  ? viewCommand
                                 : depthCommand->parsed() ? depthCommand
                                                          : nullptr;
        const std::string name = failed != nullptr ? "quorvel " + failed->get_name() : "quorvel";
        std::string message = e.what();
        if (failed != nullptr) {
            const std::string unknown = UnknownOptionHint(*failed, argc, argv);
            if (!unknown.empty()) message = unknown;
        }
        std::cerr << name << ": error: " << message << "\n"
                  << "Try '" << name << " --help' for more information.\n";
        return kExitUsage;
    }

    if (depthCommand->parsed()) return ComputeDepths(depth);
    region.outGiven = outOption->count() > 0;
    region.memoryLimitGiven = memoryOption->count() > 0;
    const bool isRun = runCommand->parsed();
    const bool isView = viewCommand->parsed();
    const std::string prefix = isRun ? "quorvel run" : isView ? "quorvel view" : "quorvel region";
    CommandReport report;
    report.command = isRun ? "run" : isView ? "view" : "region";
    try {
        if (isRun) {
            RunDataFile(run, output, report);
        } else if (isView) {
            ViewRunFiles(view, report);
        } else {
            ComputeRegions(region, output, report);
        }
    } catch (const CliError& e) {
        report.error = e.what();
        report.exitStatus = e.Status();
    } catch (const std::bad_alloc&) {
        report.error = "memory ran out";
        report.exitStatus = ExitStatusOfOutcome(QUORVEL_OUT_OF_MEMORY);
    } catch (const std::exception& e) {
        report.error = std::string("unexpected failure: ") + e.what();
        report.exitStatus = kExitInternal;
    }
    const int status = Finish(report, output, prefix);
    // Stopped by SIGTERM: once cleaned up and reported, end as the signal
    // asked, so that whoever sent it sees it.
    if (InterruptGuard::Signal() == SIGTERM) {
        std::cerr.flush();
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
    }
    return status;
}
