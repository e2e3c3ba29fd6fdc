// `quorvel region`: the trimmed regions of a table of points, computed in
// memory through the library's region interface, one per alpha.
#include <algorithm>
#include <iostream>
#include <set>
#include "commands.h"
#include "exit_status.h"
#include "input_files.h"
#include "interrupt_guard.h"
#include "notions.h"
#include "number_text.h"
#include "plane_polygon.h"
#include "point_table.h"
#include "progress_line.h"
#include "region_page.h"
#include "quorvel/quorvel.h"
#include "quorvel/region.h"
#include "result_files.h"
#include "svg_plot.h"
#include "weights_file.h"

namespace quorvel_cli {

namespace {

constexpr std::size_t kProgressInterval = 64;

// The alphas to compute, checked against the notion's domain.
std::vector<float> CheckedAlphas(const RegionArguments& arguments) {
    const std::string& notion = arguments.notion;
    if (UsesWeightFile(notion)) {
        if (arguments.weights.empty()) {
            throw CliError(kExitUsage, "--notion general takes its weights from a file: add --weights FILE, "
                                       "with one weight per point");
        }
        if (arguments.alphas.size() > 1) {
            throw CliError(kExitUsage, "--notion general does not use alpha, so several --alpha values would all "
                                       "give the same region; give at most one");
        }
    } else {
        if (!arguments.weights.empty()) {
            throw CliError(kExitUsage, "--weights is used only with --notion general; --notion " + notion +
                                           " derives its weights from alpha");
        }
        if (arguments.alphas.empty()) {
            throw CliError(kExitUsage, "--notion " + notion + " needs --alpha A (" + AlphaDomain(notion) +
                                           "); several values may be given as --alpha 0.1,0.25,0.5");
        }
    }
    std::vector<float> alphas;
    std::set<float> seen;
    for (const std::string& text : arguments.alphas) {
        float alpha = 0.0f;
        const NumberStatus status = ParseFloat(text, alpha);
        if (status != NumberStatus::kOk) {
            throw CliError(kExitUsage, "--alpha \"" + text + "\" " + DescribeNumberStatus(status) +
                                           "; expected a number such as 0.25");
        }
        if (!AlphaInDomain(notion, alpha)) {
            throw InputError(QUORVEL_ALPHA_OUT_OF_RANGE, "--alpha " + text + " is outside the domain of --notion " +
                                                             notion + ": " + AlphaDomain(notion));
        }
        if (!seen.insert(alpha).second) throw CliError(kExitUsage, "--alpha " + text + " is given twice");
        alphas.push_back(alpha);
    }
    if (alphas.empty()) alphas.push_back(1.0f);  // "general": alpha is not used
    return alphas;
}

PointTable ReadPoints(const std::string& source) {
    if (source == "-") return ReadPointTable(std::cin, source);
    std::ifstream in = OpenInput(source, "points file");
    return ReadPointTable(in, source);
}

std::vector<float> ReadWeightFile(const std::string& source, std::size_t pointCount) {
    if (source == "-") return ReadWeights(std::cin, source, pointCount);
    std::ifstream in = OpenInput(source, "weights file");
    return ReadWeights(in, source, pointCount);
}

std::string RegionLabel(const std::string& notion, float alpha) {
    return UsesWeightFile(notion) ? std::string("general weights") : "alpha = " + ShortestText(alpha);
}

// What the plot says of a region besides its alpha.
std::string RegionDetail(const RegionReport& entry) {
    return entry.outcome == QUORVEL_SINGLE_POINT ? std::string("a single point, the mean")
                                                 : std::to_string(entry.facets) + " facets";
}

// The outline of a two-dimensional region: the hull of its facets' vertices,
// or the mean when the region is a single point.
std::vector<PlanePoint> OutlineOf(const quorvel::Region& region) {
    if (region.outcome == QUORVEL_SINGLE_POINT) return {{region.mean[0], region.mean[1]}};
    std::vector<PlanePoint> vertices;
    for (std::size_t v = 0; v < region.VertexCount(); ++v) {
        vertices.push_back({region.vertices[2 * v], region.vertices[2 * v + 1]});
    }
    return ConvexPolygon(std::move(vertices));
}

std::string PageTitle(const RegionArguments& arguments, std::size_t n) {
    return arguments.notion + " trimmed regions of " +
           (arguments.points == "-" ? std::string("standard input") : BaseName(arguments.points)) + " (n = " +
           std::to_string(n) + ")";
}

}  // namespace

void ComputeRegions(const RegionArguments& arguments, const OutputChoice& output, CommandReport& report) {
    report.command = "region";
    report.input = arguments.points;
    CheckNotion(arguments.notion);
    const std::vector<float> alphas = CheckedAlphas(arguments);
    if (arguments.points == "-" && arguments.weights == "-") {
        throw CliError(kExitUsage, "the points and the weights cannot both come from standard input");
    }

    const PointTable table = ReadPoints(arguments.points);
    const std::size_t n = table.RowCount();
    const int d = table.dimension;
    const std::string shownInput = DisplayName(arguments.points);
    if (n < static_cast<std::size_t>(d) + 1) {
        throw InputError(QUORVEL_BAD_SIZE, shownInput + ": " + std::to_string(n) + (n == 1 ? " point" : " points") +
                                               " in " + std::to_string(d) +
                                               (d == 1 ? " dimension" : " dimensions") +
                                               " are too few; a region in d dimensions needs at least d + 1 = " +
                                               std::to_string(d + 1) + " points");
    }
    if (!arguments.plot.empty() && d != 2 && d != 3) {
        throw CliError(kExitUsage, "--plot draws two-dimensional data, and " + shownInput + " has " +
                                       std::to_string(d) + (d == 1 ? " column" : " columns") + "; leave out --plot");
    }
    RegionPage page(arguments.html, d, shownInput);
    std::vector<float> weights;
    if (UsesWeightFile(arguments.notion)) weights = ReadWeightFile(arguments.weights, n);

    // Ctrl-C stops the computations from here on; the output directory
    // appears only once it does.
    InterruptGuard interruptible;
    MakeDirectory(arguments.out, "output directory");
    const bool showProgress = !output.quiet && StderrIsTerminal();

    for (const float alpha : alphas) {
        RegionReport entry;
        entry.notion = arguments.notion;
        entry.alpha = alpha;
        entry.pointCount = static_cast<long long>(n);
        entry.dimension = d;
        entry.clock = "wall";
        entry.directory = alphas.size() > 1 ? JoinPath(arguments.out, "alpha_" + ShortestText(alpha)) : arguments.out;
        const std::string label =
            UsesWeightFile(arguments.notion) ? arguments.notion : arguments.notion + ", alpha " + ShortestText(alpha);

        quorvel::Region region;
        // Drawn while the region is computed and written; cleared when the
        // iteration ends, before anything else is printed.
        ProgressLine progress(showProgress, label, true);
        {
            quorvel::RegionOptions options;
            options.progressInterval = kProgressInterval;
            options.progress = [&progress](std::size_t facets) {
                progress.SetFacets(facets);
                return InterruptGuard::Interrupted() ? 1 : 0;
            };
            region = quorvel::ComputeRegion(table.coordinates.data(), static_cast<int>(n), d, arguments.notion, alpha,
                                            weights.empty() ? nullptr : weights.data(),
                                            static_cast<int>(weights.size()), options);
        }
        // An interrupt after the walk's last progress call still stops the
        // region before anything of it is written.
        if (region.Computed() && InterruptGuard::Interrupted()) region.outcome = QUORVEL_CANCELLED;
        report.outcome = region.outcome;
        if (!region.Computed()) {
            std::string message = shownInput + ", " + label + ": " + DescribeOutcome(region.outcome);
            if (region.outcome == QUORVEL_CANCELLED) message = shownInput + ", " + label + ": interrupted; nothing written for it";
            throw CliError(ExitStatusOfOutcome(region.outcome), message);
        }

        progress.SetStep(std::to_string(region.FacetCount()) + " facets, writing the files");
        MakeDirectory(entry.directory, "output directory");
        const int written = quorvel::WriteRegionFiles(region, JoinPath(entry.directory, ""), arguments.flag);
        entry.files = ExistingFiles(entry.directory, ResultFileNames(d));
        if (written != QUORVEL_OK) {
            report.outcome = written;
            throw CliError(ExitStatusOfOutcome(written),
                           entry.directory + ": " + DescribeOutcome(written));
        }
        entry.outcome = region.outcome;
        entry.facets = region.FacetCount();
        entry.vertices = region.VertexCount();
        entry.firstFacetSeconds = region.firstFacetSeconds;
        entry.walkSeconds = region.walkSeconds;
        if (d == 2) entry.polygon = OutlineOf(region);
        page.Add(region, entry, RegionLabel(entry.notion, entry.alpha), RegionDetail(entry));
        report.regions.push_back(std::move(entry));
    }
    page.Write(PageTitle(arguments, n), table.columnNames, table.coordinates, report);

    if (arguments.plot.empty()) return;
    if (d == 3) {
        report.notes.push_back("no plot for three-dimensional data: the scene files tmp_vis_dt.dat, tmp_vis_fc.dat "
                               "and tmp_vis_rg.dat are written with each region, and 3D pictures are drawn from them");
        return;
    }
    Plot plot;
    plot.title = PageTitle(arguments, n);
    if (table.columnNames.size() == 2) {
        plot.xName = table.columnNames[0];
        plot.yName = table.columnNames[1];
    }
    for (std::size_t i = 0; i < n; ++i) plot.points.push_back({table.coordinates[2 * i], table.coordinates[2 * i + 1]});
    for (const RegionReport& entry : report.regions) {
        plot.regions.push_back(PlotRegion{RegionLabel(entry.notion, entry.alpha), RegionDetail(entry), entry.polygon});
    }
    WriteTextFile(arguments.plot, RenderSvg(plot), "plot");
    report.plot = arguments.plot;
}

}  // namespace quorvel_cli
