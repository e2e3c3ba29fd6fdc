// The SVG plot, parsed as XML: one polygon per alpha, nested as the regions
// are, with as many corners as the region has facets, and every data point.
#include <expat.h>
#include <nlohmann/json.hpp>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <algorithm>
#include <cmath>
#include <random>
#include "cli_harness.h"
#include "svg_plot.h"

namespace cli_test {
namespace {

using Corner = std::array<double, 2>;

// Facts the tests assert on, gathered in one pass over the document. A parse that stops at an
// error leaves whatever was collected before it, so check wellFormed before relying on the counts.
struct Svg {
    bool wellFormed = false;
    std::string error;
    std::string root;
    std::vector<std::map<std::string, std::string>> polygons;  // attributes of each region polygon
    std::size_t dataPoints = 0;
    // SVG paints in document order, so a later group covers an earlier one. A group without a
    // class is entered as an empty string.
    std::vector<std::string> groupOrder;  // classes of the groups, in document order
    std::size_t densityPaths = 0;
    std::vector<std::map<std::string, std::string>> labels;  // attributes of each region label
    // The pieces are joined without separators and with entities decoded, so a search here sees
    // "a<b", not its escaped form.
    std::string text;                                        // all character data
};

// Handed to the expat callbacks through their single user pointer. The groups vector is a stack:
// OnStart pushes one entry per element and OnEnd pops it.
struct ParseState {
    Svg svg;
    std::vector<std::string> groups;  // class of each open element
};

// The element's own class is pushed only at the end, so during the checks groups.back() is still
// the class of the direct parent. A circle nested one level deeper inside "data-points" would not
// be counted.
void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& state = *static_cast<ParseState*>(data);
    std::map<std::string, std::string> attrs;
    // Expat passes names and values alternately and ends the array with a null pointer, hence the
    // step of two.
    for (int i = 0; attributes[i] != nullptr; i += 2) attrs[attributes[i]] = attributes[i + 1];
    const std::string element = name;
    if (state.svg.root.empty()) state.svg.root = element;
    if (element == "polygon" && attrs["class"] == "region") state.svg.polygons.push_back(attrs);
    if (element == "circle" && !state.groups.empty() && state.groups.back() == "data-points") ++state.svg.dataPoints;
    if (element == "path" && !state.groups.empty() && state.groups.back() == "data-density") ++state.svg.densityPaths;
    if (element == "g") state.svg.groupOrder.push_back(attrs["class"]);
    if (element == "text" && !state.groups.empty() && state.groups.back() == "region-labels") {
        state.svg.labels.push_back(attrs);
    }
    // Pushed for every element, not just for groups, because OnEnd pops for every element. The
    // lookup yields an empty string where there is no class.
    state.groups.push_back(attrs["class"]);
}

void OnEnd(void* data, const XML_Char*) { static_cast<ParseState*>(data)->groups.pop_back(); }

// Expat's text has no terminating null and one run may arrive in several calls, so the length is
// needed and the pieces are appended.
void OnText(void* data, const XML_Char* text, int length) {
    static_cast<ParseState*>(data)->svg.text.append(text, static_cast<std::size_t>(length));
}

Svg ParseSvg(const std::string& document) {
    ParseState state;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    // The final 1 marks this as the whole document, so an element left open is an error rather
    // than a wait for more input.
    state.svg.wellFormed = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    // The message and line number come from the parser, so they must be read before it is freed.
    if (!state.svg.wellFormed) {
        state.svg.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                          std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    return state.svg;
}

// Expects whitespace between corners and a comma within each: "0,1 2,3" gives {0,1} and {2,3}.
// std::stod throws on text that is not a number.
std::vector<Corner> CornersOf(const std::string& points) {
    std::vector<Corner> corners;
    std::istringstream in(points);
    std::string pair;
    while (in >> pair) {
        const auto comma = pair.find(',');
        corners.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
    }
    return corners;
}

// Every corner of `inner` lies in the convex polygon `outer` (either
// orientation), to within a pixel's rounding.
bool Inside(const std::vector<Corner>& inner, const std::vector<Corner>& outer) {
    // Twice the signed area by the shoelace sum; only its sign is used. The square (0,0), (1,0),
    // (1,1), (0,1) gives +2, and the reverse order gives -2.
    double orientation = 0.0;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const Corner& a = outer[i];
        const Corner& b = outer[(i + 1) % outer.size()];
        orientation += a[0] * b[1] - b[0] * a[1];
    }
    const double sign = orientation > 0 ? 1.0 : -1.0;
    for (const Corner& p : inner) {
        for (std::size_t i = 0; i < outer.size(); ++i) {
            const Corner& a = outer[i];
            const Corner& b = outer[(i + 1) % outer.size()];
            // The cross product is the edge length times the signed distance of p from the edge's
            // line, so the tolerance is 0.02 units at any length. For the edge (0,0) to (10,0),
            // the point (5,-0.01) gives -0.1 against a limit of -0.2 and passes; (5,-0.03) gives
            // -0.3 and fails.
            const double cross = (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
            const double length = std::hypot(b[0] - a[0], b[1] - a[1]);
            if (sign * cross < -0.02 * length) return false;
        }
    }
    // An empty inner polygon also ends here, so a nesting check means something only once the
    // corner counts are known.
    return true;
}

TEST_F(CliTest, PlotShowsNestedRegionsOnePolygonPerAlpha) {
    std::filesystem::create_directory(Path("pictures"));  // a plot does not create its directory
    const Invocation result = Run({"region", SourcePath("examples/zonoid_2d.csv"), "--notion", "zonoid", "--alpha",
                                   "0.1,0.3,0.6", "--out", "o", "--plot", "pictures/regions.svg", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["plot"], "pictures/regions.svg");

    const Svg svg = ParseSvg(Read("pictures/regions.svg"));
    ASSERT_TRUE(svg.wellFormed) << svg.error;
    EXPECT_EQ(svg.root, "svg");
    EXPECT_EQ(svg.dataPoints, 20u);
    ASSERT_EQ(svg.polygons.size(), 3u);
    // Keyed by label, so the test does not depend on the order in which the regions are drawn.
    std::map<std::string, std::vector<Corner>> byLabel;
    for (const auto& polygon : svg.polygons) byLabel[polygon.at("data-label")] = CornersOf(polygon.at("points"));
    const char* const labels[] = {"alpha = 0.1", "alpha = 0.3", "alpha = 0.6"};
    for (std::size_t r = 0; r < 3; ++r) {
        // Must come before byLabel is indexed, since operator[] would quietly insert an empty
        // polygon for a missing label.
        ASSERT_EQ(byLabel.count(labels[r]), 1u) << labels[r];
        // In the plane every facet is one edge of the polygon.
        EXPECT_EQ(byLabel[labels[r]].size(), document["regions"][r]["facets"].get<std::size_t>()) << labels[r];
        EXPECT_NE(svg.text.find(labels[r]), std::string::npos);
    }
    EXPECT_TRUE(Inside(byLabel["alpha = 0.3"], byLabel["alpha = 0.1"]));
    EXPECT_TRUE(Inside(byLabel["alpha = 0.6"], byLabel["alpha = 0.3"]));
    // The reverse direction must fail, which shows that the two checks above are not passed by
    // just any pair of polygons.
    EXPECT_FALSE(Inside(byLabel["alpha = 0.1"], byLabel["alpha = 0.6"]));
    // Axis titles from the header row.
    EXPECT_NE(svg.text.find("x"), std::string::npos);
}

// The column names hold characters that XML reserves. Left unescaped they would break the parse,
// and escaped twice they would come back as entities instead of the original names.
TEST_F(CliTest, PlotOfRunAndEscapedNames) {
    Write("p.csv", "\"a<b\",\"c & d\"\n0,0\n4,0\n0,3\n1,1\n3,2.5\n");
    ASSERT_EQ(Run({"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--plot", "p.svg", "-q"}).status, 0);
    const Svg svg = ParseSvg(Read("p.svg"));
    ASSERT_TRUE(svg.wellFormed) << svg.error;
    EXPECT_NE(svg.text.find("a<b"), std::string::npos);
    EXPECT_NE(svg.text.find("c & d"), std::string::npos);
    EXPECT_EQ(svg.polygons.size(), 1u);

    Copy("examples/echstar_2d.dat", "e.dat");
    ASSERT_EQ(Run({"run", "e.dat", "--plot", "e.svg", "-q"}).status, 0);
    const Svg run = ParseSvg(Read("e.svg"));
    ASSERT_TRUE(run.wellFormed) << run.error;
    EXPECT_EQ(run.dataPoints, 25u);
    ASSERT_EQ(run.polygons.size(), 1u);
    EXPECT_GE(CornersOf(run.polygons[0].at("points")).size(), 3u);
}

// A hundred thousand points: drawn as a density under the regions, the file
// stays under a megabyte and the region polygons are whole and on top.
TEST(SvgPlot, HundredThousandPointsStaySmallAndShowTheRegions) {
    quorvel_cli::Plot plot;
    plot.title = "large";
    // A fixed seed repeats the same points on a given library, but the standard leaves the
    // algorithm of normal_distribution open, so the checks below rely on no particular point.
    std::mt19937 random(7);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int i = 0; i < 100000; ++i) plot.points.push_back({normal(random), 0.5 * normal(random)});
    const std::vector<quorvel_cli::PlanePoint> hexagon{{-2, 0}, {-1, -1}, {1, -1}, {2, 0}, {1, 1}, {-1, 1}};
    const std::vector<quorvel_cli::PlanePoint> square{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    plot.regions.push_back({"alpha = 0.1", "6 facets", hexagon});
    plot.regions.push_back({"alpha = 0.5", "4 facets", square});
    // A region of one corner has no polygon, which is why three regions lead to two polygons
    // below.
    plot.regions.push_back({"alpha = 1", "a single point, the mean", {{0, 0}}});
    const std::string document = quorvel_cli::RenderSvg(plot);
    // This leaves under 10 bytes per point, less than a circle element each would take.
    EXPECT_LT(document.size(), 1000000u);

    const Svg svg = ParseSvg(document);
    ASSERT_TRUE(svg.wellFormed) << svg.error;
    EXPECT_EQ(svg.dataPoints, 0u);
    EXPECT_GT(svg.densityPaths, 1u);  // several shades
    ASSERT_EQ(svg.polygons.size(), 2u);
    std::map<std::string, std::size_t> corners;
    for (const auto& polygon : svg.polygons) corners[polygon.at("data-label")] = CornersOf(polygon.at("points")).size();
    EXPECT_EQ(corners["alpha = 0.1"], 6u);
    EXPECT_EQ(corners["alpha = 0.5"], 4u);
    const auto& order = svg.groupOrder;
    const auto density = std::find(order.begin(), order.end(), "data-density");
    const auto regions = std::find(order.begin(), order.end(), "regions");
    ASSERT_NE(density, order.end());
    // Without this check a missing "regions" group would give end(), and the comparison below
    // would still hold.
    ASSERT_NE(regions, order.end());
    EXPECT_LT(density, regions) << "the density must lie under the regions";
    EXPECT_NE(svg.text.find("data points (100000, as their density)"), std::string::npos);
    EXPECT_NE(svg.text.find("alpha = 0.5"), std::string::npos);
}

// A region's label goes beside its top corner, unless data points lie
// there: then beside another corner.
TEST(SvgPlot, LabelsAvoidTheDataPoints) {
    quorvel_cli::Plot plot;
    plot.title = "labels";
    const std::vector<quorvel_cli::PlanePoint> diamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    plot.regions.push_back({"alpha = 0.5", "4 facets", diamond});
    // The crowd added later lies within the extent of these two points, so the range of the data
    // is the same in both renderings.
    plot.points = {{-3, -3}, {3, 3}};
    // Returns the label's anchor and the region's top corner, both in picture coordinates. The
    // checks inside are EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value.
    auto labelAt = [](const quorvel_cli::Plot& p) {
        const Svg svg = ParseSvg(quorvel_cli::RenderSvg(p));
        EXPECT_TRUE(svg.wellFormed) << svg.error;
        EXPECT_EQ(svg.labels.size(), 1u);
        const std::vector<Corner> corners = CornersOf(svg.polygons.at(0).at("points"));
        // Picture y grows downwards, so the top corner has the smallest y.
        const Corner top = *std::min_element(corners.begin(), corners.end(),
                                             [](const Corner& a, const Corner& b) { return a[1] < b[1]; });
        const Corner label{std::stod(svg.labels.at(0).at("x")), std::stod(svg.labels.at(0).at("y"))};
        return std::make_pair(label, top);
    };
    const auto [free, top] = labelAt(plot);
    EXPECT_NEAR(free[0], top[0] + 4.0, 0.01);
    EXPECT_NEAR(free[1], top[1] - 5.0, 0.01);
    // A crowd just above and right of the top corner, where the label was.
    for (int i = 0; i < 40; ++i) plot.points.push_back({0.02 * (i % 20) + 0.05, 1.05 + 0.01 * (i / 20)});
    const auto [moved, sameTop] = labelAt(plot);
    // A change in either coordinate is enough; the test does not fix which corner the label moves
    // to.
    EXPECT_FALSE(std::fabs(moved[0] - free[0]) < 0.01 && std::fabs(moved[1] - free[1]) < 0.01)
        << "the label stayed on the points";
}

}  // namespace
}  // namespace cli_test
