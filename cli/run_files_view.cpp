// Reading the result files back for the viewer. In three dimensions the
// facets come from the segment file "tmp_vis_rg.dat", which closes every
// facet's outline (the triangle file holds only the facets admitted by the
// run's flag), and the points from "tmp_vis_dt.dat". In two dimensions the
// polygon is the hull of the vertex dump "tmp_vrtheap.dat"; the points come
// from the run's data file when the directory holds one.
#include "run_files_view.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "exit_status.h"
#include "input_files.h"
#include "notions.h"
#include "number_text.h"
#include "plane_polygon.h"
#include "quorvel/data_file.h"
#include "quorvel/outcome.h"
#include "region_view.h"
#include "result_files.h"

namespace quorvel_cli {

namespace {

namespace fs = std::filesystem;

using Corner = std::vector<float>;

// The lines of a result file, each as `width` numbers (width 0: as many as
// the first line has, 2 or 3).
std::vector<Corner> ReadCorners(const fs::path& path, std::size_t width) {
    // A file that cannot be opened is an error here, while an empty one gives an empty list; the
    // callers decide what no corners means.
    std::ifstream in(path);
    if (!in) throw InputError(QUORVEL_FILE_UNREADABLE, "cannot open " + path.string());
    std::vector<Corner> corners;
    std::string line;
    // Blank lines advance `number` too, so the line named in an error message is the one an editor
    // shows.
    for (long number = 1; std::getline(in, line); ++number) {
        std::istringstream tokens(line);
        Corner corner;
        std::string token;
        // Tokens are parsed one by one instead of extracting floats from the stream, which would
        // stop silently at the first bad text and pass the line off as a shorter one.
        while (tokens >> token) {
            float value = 0.0f;
            const NumberStatus status = ParseFloat(token, value);
            if (status != NumberStatus::kOk) {
                throw InputError(QUORVEL_MALFORMED_CONTENT, path.string() + ", line " + std::to_string(number) +
                                                                ": \"" + token + "\" " + DescribeNumberStatus(status));
            }
            corner.push_back(value);
        }
        if (corner.empty()) continue;
        // With width 0 the first non-blank line fixes the width for the rest of the file. If that
        // line holds, say, 4 numbers, the width stays 0 and the check below rejects it, naming "2
        // or 3" as what was expected.
        if (width == 0 && (corner.size() == 2 || corner.size() == 3)) width = corner.size();
        if (corner.size() != width) {
            throw InputError(QUORVEL_MALFORMED_CONTENT,
                             path.string() + ", line " + std::to_string(number) + ": " + std::to_string(corner.size()) +
                                 " numbers where " + (width == 0 ? std::string("2 or 3") : std::to_string(width)) +
                                 " were expected");
        }
        corners.push_back(std::move(corner));
    }
    return corners;
}

// The facets of the segment file: each facet's segments run c1-c2, c2-c3,
// ..., ck-c1, so a facet ends with the segment that returns to its first corner.
ViewRegion FacetsFromSegments(const fs::path& path, const std::string& label, const std::string& detail) {
    const std::vector<Corner> ends = ReadCorners(path, 3);
    if (ends.size() % 2 != 0) {
        throw InputError(QUORVEL_MALFORMED_CONTENT, path.string() + ": " + std::to_string(ends.size()) +
                                                        " lines, which is not a whole number of segments");
    }
    ViewRegionBuilder builder(3);
    std::vector<float> facet;
    std::size_t facetCount = 0;
    for (std::size_t s = 0; s < ends.size(); s += 2) {
        const Corner& from = ends[s];
        const Corner& to = ends[s + 1];
        if (facet.empty()) {
            facet = from;
        } else if (!std::equal(from.begin(), from.end(), facet.end() - 3)) {
            throw InputError(QUORVEL_MALFORMED_CONTENT,
                             path.string() + ", line " + std::to_string(s + 1) +
                                 ": a segment that does not start where the one before it ends, inside a facet");
        }
        if (std::equal(to.begin(), to.end(), facet.begin())) {
            builder.AddFacet(facet.data(), facet.size() / 3);
            ++facetCount;
            facet.clear();
        } else {
            facet.insert(facet.end(), to.begin(), to.end());
        }
    }
    if (!facet.empty()) {
        throw InputError(QUORVEL_MALFORMED_CONTENT, path.string() + ": ends inside a facet's outline");
    }
    return builder.Take(label, detail.empty() ? std::to_string(facetCount) + " facets" : detail);
}

// "N facets" from the region's hyperplane file, one line per facet; "" when
// the directory has none.
std::string FacetCountOf(const fs::path& directory) {
    std::error_code error;
    if (!fs::is_regular_file(directory / "TRegion.dat", error)) return "";
    const std::size_t facets = LineCount((directory / "TRegion.dat").string());
    return facets == 0 ? std::string("a single point") : std::to_string(facets) + " facets";
}

// The whole text of a small file ("" when it cannot be read).
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The error_code overloads turn a path that cannot be examined into "no results" instead of an
// exception.
bool HoldsResults(const fs::path& directory) {
    std::error_code error;
    return fs::is_regular_file(directory / "tmp_vis_rg.dat", error) ||
           fs::is_regular_file(directory / "tmp_vrtheap.dat", error);
}

// The data file of a run of the file entry point, when the directory holds
// exactly one file that the library's reader reads whole.
bool FindDataFile(const fs::path& directory, quorvel::DataFile& found) {
    const std::vector<std::string> results = ResultFileNames(3);
    int count = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::string name = entry.path().filename().string();
        if (std::find(results.begin(), results.end(), name) != results.end() || name.rfind("tmp_", 0) == 0) continue;
        if (entry.file_size(error) > (64u << 20)) continue;
        quorvel::DataFile input = quorvel::ReadDataFile(name, directory.string() + "/");
        if (!input.complete) continue;
        if (++count > 1) return false;
        found = std::move(input);
    }
    return count == 1;
}

// One region to show and where its files are. An empty label marks a directory that holds the
// results itself; ReadRunFiles then words the label.
struct RegionDirectory {
    fs::path path;
    std::string label;
    float alpha = 0.0f;
};

// The directories that hold the regions, outermost (smallest alpha) first.
std::vector<RegionDirectory> RegionDirectories(const fs::path& directory) {
    // Results directly in the directory take precedence: subdirectories alpha_* are not looked at
    // in that case.
    if (HoldsResults(directory)) return {{directory, "", 0.0f}};
    std::vector<RegionDirectory> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        float alpha = 0.0f;
        // The text after the six characters of "alpha_" must parse as a number: "alpha_0.25" gives
        // 0.25, and a name such as "alpha_old" is passed over without an error.
        if (name.rfind("alpha_", 0) != 0 || ParseFloat(name.substr(6), alpha) != NumberStatus::kOk) continue;
        if (entry.is_directory(error) && HoldsResults(entry.path())) {
            found.push_back({entry.path(), "alpha = " + ShortestText(alpha), alpha});
        }
    }
    // Directory iteration has no defined order, so the regions are sorted by the numeric value of
    // alpha and not by name.
    std::sort(found.begin(), found.end(),
              [](const RegionDirectory& a, const RegionDirectory& b) { return a.alpha < b.alpha; });
    return found;
}

}  // namespace

ViewScene ReadRunFiles(const std::string& directoryName, std::vector<std::string>* notes) {
    const fs::path directory(directoryName);
    std::error_code error;
    if (!fs::is_directory(directory, error)) {
        throw InputError(QUORVEL_FILE_UNREADABLE, "cannot view " + directoryName + ": not a directory");
    }
    const std::vector<RegionDirectory> parts = RegionDirectories(directory);
    if (parts.empty()) {
        throw InputError(QUORVEL_FILE_UNREADABLE,
                         "cannot view " + directoryName +
                             ": it holds no result files of a run (tmp_vis_dt.dat, tmp_vis_fc.dat and tmp_vis_rg.dat "
                             "for 3D data, tmp_vrtheap.dat for 2D) and no subdirectories alpha_* that hold them");
    }

    ViewScene scene;
    quorvel::DataFile data;
    const bool haveData = FindDataFile(directory, data);
    std::string notion = haveData ? data.notion : std::string();
    const bool threeD = fs::is_regular_file(parts.front().path / "tmp_vis_rg.dat", error);
    scene.dimension = threeD ? 3 : 2;
    for (const RegionDirectory& part : parts) {
        std::string label = part.label;
        if (label.empty()) {
            label = haveData ? (UsesWeightFile(data.notion) ? std::string("general weights")
                                                            : "alpha = " + ShortestText(data.alpha))
                             : std::string("region");
        }
        const std::string facets = FacetCountOf(part.path);
        if (threeD) {
            scene.regions.push_back(FacetsFromSegments(part.path / "tmp_vis_rg.dat", label, facets));
        } else {
            std::vector<PlanePoint> vertices;
            for (const Corner& c : ReadCorners(part.path / "tmp_vrtheap.dat", 2)) vertices.push_back({c[0], c[1]});
            const std::vector<PlanePoint> polygon = ConvexPolygon(std::move(vertices));
            scene.regions.push_back(ViewOfPolygon(
                polygon, label,
                !facets.empty()        ? facets
                : polygon.size() == 1 ? std::string("a single point")
                                      : std::to_string(polygon.size()) + " corners"));
        }
    }
    // Regions of other data, left by an earlier run in the same directory:
    // in 3D their data files differ.
    if (notes != nullptr && parts.size() > 1) {
        const std::string firstData = threeD ? Contents(parts.front().path / "tmp_vis_dt.dat") : std::string();
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (threeD && Contents(parts[i].path / "tmp_vis_dt.dat") != firstData) {
                notes->push_back(parts[i].path.filename().string() + " holds a region of other data than " +
                                 parts.front().path.filename().string() +
                                 " (an earlier run into the same directory?); the page shows them together");
            }
        }
    }

    if (threeD) {
        const fs::path pointsFile = parts.front().path / "tmp_vis_dt.dat";
        if (fs::is_regular_file(pointsFile, error)) {
            std::vector<Corner> points = ReadCorners(pointsFile, 3);
            // The first line (three zeros) is not a data point.
            for (std::size_t i = 1; i < points.size(); ++i) {
                scene.points.insert(scene.points.end(), points[i].begin(), points[i].end());
            }
        }
    } else if (haveData && data.dimension == 2) {
        for (const Point& p : data.points)
            scene.points.insert(scene.points.end(), p.coordinates.begin(), p.coordinates.end());
    }
    OrderOutermostFirst(scene);
    fs::path whole = fs::absolute(directory, error).lexically_normal();
    if (whole.filename().empty()) whole = whole.parent_path();
    const std::string shown = whole.filename().string();
    scene.title = (notion.empty() ? std::string("trimmed regions") : notion + " trimmed regions") + " of " +
                  (shown.empty() ? directoryName : shown);
    return scene;
}

}  // namespace quorvel_cli
