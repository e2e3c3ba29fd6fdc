// The viewer page: a small HTML frame, the scene as JSON in a script element
// of its own, and the minified viewer script, all in one file that opens
// from disk without a server or network.
#include "viewer_page.h"
#include "markup_text.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include "exit_status.h"
#include "input_files.h"
#include "number_text.h"
#include "quorvel/outcome.h"
#include "viewer_script.h"

namespace quorvel_cli {

namespace {

// A JSON string that cannot end, or change the parsing of, the script
// element it sits in: every "<", ">" and "&" is written as a \u escape, so
// that neither "</script", "<!--" nor "<script" appears in the page's data.
std::string JsonText(const std::string& text) {
    const std::string json = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string safe;
    safe.reserve(json.size());
    for (const char c : json) {
        if (c == '<') {
            safe += "\\u003c";
        } else if (c == '>') {
            safe += "\\u003e";
        } else if (c == '&') {
            safe += "\\u0026";
        } else {
            safe += c;
        }
    }
    return safe;
}

// Writes a JSON array, "[]" when empty. Floats need ShortestText because std::to_string gives six
// fixed decimals, turning 1e-7 into 0.000000.
template <typename Number>
void AppendNumbers(std::string& out, const std::vector<Number>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        if constexpr (std::is_same_v<Number, float>) {
            out += ShortestText(values[i]);
        } else {
            out += std::to_string(values[i]);
        }
    }
    out += ']';
}

// Only the strings pass through JsonText; the keys and numbers cannot contain "</". The line break
// before each region is plain whitespace to a parser.
std::string SceneJson(const ViewScene& scene) {
    std::string out =
        "{\"title\":" + JsonText(scene.title) + ",\"dimension\":" + std::to_string(scene.dimension) + ",\"columns\":[";
    for (std::size_t i = 0; i < scene.columns.size(); ++i) {
        if (i > 0) out += ',';
        out += JsonText(scene.columns[i]);
    }
    out += "],\"points\":";
    AppendNumbers(out, scene.points);
    out += ",\"regions\":[";
    for (std::size_t r = 0; r < scene.regions.size(); ++r) {
        const ViewRegion& region = scene.regions[r];
        if (r > 0) out += ',';
        out += "\n{\"label\":" + JsonText(region.label) + ",\"detail\":" + JsonText(region.detail) + ",\"vertices\":";
        AppendNumbers(out, region.vertices);
        out += ",\"facets\":";
        AppendNumbers(out, region.facets);
        out += '}';
    }
    out += "]}";
    return out;
}

// The two ids for the view and the legend must match the div elements that RenderViewerPage
// writes.
const char* const kStyle =
    "html,body{margin:0;height:100%;overflow:hidden;background:#fff;font:14px sans-serif;color:#222}"
    "#quorvel-view{position:absolute;inset:0}"
    "#quorvel-legend{position:absolute;top:10px;right:10px;background:rgba(255,255,255,.88);padding:8px 10px;"
    "border:1px solid #ccc;border-radius:4px;max-width:45%}"
    ".quorvel-title{font-weight:600;margin-bottom:4px}"
    ".quorvel-switch{display:flex;align-items:center;gap:6px;margin:2px 0;cursor:pointer}"
    ".quorvel-swatch{display:inline-block;width:14px;height:14px;border:1px solid #555;opacity:.8}"
    ".quorvel-detail{color:#666;font-size:12px}"
    "#quorvel-save{margin:6px 0 4px}";

}  // namespace

// A corner's index is the number of distinct corners stored before it, so vertices and indices_
// must grow together. In three dimensions the fifth distinct corner gets index 4 and its
// coordinates start at vertices[12]. Coordinates are compared exactly: corners that differ in the
// last bit are stored apart.
int ViewRegionBuilder::IndexOf(const float* corner) {
    std::vector<float> key(corner, corner + dimension_);
    const auto found = indices_.find(key);
    if (found != indices_.end()) return found->second;
    const int index = static_cast<int>(indices_.size());
    region_.vertices.insert(region_.vertices.end(), key.begin(), key.end());
    // The key is moved only here, after its coordinates were copied into the vertices.
    indices_.emplace(std::move(key), index);
    return index;
}

// The count goes first so that a reader can step from facet to facet by 1 + count. A triangle and
// then a square on its first edge give 3,0,1,2,4,0,1,3,4.
void ViewRegionBuilder::AddFacet(const float* corners, std::size_t count) {
    region_.facets.push_back(static_cast<int>(count));
    for (std::size_t c = 0; c < count; ++c) region_.facets.push_back(IndexOf(corners + c * dimension_));
}

void ViewRegionBuilder::AddSinglePoint(const float* point) { IndexOf(point); }

// Moving the region out empties its vectors, and clearing the map goes with that: indices left
// behind would point at corners the builder no longer holds.
ViewRegion ViewRegionBuilder::Take(std::string label, std::string detail) {
    region_.label = std::move(label);
    region_.detail = std::move(detail);
    indices_.clear();
    return std::move(region_);
}

namespace {

// Squared diagonal of the box around the corners; the root is not needed for comparing. Corners
// (0,0), (3,0) and (3,4) give 9 + 16 = 25, a single point gives 0.
double Extent(const ViewRegion& region, int dimension) {
    double squared = 0.0;
    for (int j = 0; j < dimension; ++j) {
        double low = 0.0, high = 0.0;
        for (std::size_t i = j; i < region.vertices.size(); i += dimension) {
            const double v = region.vertices[i];
            // The first corner sets both bounds. Starting from 0 instead would stretch the box to
            // the origin, and a range of 5 to 7 would count as 7 wide.
            const bool first = i == static_cast<std::size_t>(j);
            low = first ? v : std::min(low, v);
            high = first ? v : std::max(high, v);
        }
        squared += (high - low) * (high - low);
    }
    return squared;
}

}  // namespace

// A region inside another has a box no larger than the outer one's, so sorting by extent respects
// nesting. Equal extents keep their incoming order through the stable sort.
void OrderOutermostFirst(ViewScene& scene) {
    std::vector<std::pair<double, ViewRegion>> sized;
    // std::move is only a cast here; the region is emptied inside emplace_back, after Extent has
    // measured it.
    for (ViewRegion& region : scene.regions) sized.emplace_back(Extent(region, scene.dimension), std::move(region));
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    scene.regions.clear();
    for (auto& entry : sized) scene.regions.push_back(std::move(entry.second));
}

std::string RenderViewerPage(const ViewScene& scene) {
    const std::string_view script = ViewerScript();
    if (script.empty()) {
        throw CliError(kExitUsage,
                       "this quorvel was built without its browser viewer (node and npm were not found "
                       "when it was built); install them (scripts/install-deps.sh) and build again");
    }
    // The title is escaped for markup here and separately as JSON in the scene. The data element
    // precedes the viewer script, so it is already in the document when that script runs.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        MarkupEscaped(scene.title) + "</title>\n<style>" + kStyle +
        "</style>\n</head>\n<body>\n<div id=\"quorvel-view\"></div>\n<div id=\"quorvel-legend\"></div>\n"
        "<script type=\"application/json\" id=\"quorvel-data\">\n";
    page += SceneJson(scene);
    page += "\n</script>\n<script>\n";
    page.append(script.data(), script.size());
    page += "\n</script>\n</body>\n</html>\n";
    return page;
}

void WriteViewerPage(quorvel::detail::StagedFiles& staged, const std::string& path, const ViewScene& scene) {
    StageTextFile(staged, path, RenderViewerPage(scene), "page");
}

}  // namespace quorvel_cli
