// `quorvel run`: runs a data file through the library's file entry point
// (the same reading, computing and files as ComputeQuorvel), with the plot
// among its files and an interrupt stopping it in any phase.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>
#include "commands.h"
#include "data_file_check.h"
#include "exit_status.h"
#include "input_files.h"
#include "quorvel/staged_files.h"
#include "notions.h"
#include "number_text.h"
#include "plane_polygon.h"
#include "progress_line.h"
#include "quorvel/data_file.h"
#include "quorvel/file_run.h"
#include "interrupt_guard.h"
#include "quorvel/quorvel.h"
#include "quorvel/timing.h"
#include "result_files.h"
#include "shown_text.h"
#include "plot_file.h"
#include "svg_plot.h"

namespace quorvel_cli {

namespace {

namespace fs = std::filesystem;

// The corners of a two-dimensional region, from its vertices.
std::vector<PlanePoint> CornersOf(const quorvel::Region& region) {
    std::vector<PlanePoint> vertices;
    for (std::size_t v = 0; v < region.VertexCount(); ++v) {
        vertices.push_back({region.vertices[2 * v], region.vertices[2 * v + 1]});
    }
    return ConvexPolygon(std::move(vertices));
}

}  // namespace

void RunDataFile(const RunArguments& arguments, const OutputChoice& output, CommandReport& report) {
    report.command = "run";
    report.input = arguments.dataFile;
    // The data file is read more than once (for the summary, by the library,
    // and for the place of a fault), which a pipe cannot give; opening one
    // would also wait for its writer.
    std::error_code typeError;
    const fs::file_type type = fs::status(arguments.dataFile, typeError).type();
    if (type != fs::file_type::regular && type != fs::file_type::directory && type != fs::file_type::not_found) {
        throw InputError(QUORVEL_FILE_UNREADABLE,
                         "cannot run on data file " + arguments.dataFile +
                             ": it is not a regular file (a pipe or a device), and quorvel run reads the data file "
                             "more than once; save it to a file first, or give the points as a table to quorvel "
                             "region, which reads standard input as -");
    }
    OpenInput(arguments.dataFile, "data file");

    // The library takes the directory string, with its separator, and the
    // name inside it; the result files get the same prefix.
    const std::string& path = arguments.dataFile;
    const auto slash = path.find_last_of('/');
    std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        throw InputError(QUORVEL_FILE_UNREADABLE, "cannot open data file " + path + ": it is a directory");
    if (!arguments.plot.empty()) CheckPlotPath(arguments.plot);

    // The library's own reader gives the notion, alpha, d and n for the summary.
    const quorvel::DataFile header = quorvel::ReadDataFile(name, directory);
    const bool readable = header.complete;
    if (readable) {
        const auto& known = KnownNotions();
        if (std::find(known.begin(), known.end(), header.notion) == known.end()) {
            report.notes.push_back(path + " names the notion " + Quote(header.notion) +
                                   ", which is not a known notion; it gets the weights of \"zonoid\"");
        }
        if (!arguments.plot.empty() && header.dimension != 2 && header.dimension != 3) {
            throw CliError(kExitUsage, "--plot draws two-dimensional data, and " + path +
                                           " has d = " + std::to_string(header.dimension) + "; leave out --plot");
        }
    }

    InterruptGuard interruptible;
    quorvel::detail::StagedFiles staged;
    quorvel::detail::FileRun run;
    {
        ProgressLine progress(!output.quiet && StderrIsTerminal(), "computing " + BaseName(path), false);
        run = quorvel::detail::RunDataFileStaged(name.c_str(), directory.c_str(), arguments.flag, staged,
                                                 InterruptGuard::Interrupted);
    }
    const int outcome = run.outcome;
    report.outcome = outcome;
    if (outcome == QUORVEL_CANCELLED) {
        throw CliError(ExitStatusOfOutcome(outcome), path + ": interrupted; nothing was written");
    }
    if (!OutcomeSucceeded(outcome)) {
        std::string message = path + ": " + DescribeOutcome(outcome);
        if (outcome == QUORVEL_MALFORMED_CONTENT) {
            // The exact place first, then the library's word for it.
            const std::string fault = LocateDataFileFault(path);
            if (!fault.empty()) message = fault + "\n  " + DescribeOutcome(outcome);
        } else if (outcome == QUORVEL_COUNT_TOO_LARGE) {
            const std::string counts = DeclaredCounts(path);
            if (!counts.empty()) message += " (" + Printable(counts) + ")";
        }
        throw CliError(ExitStatusOfOutcome(outcome), message);
    }

    RegionReport region;
    region.notion = header.notion;
    region.alpha = header.alpha;
    region.pointCount = header.pointCount;
    region.dimension = header.dimension;
    region.outcome = outcome;
    const std::string shownDirectory = directory.empty() ? "." : directory.substr(0, directory.size() - 1);
    region.directory = shownDirectory;
    region.facets = run.region.FacetCount();
    region.vertices = run.region.VertexCount();
    // Newest first: the end of the walk, the host's count, the first facet, the count.
    const std::vector<double> times(timestamps.begin(), timestamps.end());
    if (times.size() >= 3) {
        region.walkSeconds = times[0];
        region.firstFacetSeconds = times[2];
    }
    region.clock = "processor";
    region.files = ResultFileNames(region.dimension);
    if (region.dimension == 2) region.polygon = CornersOf(run.region);

    if (!arguments.plot.empty()) {
        if (region.dimension == 3) {
            report.notes.push_back(
                "no plot for three-dimensional data: the scene files tmp_vis_dt.dat, "
                "tmp_vis_fc.dat and tmp_vis_rg.dat in " +
                shownDirectory + " are written, and 3D pictures are drawn from them");
        } else {
            Plot plot;
            plot.title = region.notion + " trimmed region of " + BaseName(path) +
                         " (n = " + std::to_string(region.pointCount) + ")";
            for (const Point& p : header.points) plot.points.push_back({p.coordinates[0], p.coordinates[1]});
            PlotRegion shape;
            shape.label = UsesWeightFile(region.notion) ? "general weights" : "alpha = " + ShortestText(region.alpha);
            shape.detail = outcome == QUORVEL_SINGLE_POINT ? std::string("a single point, the mean")
                                                           : std::to_string(region.facets) + " facets";
            shape.corners = region.polygon;
            if (outcome == QUORVEL_SINGLE_POINT && header.points.size() > 0) {
                double sx = 0.0, sy = 0.0;
                for (const Point& p : header.points) {
                    sx += p.coordinates[0];
                    sy += p.coordinates[1];
                }
                shape.corners = {{sx / header.points.size(), sy / header.points.size()}};
            }
            plot.regions.push_back(shape);
            StageTextFile(staged, arguments.plot, RenderSvg(plot), "plot");
            report.plot = arguments.plot;
        }
    }
    try {
        CommitFiles(staged, InterruptGuard::Interrupted);
    } catch (const CliError&) {
        report.outcome = InterruptGuard::Interrupted() ? QUORVEL_CANCELLED : QUORVEL_OUTPUT_FAILED;
        report.plot.clear();
        throw;
    }
    report.regions.push_back(region);
}

}  // namespace quorvel_cli
