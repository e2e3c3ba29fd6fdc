// `quorvel region`: the trimmed regions of a table of points, computed in
// memory through the library's region interface, one per alpha.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <thread>
#include "commands.h"
#include "contains_table.h"
#include "exit_status.h"
#include "input_files.h"
#include "quorvel/staged_files.h"
#include "interrupt_guard.h"
#include "memory_size.h"
#include "notions.h"
#include "number_text.h"
#include "plane_polygon.h"
#include "plot_file.h"
#include "point_table.h"
#include "progress_line.h"
#include "region_page.h"
#include "quorvel/memory_budget.h"
#include "quorvel/stage_region.h"
#include "quorvel/quorvel.h"
#include "quorvel/region.h"
#include "quorvel/region_measures.h"
#include "region_tables.h"
#include "result_files.h"
#include "svg_plot.h"
#include "weights_file.h"

namespace quorvel_cli {

namespace {

// Passed to the library as its progress interval. FollowPhases looks for Ctrl-C in the same
// callback, so a larger value also makes an interrupt take effect later.
constexpr std::size_t kProgressInterval = 64;
// Without --format, a region with up to this many vertex entries, this number included, still gets
// its distinct vertices counted and its measures computed. Above it both are skipped and a note is
// added to the report.
constexpr std::size_t kLargestDistinctCount = 1000000;

// What the library's message of a failed region says beyond the outcome's
// own words (a hint to subtract an offset, say), with its leading space.
std::string MessageDetail(const quorvel::Region& region) {
    const std::string words = QuorvelOutcomeMessage(region.outcome);
    if (region.message.size() <= words.size() || region.message.compare(0, words.size(), words) != 0) return "";
    return region.message.substr(words.size());
}

// Under --decimal , the comma of --alpha 0,3 still separates two values.
std::string DecimalCommaHint(const RegionArguments& arguments) {
    if (arguments.decimal != "," || arguments.alphas.size() < 2) return "";
    return " (--decimal , applies to the tables only: in --alpha the comma separates values, so write "
           "--alpha " + arguments.alphas[0] + "." + arguments.alphas[1] + " for one alpha)";
}

// The alphas to compute, checked against the notion's domain.
std::vector<float> CheckedAlphas(const RegionArguments& arguments) {
    const std::string& notion = arguments.notion;
    if (UsesWeightFile(notion)) {
        if (arguments.weights.empty()) {
            throw CliError(kExitUsage,
                           "--notion general takes its weights from a file: add --weights FILE, "
                           "with one weight per point");
        }
        if (arguments.alphas.size() > 1) {
            throw CliError(kExitUsage,
                           "--notion general does not use alpha, so several --alpha values would all "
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
                                           "; expected a number such as 0.25" + DecimalCommaHint(arguments));
        }
        if (!AlphaInDomain(notion, alpha)) {
            throw InputError(QUORVEL_ALPHA_OUT_OF_RANGE, "--alpha " + text + " is outside the domain of --notion " +
                                                             notion + ": " + AlphaDomain(notion) +
                                                             DecimalCommaHint(arguments));
        }
        if (!seen.insert(alpha).second) {
            throw CliError(kExitUsage, "--alpha " + text + " is given twice" + DecimalCommaHint(arguments));
        }
        alphas.push_back(alpha);
    }
    if (alphas.empty()) alphas.push_back(1.0f);  // "general": alpha is not used
    return alphas;
}

// How --sep, --decimal, --columns and --na ask for the table to be read.
TableOptions TableOptionsOf(const RegionArguments& arguments) {
    return TableOptionsFrom(arguments.sep, arguments.decimal, arguments.columns, arguments.na);
}

// Used for the points and for the --contains table alike. "-" reads standard input, which can be
// consumed only once, so ComputeRegions refuses to take two inputs from it.
PointTable ReadPoints(const std::string& source, const TableOptions& options) {
    if (source == "-") return ReadPointTable(std::cin, source, options);
    std::ifstream in = OpenInput(source, "points file");
    return ReadPointTable(in, source, options);
}

ProgressLine::Phase LinePhase(quorvel::RegionPhase phase) {
    switch (phase) {
        case quorvel::RegionPhase::kSetUp: return ProgressLine::Phase::kSetUp;
        case quorvel::RegionPhase::kWalk: return ProgressLine::Phase::kWalk;
        case quorvel::RegionPhase::kVertices: return ProgressLine::Phase::kVertices;
        case quorvel::RegionPhase::kChecks: return ProgressLine::Phase::kChecks;
        case quorvel::RegionPhase::kTiedWalk: return ProgressLine::Phase::kTiedWalk;
        case quorvel::RegionPhase::kTiedMerge: return ProgressLine::Phase::kTiedMerge;
    }
    return ProgressLine::Phase::kWalk;
}

// Shows the phases of the library's computation on the progress line; a
// Ctrl-C cancels in any of them.
std::function<int(quorvel::RegionPhase, std::size_t)> FollowPhases(ProgressLine& progress) {
    auto last = std::make_shared<int>(-1);
    return [&progress, last](quorvel::RegionPhase phase, std::size_t count) {
        if (static_cast<int>(phase) != *last) {
            *last = static_cast<int>(phase);
            progress.SetPhase(LinePhase(phase), count);
        } else {
            progress.SetFacets(count);
        }
        return InterruptGuard::Interrupted() ? 1 : 0;
    };
}

// `pointCount` is the number of rows in the points table, so the points have to be read before the
// weights.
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
    // A single point has no facets to take an outline from, so the mean becomes the only corner.
    // ViewOfPolygon recognises a list of one corner as a point.
    if (region.outcome == QUORVEL_SINGLE_POINT) return {{region.mean[0], region.mean[1]}};
    std::vector<PlanePoint> vertices;
    // Vertices lie flat as x, y pairs: vertex 3 is at positions 6 and 7. This holds only for d =
    // 2, the only case in which ComputeRegions calls this.
    for (std::size_t v = 0; v < region.VertexCount(); ++v) {
        vertices.push_back({region.vertices[2 * v], region.vertices[2 * v + 1]});
    }
    return ConvexPolygon(std::move(vertices));
}

// Subdirectories alpha_* of `out` that this run did not write are an
// earlier run's: `quorvel view` would show them with this run's regions.
void NoteEarlierRegions(const std::string& out, CommandReport& report) {
    std::set<std::string> written;
    for (const RegionReport& entry : report.regions) written.insert(BaseName(entry.directory));
    std::vector<std::string> earlier;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(out, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("alpha_", 0) == 0 && entry.is_directory(error) && written.count(name) == 0) {
            earlier.push_back(name);
        }
    }
    if (earlier.empty()) return;
    std::sort(earlier.begin(), earlier.end());
    std::string list;
    for (const std::string& name : earlier) list += (list.empty() ? "" : ", ") + name;
    report.notes.push_back(out + " also holds " + list + " from an earlier run; quorvel view " + out +
                           " would show them with this run's regions");
}

// Serves both the viewer page and the plot. Only the base name of the points file is shown, not
// its directory.
std::string PageTitle(const RegionArguments& arguments, std::size_t n) {
    return arguments.notion + " trimmed regions of " +
           (arguments.points == "-" ? std::string("standard input") : BaseName(arguments.points)) +
           " (n = " + std::to_string(n) + ")";
}

// What the command computes from: the checked arguments, the points, the
// weights and the points to test.
struct RegionInputs {
    std::vector<float> alphas;
    TableFormat format = TableFormat::kNone;
    // --out - sends the region's table to stdout, and writes no files.
    bool tablesOnStdout = false;
    std::size_t memoryLimit = 0;
    bool showProgress = false;
    PointTable table;
    std::size_t n = 0;
    int d = 0;
    std::string shownInput;
    RegionPage page{"", 0, ""};
    std::vector<float> weights;
    PointTable probes;
};

// Checks the arguments and reads the tables, in the order in which their
// errors are reported.
RegionInputs ReadRegionInputs(const RegionArguments& arguments, const OutputChoice& output, CommandReport& report) {
    RegionInputs in;
    CheckNotion(arguments.notion);
    in.alphas = CheckedAlphas(arguments);
    in.format = arguments.format.empty() ? TableFormat::kNone : ParseTableFormat(arguments.format);
    in.tablesOnStdout = arguments.out == "-";
    if (in.tablesOnStdout) {
        if (in.format == TableFormat::kNone) {
            throw CliError(kExitUsage, "--out - writes the region's table to standard output: add --format csv "
                                       "(the facets) or --format json (the region document)");
        }
        if (in.format == TableFormat::kJson && in.alphas.size() > 1) {
            throw CliError(kExitUsage, "--out - --format json writes one region document: give one alpha, or "
                                       "use --format csv for a facet table of every alpha");
        }
        if (!arguments.contains.empty()) {
            throw CliError(kExitUsage, "--contains and --out - would both write to standard output; give --out DIR "
                                       "to write the --contains table to DIR/contains.csv");
        }
    }
    if (arguments.points == "-" && arguments.weights == "-") {
        throw CliError(kExitUsage, "the points and the weights cannot both come from standard input");
    }

    if (!arguments.plot.empty()) CheckPlotPath(arguments.plot, arguments.out);
    in.memoryLimit = arguments.memoryLimitGiven ? ParseMemorySize(arguments.memoryLimit) : 0;
    in.showProgress = !output.quiet && StderrIsTerminal();
    {
        ProgressLine reading(in.showProgress, DisplayName(arguments.points), false);
        reading.SetPhase(ProgressLine::Phase::kReading);
        in.table = ReadPoints(arguments.points, TableOptionsOf(arguments));
    }
    report.notes.insert(report.notes.end(), in.table.notes.begin(), in.table.notes.end());
    const std::size_t n = in.n = in.table.RowCount();
    const int d = in.d = in.table.dimension;
    const std::string& shownInput = in.shownInput = DisplayName(arguments.points);
    if (n < static_cast<std::size_t>(d) + 1) {
        throw InputError(QUORVEL_BAD_SIZE, shownInput + ": " + std::to_string(n) + (n == 1 ? " point" : " points") +
                                               " in " + std::to_string(d) + (d == 1 ? " dimension" : " dimensions") +
                                               " are too few; a region in d dimensions needs at least d + 1 = " +
                                               std::to_string(d + 1) + " points");
    }
    if (!arguments.plot.empty() && d != 2 && d != 3) {
        throw CliError(kExitUsage, "--plot draws two-dimensional data, and " + shownInput + " has " +
                                       std::to_string(d) + (d == 1 ? " column" : " columns") + "; leave out --plot");
    }
    in.page = RegionPage(arguments.html, d, shownInput);
    if (UsesWeightFile(arguments.notion)) in.weights = ReadWeightFile(arguments.weights, n);
    if (!arguments.contains.empty()) {
        if (arguments.contains == "-" && (arguments.points == "-" || arguments.weights == "-")) {
            throw CliError(kExitUsage,
                           "only one of the points, the weights and --contains can come from standard input");
        }
        // The points to test are read with the same separator and decimal mark.
        TableOptions probeOptions = TableOptionsOf(arguments);
        probeOptions.columns.clear();
        in.probes = ReadPoints(arguments.contains, probeOptions);
        report.notes.insert(report.notes.end(), in.probes.notes.begin(), in.probes.notes.end());
        if (in.probes.RowCount() > 0 && in.probes.dimension != d) {
            throw InputError(QUORVEL_MALFORMED_CONTENT, DisplayName(arguments.contains) + ": --contains points have " +
                                                            std::to_string(in.probes.dimension) + " columns; expected " +
                                                            std::to_string(d) + ", as in " + shownInput);
        }
    }
    return in;
}

// The threads of the computation and of the files' formatting: none without
// --threads, all cores with --threads 0.
int RegionThreads(const RegionArguments& arguments) {
    if (arguments.threads < 0) return 0;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return arguments.threads > 0 ? arguments.threads : std::max(cores, 1);
}

// Computes and writes the regions of a command one alpha at a time, then
// what concerns all of them. Everything the command writes is staged and
// given its names together at the end; an interrupt, or memory past the
// limit while the files are written, stops the writing and leaves nothing
// of the command's. Made once the output directory is.
class RegionWriter {
public:
    RegionWriter(const RegionArguments& arguments, RegionInputs& in, CommandReport& report)
        : arguments_(arguments), in_(in), report_(report), outputBudget_(in.memoryLimit) {
        report_.tablesOnStdout = in_.tablesOnStdout;
        if (!in_.tablesOnStdout) staged_.SetJournalDirectory(arguments_.out);
        staged_.SetStop([this] { return InterruptGuard::Interrupted() || outputBudget_.Exceeded(); });
    }

    // The region of one alpha. With several alphas, a region that fails is
    // reported and the others are still computed; the first failure sets
    // the exit status.
    void ComputeAndWrite(float alpha);

    // The page, the --contains table and the plot, then the commit of every
    // file; ends the command with the first failure's status.
    void Finish();

private:
    quorvel::Region Compute(float alpha, int threads, ProgressLine& progress) const;
    // Reports a region that failed: throws where it ends the command, else
    // records it among the others.
    void Failed(const quorvel::Region& region, RegionReport entry, const std::string& label);
    // Writes a computed region's files, or its table to stdout; false when
    // its directory could not be made and that was recorded.
    bool Write(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
               const quorvel::RegionMeasures& measures, float alpha, int threads, const std::string& label,
               RegionReport& entry);
    void ThrowIfStopped();
    // A file that failed because the writing was stopped says why it was.
    void Stage(const std::function<void()>& write);
    void ReportFailures();
    void Commit();

    const RegionArguments& arguments_;
    RegionInputs& in_;
    CommandReport& report_;
    quorvel::detail::MemoryBudget outputBudget_;
    quorvel::detail::StagedFiles staged_;
    std::vector<ContainsColumn> containsColumns_;
    int firstFailure_ = QUORVEL_OK;
    std::string failures_;
};

void RegionWriter::ThrowIfStopped() {
    if (InterruptGuard::Interrupted()) {
        report_.outcome = QUORVEL_CANCELLED;
        throw CliError(ExitStatusOfOutcome(QUORVEL_CANCELLED),
                       in_.shownInput + ": interrupted while writing; nothing was written");
    }
    if (outputBudget_.Exceeded()) {
        report_.outcome = QUORVEL_OUT_OF_MEMORY;
        throw CliError(ExitStatusOfOutcome(QUORVEL_OUT_OF_MEMORY),
                       in_.shownInput + ": writing the files passed the memory limit; nothing was written "
                                        "(QUORVEL_OUT_OF_MEMORY; --memory-limit sets the limit)");
    }
}

void RegionWriter::Stage(const std::function<void()>& write) {
    try {
        write();
    } catch (const CliError&) {
        ThrowIfStopped();
        throw;
    }
}

quorvel::Region RegionWriter::Compute(float alpha, int threads, ProgressLine& progress) const {
    quorvel::RegionOptions options;
    options.progressInterval = kProgressInterval;
    options.phaseProgress = FollowPhases(progress);
    options.threads = threads;
    options.memoryLimit = in_.memoryLimit;
    quorvel::Region region = quorvel::ComputeRegion(
        in_.table.coordinates.data(), static_cast<int>(in_.n), in_.d, arguments_.notion, alpha,
        in_.weights.empty() ? nullptr : in_.weights.data(), static_cast<int>(in_.weights.size()), options);
    // An interrupt after the walk's last progress call still stops the
    // region before anything of it is written.
    if (region.Computed() && InterruptGuard::Interrupted()) region.outcome = QUORVEL_CANCELLED;
    return region;
}

void RegionWriter::Failed(const quorvel::Region& region, RegionReport entry, const std::string& label) {
    const std::string& shownInput = in_.shownInput;
    std::string message = shownInput + ", " + label + ": " + DescribeOutcome(region.outcome) + MessageDetail(region);
    if (region.outcome == QUORVEL_OUT_OF_MEMORY && !region.message.empty()) {
        message = shownInput + ", " + label + ": " + region.message + " (QUORVEL_OUT_OF_MEMORY; --memory-limit sets the limit)";
    }
    // A breakdown the library explains in words of its own (data too
    // thin for single precision): those words in place of the outcome's.
    if (region.outcome == QUORVEL_NUMERICAL_BREAKDOWN && !region.message.empty() &&
        region.message.rfind(QuorvelOutcomeMessage(region.outcome), 0) != 0) {
        message = shownInput + ", " + label + ": " + region.message + " (QUORVEL_NUMERICAL_BREAKDOWN)";
    }
    if (region.outcome == QUORVEL_CANCELLED)
        message = shownInput + ", " + label + ": interrupted; nothing was written, earlier files stay as they were";
    if (in_.alphas.size() == 1 || region.outcome == QUORVEL_CANCELLED) {
        throw CliError(ExitStatusOfOutcome(region.outcome), message);
    }
    if (firstFailure_ == QUORVEL_OK) firstFailure_ = region.outcome;
    failures_ += (failures_.empty() ? "" : "; ") + message;
    entry.outcome = region.outcome;
    entry.failure = message;
    entry.directory.clear();
    report_.regions.push_back(std::move(entry));
}

bool RegionWriter::Write(const quorvel::Region& region, const quorvel::DistinctVertexTable& distinct,
                         const quorvel::RegionMeasures& measures, float alpha, int threads, const std::string& label,
                         RegionReport& entry) {
    const RegionTableInfo info{arguments_.notion, alpha, in_.table.columnNames};
    try {
        if (in_.tablesOnStdout) {
            WriteRegionTablesTo(region, distinct, measures, info, in_.format, report_.regions.empty(),
                                in_.alphas.size() > 1, std::cout);
            std::cout.flush();
            if (!std::cout) throw CliError(ExitStatusOfOutcome(QUORVEL_OUTPUT_FAILED), "cannot write to standard output");
        } else {
            MakeDirectory(entry.directory, "output directory");
        }
    } catch (const CliError& e) {
        // A region whose directory cannot be made leaves the others to do.
        if (in_.alphas.size() == 1) throw;
        if (firstFailure_ == QUORVEL_OK) firstFailure_ = QUORVEL_OUTPUT_FAILED;
        failures_ += (failures_.empty() ? "" : "; ") + label + ": " + e.what();
        entry.outcome = QUORVEL_OUTPUT_FAILED;
        entry.failure = e.what();
        report_.regions.push_back(std::move(entry));
        return false;
    }
    if (in_.tablesOnStdout) return true;
    // Any file that cannot be written fails the whole command: its files
    // are given their names together or not at all.
    const int written =
        quorvel::detail::StageRegionFiles(region, JoinPath(entry.directory, ""), arguments_.flag, threads, staged_);
    ThrowIfStopped();
    if (written != QUORVEL_OK) {
        report_.outcome = written;
        throw CliError(ExitStatusOfOutcome(written), entry.directory + ": " + DescribeOutcome(written) + " (" +
                                                         staged_.Failure() + "); nothing was written");
    }
    entry.files = ResultFileNames(in_.d);
    if (in_.format != TableFormat::kNone) {
        Stage([&] { WriteRegionTables(region, distinct, measures, info, entry.directory, in_.format, staged_); });
        ThrowIfStopped();
        for (const std::string& name : RegionTableNames(in_.format)) entry.files.push_back(name);
    }
    return true;
}

void RegionWriter::ComputeAndWrite(float alpha) {
    const std::string& notion = arguments_.notion;
    RegionReport entry;
    entry.notion = notion;
    entry.alpha = alpha;
    entry.pointCount = static_cast<long long>(in_.n);
    entry.dimension = in_.d;
    entry.clock = "wall";
    entry.directory = in_.alphas.size() > 1 && !in_.tablesOnStdout
                          ? JoinPath(arguments_.out, "alpha_" + ShortestText(alpha))
                          : arguments_.out;
    const std::string label = UsesWeightFile(notion) ? notion : notion + ", alpha " + ShortestText(alpha);

    // Drawn while the region is computed and written; cleared when this
    // region is done, before anything else is printed.
    ProgressLine progress(in_.showProgress, label, true);
    // With --threads, the files' text is formatted on the threads too.
    const int threads = RegionThreads(arguments_);
    const quorvel::Region region = Compute(alpha, threads, progress);
    report_.outcome = region.outcome;
    if (!region.Computed()) return Failed(region, std::move(entry), label);

    const std::string facetCount = std::to_string(region.FacetCount()) + " facets";
    progress.SetStep("measures, " + facetCount);
    // Merging the vertex entries into distinct vertices takes time in
    // proportion to the entries times the corners of a facet: a region of
    // millions of entries gets its distinct count only when --format asks
    // for the tables.
    const bool countDistinct = in_.format != TableFormat::kNone || region.VertexCount() <= kLargestDistinctCount;
    const quorvel::DistinctVertexTable distinct =
        countDistinct ? quorvel::DistinctVertices(region) : quorvel::DistinctVertexTable{};
    // The measures likewise: they triangulate every facet, taking the
    // facets' shapes from the same table in four or more dimensions.
    const bool measure = in_.format != TableFormat::kNone || region.VertexCount() <= kLargestDistinctCount;
    const quorvel::RegionMeasures measures = !measure        ? quorvel::RegionMeasures{}
                                             : countDistinct ? quorvel::MeasureRegion(region, distinct)
                                                             : quorvel::MeasureRegion(region);
    // Ctrl-C during the measures still stops the region before its files.
    if (InterruptGuard::Interrupted()) {
        throw CliError(ExitStatusOfOutcome(QUORVEL_CANCELLED),
                       in_.shownInput + ", " + label +
                           ": interrupted; nothing was written, earlier files stay as they were");
    }
    progress.SetStep("files, " + facetCount);
    if (!Write(region, distinct, measures, alpha, threads, label, entry)) return;

    entry.outcome = region.outcome;
    entry.facets = region.FacetCount();
    entry.vertices = region.VertexCount();
    entry.firstFacetSeconds = region.firstFacetSeconds;
    entry.walkSeconds = region.walkSeconds;
    entry.distinctVertices = distinct.Count();
    if (!countDistinct) {
        report_.notes.push_back(label + ": " + std::to_string(region.VertexCount()) +
                                " vertex entries; their distinct vertices are counted with --format only");
    }
    entry.weights = region.weights;
    entry.measured = measure;
    if (!measure) {
        report_.notes.push_back(label + ": " + std::to_string(region.VertexCount()) +
                                " vertex entries; volume and barycenter are computed with --format only");
    }
    entry.volume = measures.volume;
    entry.barycenter = measures.barycenter;
    if (!arguments_.contains.empty()) {
        containsColumns_.push_back(
            {UsesWeightFile(notion) ? std::string("general") : "alpha_" + ShortestText(alpha),
             quorvel::Contains(region, in_.probes.coordinates.data(), in_.probes.RowCount())});
    }
    if (in_.d == 2) entry.polygon = OutlineOf(region);
    in_.page.Add(region, entry, RegionLabel(entry.notion, entry.alpha), RegionDetail(entry));
    report_.regions.push_back(std::move(entry));
}

void RegionWriter::ReportFailures() {
    if (firstFailure_ == QUORVEL_OK) return;
    report_.outcome = firstFailure_;
    std::size_t failed = 0;
    for (const RegionReport& entry : report_.regions) failed += OutcomeSucceeded(entry.outcome) ? 0 : 1;
    const std::string counted = failed == report_.regions.size()
                                    ? "every region failed: "
                                    : std::to_string(failed) + " of " + std::to_string(report_.regions.size()) +
                                          " regions failed, the others were written: ";
    throw CliError(ExitStatusOfOutcome(firstFailure_), counted + failures_);
}

void RegionWriter::Commit() {
    ThrowIfStopped();
    try {
        CommitFiles(staged_, InterruptGuard::Interrupted);
    } catch (const CliError&) {
        report_.plot.clear();
        report_.page.clear();
        report_.containsFile.clear();
        for (RegionReport& entry : report_.regions) entry.files.clear();
        ThrowIfStopped();
        report_.outcome = QUORVEL_OUTPUT_FAILED;
        throw;
    }
    ReportFailures();
}

void RegionWriter::Finish() {
    const std::size_t n = in_.n;
    if (in_.alphas.size() > 1 && !in_.tablesOnStdout) NoteEarlierRegions(arguments_.out, report_);
    Stage([&] { in_.page.Write(PageTitle(arguments_, n), in_.table.columnNames, in_.table.coordinates, staged_, report_); });

    if (!arguments_.contains.empty()) {
        report_.containsCsv = ContainsCsv(in_.probes.RowCount(), containsColumns_, in_.probes.skippedRowIndices);
        if (arguments_.outGiven) {
            report_.containsFile = JoinPath(arguments_.out, "contains.csv");
            Stage([&] { StageTextFile(staged_, report_.containsFile, report_.containsCsv, "--contains table"); });
        }
    }
    if (arguments_.plot.empty()) return Commit();
    if (in_.d == 3) {
        report_.notes.push_back(
            "no plot for three-dimensional data: the scene files tmp_vis_dt.dat, tmp_vis_fc.dat "
            "and tmp_vis_rg.dat are written with each region, and 3D pictures are drawn from them");
        return Commit();
    }
    Plot plot;
    plot.title = PageTitle(arguments_, n);
    const PointTable& table = in_.table;
    if (table.columnNames.size() == 2) {
        plot.xName = table.columnNames[0];
        plot.yName = table.columnNames[1];
    }
    for (std::size_t i = 0; i < n; ++i) plot.points.push_back({table.coordinates[2 * i], table.coordinates[2 * i + 1]});
    for (const RegionReport& entry : report_.regions) {
        if (!OutcomeSucceeded(entry.outcome)) continue;
        plot.regions.push_back(PlotRegion{RegionLabel(entry.notion, entry.alpha), RegionDetail(entry), entry.polygon});
    }
    Stage([&] { StageTextFile(staged_, arguments_.plot, RenderSvg(plot), "plot"); });
    report_.plot = arguments_.plot;
    Commit();
}

}  // namespace

void ComputeRegions(const RegionArguments& arguments, const OutputChoice& output, CommandReport& report) {
    report.command = "region";
    report.input = arguments.points;
    RegionInputs inputs = ReadRegionInputs(arguments, output, report);
    // Ctrl-C stops the computations from here on; the output directory
    // appears only once it does.
    InterruptGuard interruptible;
    if (!inputs.tablesOnStdout) MakeDirectory(arguments.out, "output directory");
    RegionWriter writer(arguments, inputs, report);
    for (const float alpha : inputs.alphas) writer.ComputeAndWrite(alpha);
    writer.Finish();
}

}  // namespace quorvel_cli
