#pragma once
// The self-contained HTML page of the browser viewer: the embedded viewer
// script and the scene it draws (data points and nested regions).
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace quorvel::detail {
class StagedFiles;
}

namespace quorvel_cli {

// One region of a page: its distinct corners and its facets, each facet as
// its corner count followed by the indices of its corners in order around it
// (for two-dimensional data one facet, the polygon). A region that is a
// single point has one corner and no facet.
struct ViewRegion {
    std::string label;            // "alpha = 0.1"
    std::string detail;           // "120 facets"
    std::vector<float> vertices;  // `dimension` coordinates per corner
    std::vector<int> facets;
};

struct ViewScene {
    std::string title;
    int dimension = 3;                 // 2 or 3
    std::vector<std::string> columns;  // axis names, may be empty
    std::vector<float> points;         // `dimension` coordinates per point
    std::vector<ViewRegion> regions;   // outermost first
};

// Collects corners given facet by facet into a ViewRegion, the same corner
// (equal coordinates) stored once.
class ViewRegionBuilder {
public:
    explicit ViewRegionBuilder(int dimension) : dimension_(dimension) {}
    // One facet with `count` corners of `dimension` coordinates each.
    void AddFacet(const float* corners, std::size_t count);
    // A region that is a single point.
    void AddSinglePoint(const float* point);
    ViewRegion Take(std::string label, std::string detail);

private:
    int IndexOf(const float* corner);
    int dimension_;
    ViewRegion region_;
    std::map<std::vector<float>, int> indices_;
};

// Puts the regions outermost first (by the extent of their corners, largest
// first), the order in which the page colours and lists them; nested regions
// keep their nesting order whichever order their alphas came in.
void OrderOutermostFirst(ViewScene& scene);

// The page's HTML. Throws CliError when the command was built without its viewer.
std::string RenderViewerPage(const ViewScene& scene);

// Writes the page to `path` as one of the command's staged files.
void WriteViewerPage(quorvel::detail::StagedFiles& staged, const std::string& path, const ViewScene& scene);

}  // namespace quorvel_cli
