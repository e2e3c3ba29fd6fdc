#include "summary.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include "exit_status.h"
#include "input_files.h"
#include "notions.h"
#include "number_text.h"
#include "quorvel/outcome.h"
#include "quorvel/quorvel.h"

namespace quorvel_cli {

namespace {

// Alpha as the JSON number with the float's shortest text (0.1, not 0.100000001).
double AlphaForJson(float alpha) { return std::stod(ShortestText(alpha)); }

// A measure for people: seven significant digits, as many as the float data have.
std::string NumberText(double value) {
    // Seven significant digits with sign and exponent, such as -1.234567e+308, take 14 characters,
    // well within the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

// A negative code means that the command ended before the library gave an outcome, which becomes
// null and not an object.
nlohmann::json OutcomeJson(int outcome) {
    if (outcome < 0) return nullptr;
    return {{"code", outcome}, {"name", OutcomeName(outcome)}, {"message", QuorvelOutcomeMessage(outcome)}};
}

}  // namespace

// With a fine clock 0.00035 gives "0.35 ms" and 0.0123 gives "12 ms"; with wholeMilliseconds the
// first becomes "0 ms", so the text does not suggest a precision the clock lacks.
std::string FormatSeconds(double seconds, bool wholeMilliseconds) {
    char text[64];
    if (seconds >= 1.0) {
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    } else if (seconds >= 0.01 || wholeMilliseconds) {
        std::snprintf(text, sizeof text, "%.0f ms", seconds * 1000.0);
    } else {
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000.0);
    }
    return text;
}

void PrintTextSummary(const CommandReport& report, std::ostream& out) {
    for (std::size_t r = 0; r < report.regions.size(); ++r) {
        const RegionReport& region = report.regions[r];
        if (r > 0) out << "\n";
        out << region.notion << " region";
        if (UsesWeightFile(region.notion)) {
            out << " (weights from file)";
        } else {
            out << ", alpha " << ShortestText(region.alpha);
        }
        out << ", of " << region.pointCount << " points in " << region.dimension
            << (region.dimension == 1 ? " dimension" : " dimensions") << "\n";
        if (!OutcomeSucceeded(region.outcome)) {
            out << "  outcome    failed: "
                << (region.failure.empty() ? DescribeOutcome(region.outcome) : region.failure) << "\n";
            continue;
        }
        if (region.outcome == QUORVEL_SINGLE_POINT) {
            out << "  outcome    a single point, the mean of the data: no facets\n";
        } else if (region.outcome == QUORVEL_OK_ROBUST) {
            out << "  outcome    computed in double precision (robust walk or tied method)\n";
        }
        out << "  facets     " << region.facets << "\n";
        out << "  vertices   " << region.vertices << " (listed facet by facet";
        if (region.distinctVertices > 0) out << "; " << region.distinctVertices << " distinct";
        out << ")\n";
        if (region.measured) {
            out << "  volume     " << NumberText(region.volume) << "\n";
            out << "  barycenter";
            for (const double x : region.barycenter) out << " " << NumberText(x);
            out << "\n";
        }
        const bool whole = region.clock == "processor";
        out << "  walk       first facet after " << FormatSeconds(region.firstFacetSeconds, whole)
            << ", all facets after " << FormatSeconds(region.walkSeconds, whole) << " (" << region.clock << " time)\n";
        if (region.directory == "-") {
            out << "  table      on standard output\n";
            continue;
        }
        out << "  files      " << (region.directory.empty() ? std::string(".") : region.directory) << "/:";
        for (const std::string& file : region.files) out << " " << file;
        out << "\n";
    }
    if (!report.plot.empty()) out << "\nplot: " << report.plot << "\n";
    if (!report.containsFile.empty()) out << "\ncontains: " << report.containsFile << "\n";
    if (!report.page.empty()) out << (report.regions.empty() ? "" : "\n") << "page: " << report.page << "\n";
}

void PrintJsonSummary(const CommandReport& report, std::ostream& out) {
    nlohmann::json regions = nlohmann::json::array();
    for (const RegionReport& region : report.regions) {
        nlohmann::json files = nlohmann::json::array();
        for (const std::string& file : region.files) files.push_back(JoinPath(region.directory, file));
        regions.push_back({
            {"notion", region.notion},
            {"alpha",
             UsesWeightFile(region.notion) ? nlohmann::json(nullptr) : nlohmann::json(AlphaForJson(region.alpha))},
            {"n", region.pointCount},
            {"d", region.dimension},
            {"outcome", OutcomeJson(region.outcome)},
            {"facets", region.facets},
            {"vertices", region.vertices},
            {"distinct_vertices", region.distinctVertices > 0 || region.vertices == 0
                                      ? nlohmann::json(region.distinctVertices)
                                      : nlohmann::json(nullptr)},
            {"volume", region.measured ? nlohmann::json(region.volume) : nlohmann::json(nullptr)},
            {"barycenter", region.measured ? nlohmann::json(region.barycenter) : nlohmann::json(nullptr)},
            {"first_facet_seconds", region.firstFacetSeconds},
            {"walk_seconds", region.walkSeconds},
            {"clock", region.clock},
            {"directory", region.directory.empty() ? std::string(".") : region.directory},
            {"files", files},
        });
        if (!region.failure.empty()) regions.back()["error"] = region.failure;
        if (!region.weights.empty()) {
            nlohmann::json weights = nlohmann::json::array();
            for (const float w : region.weights) weights.push_back(AlphaForJson(w));
            regions.back()["weights"] = std::move(weights);
        }
    }
    nlohmann::json document{
        {"command", report.command},
        {"input", report.input},
        {"exit_status", report.exitStatus},
        {"outcome", OutcomeJson(report.outcome)},
        {"regions", regions},
        {"plot", report.plot.empty() ? nlohmann::json(nullptr) : nlohmann::json(report.plot)},
        {"contains", report.containsFile.empty() ? nlohmann::json(nullptr) : nlohmann::json(report.containsFile)},
        {"page", report.page.empty() ? nlohmann::json(nullptr) : nlohmann::json(report.page)},
        {"notes", report.notes},
    };
    document["error"] = report.error.empty() ? nlohmann::json(nullptr) : nlohmann::json(report.error);
    // Names are bytes: those that are not UTF-8 are shown with U+FFFD in their place.
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

}  // namespace quorvel_cli
