// The viewer pages as the command writes them: the scene they carry, read
// back from the page, against the region's own files; and the reading of
// the result files by `quorvel view`, faults included. (Drawing is tested
// in a browser by `make viewer-test`.)
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include "cli_harness.h"
#include "exit_status.h"
#include "run_files_view.h"

namespace cli_test {
namespace {

// The scene of a page: the JSON between its data script's tags.
nlohmann::json SceneOf(const std::string& page) {
    const std::string open = "<script type=\"application/json\" id=\"quorvel-data\">";
    const auto start = page.find(open);
    if (start == std::string::npos) return nullptr;
    const auto end = page.find("</script>", start);
    return nlohmann::json::parse(page.substr(start + open.size(), end - start - open.size()));
}

// The facets' hyperplanes of a TRegion.dat: normal then constant per line.
std::vector<std::vector<double>> Hyperplanes(const std::string& text) {
    std::vector<std::vector<double>> planes;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream numbers(line);
        std::vector<double> plane;
        double value = 0.0;
        while (numbers >> value) plane.push_back(value);
        if (!plane.empty()) planes.push_back(plane);
    }
    return planes;
}

TEST_F(CliTest, RegionPage3DHoldsEveryFacetOnItsHyperplane) {
    Copy("examples/zonoid_3d.dat", "unused.dat");
    Write("points.csv", "a,b,c\n0,0,0\n4,0,0\n0,4,0\n0,0,4\n4,4,4\n1,2,3\n3,1,0.5\n2,3,1\n");
    const Invocation result = Run({"region", "points.csv", "--notion", "zonoid", "--alpha", "0.4", "--out", "out",
                                   "--html", "page.html", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(nlohmann::json::parse(result.out)["page"], "page.html");
    const nlohmann::json scene = SceneOf(Read("page.html"));
    ASSERT_FALSE(scene.is_null());
    EXPECT_EQ(scene["dimension"], 3);
    EXPECT_EQ(scene["columns"], nlohmann::json({"a", "b", "c"}));
    EXPECT_EQ(scene["points"].size(), 8u * 3u);
    ASSERT_EQ(scene["regions"].size(), 1u);
    const nlohmann::json& region = scene["regions"][0];
    const auto planes = Hyperplanes(Read("out/TRegion.dat"));
    ASSERT_FALSE(planes.empty());
    // The facets in the walk's order, each corner on its facet's hyperplane.
    std::size_t facet = 0;
    const auto& facets = region["facets"];
    const auto& vertices = region["vertices"];
    for (std::size_t i = 0; i < facets.size(); ++facet) {
        ASSERT_LT(facet, planes.size());
        const int k = facets[i];
        EXPECT_GE(k, 3);
        for (int c = 1; c <= k; ++c) {
            const int v = facets[i + c];
            double level = planes[facet][3];
            for (int j = 0; j < 3; ++j) level += planes[facet][j] * vertices[3 * v + j].get<double>();
            EXPECT_NEAR(level, 0.0, 1e-3) << "facet " << facet << ", corner " << c;
        }
        i += 1 + k;
    }
    EXPECT_EQ(facet, planes.size());
}

TEST_F(CliTest, ViewOfRegionDirectoriesMatchesTheRegionPage) {
    const Invocation region = Run({"region", SourcePath("examples/cloud_3d.csv"), "--notion", "zonoid", "--alpha",
                                   "0.6,0.2", "--out", "out", "--html", "direct.html", "-q"});
    ASSERT_EQ(region.status, 0) << region.err;
    const Invocation view = Run({"view", "out", "--html", "viewed.html"});
    ASSERT_EQ(view.status, 0) << view.err;
    EXPECT_NE(view.out.find("page: viewed.html"), std::string::npos) << view.out;
    const nlohmann::json direct = SceneOf(Read("direct.html"));
    const nlohmann::json viewed = SceneOf(Read("viewed.html"));
    ASSERT_EQ(viewed["regions"].size(), 2u);
    // Outermost first in both: alpha 0.2, then 0.6.
    for (std::size_t r = 0; r < 2; ++r) {
        const auto& a = direct["regions"][r];
        const auto& b = viewed["regions"][r];
        EXPECT_EQ(a["label"], b["label"]);
        EXPECT_EQ(a["facets"].size(), b["facets"].size());
        // Corners shared by facets may differ in their last bits in memory,
        // so the page of the region can hold more distinct corners.
        EXPECT_GE(a["vertices"].size(), b["vertices"].size());
        // The scene files keep six digits: the same corners to that
        // precision, each viewed corner near one of the region's.
        const std::vector<double> exact = a["vertices"].get<std::vector<double>>();
        const std::vector<double> shown = b["vertices"].get<std::vector<double>>();
        for (std::size_t i = 0; i < shown.size(); i += 3) {
            double nearest = 1e300;
            for (std::size_t j = 0; j < exact.size(); j += 3) {
                double distance = 0.0;
                for (int k = 0; k < 3; ++k) distance = std::max(distance, std::fabs(shown[i + k] - exact[j + k]));
                nearest = std::min(nearest, distance);
            }
            ASSERT_LT(nearest, 1e-5 * 8.0) << "region " << r << ", viewed corner " << i / 3;
        }
    }
    EXPECT_EQ(direct["regions"][0]["label"], "alpha = 0.2");
    EXPECT_EQ(viewed["points"].size(), direct["points"].size());
}

// The legend's counts are the regions' own (their hyperplane files), not
// those of the six-digit scene files; a run into a directory that holds
// regions of other data is noted, by both commands.
TEST_F(CliTest, ViewCountsTheRegionsFacetsAndNotesRegionsOfOtherData) {
    const Invocation first = Run({"region", SourcePath("examples/cloud_3d.csv"), "--notion", "zonoid", "--alpha",
                                  "0.2,0.6", "--out", "out", "-q"});
    ASSERT_EQ(first.status, 0) << first.err;
    Write("other.txt", "0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n0.3 0.6 0.2\n0.7 0.1 0.9\n");
    const Invocation second =
        Run({"region", "other.txt", "--notion", "zonoid", "--alpha", "0.3,0.5", "--out", "out"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("out also holds alpha_0.2, alpha_0.6 from an earlier run"), std::string::npos)
        << second.err;
    const Invocation view = Run({"view", "out"});
    ASSERT_EQ(view.status, 0) << view.err;
    EXPECT_NE(view.err.find("holds a region of other data than alpha_0.2"), std::string::npos) << view.err;
    const nlohmann::json scene = SceneOf(Read("out/view.html"));
    ASSERT_EQ(scene["regions"].size(), 4u);
    std::vector<std::string> details;
    for (const auto& region : scene["regions"]) details.push_back(region["detail"]);
    std::vector<std::string> expected;
    for (const char* alpha : {"0.2", "0.3", "0.5", "0.6"}) {
        const std::string hyperplanes = Read(std::string("out/alpha_") + alpha + "/TRegion.dat");
        const auto lines = static_cast<std::size_t>(std::count(hyperplanes.begin(), hyperplanes.end(), '\n'));
        expected.push_back(lines == 0 ? "a single point" : std::to_string(lines) + " facets");
    }
    std::sort(details.begin(), details.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(details, expected);
}

TEST_F(CliTest, ViewOf2DRunUsesItsDataFile) {
    Copy("examples/zonoid_2d.dat", "zonoid_2d.dat");
    ASSERT_EQ(Run({"run", "zonoid_2d.dat", "-q"}).status, 0);
    const Invocation view = Run({"view", "."});
    ASSERT_EQ(view.status, 0) << view.err;
    const nlohmann::json scene = SceneOf(Read("view.html"));
    EXPECT_EQ(scene["dimension"], 2);
    EXPECT_EQ(scene["points"].size(), 40u);
    EXPECT_EQ(scene["regions"][0]["label"], "alpha = 0.3");
    EXPECT_EQ(scene["regions"][0]["facets"][0].get<std::size_t>() * 2, scene["regions"][0]["vertices"].size());
}

// Names that would end the data's script element, or open a comment or a
// script in it, stay inside it: its text holds no "<" at all and reads back
// as the names, and the title is escaped as markup.
TEST_F(CliTest, PageDataCannotLeaveItsScriptElement) {
    const std::vector<std::string> names{"<!--<script>x", "</script><!--y&"};
    Write("odd.csv", names[0] + "," + names[1] + "\n0,0\n4,0.5\n1,3\n3,2.5\n2,1\n");
    const Invocation result =
        Run({"region", "odd.csv", "--notion", "zonoid", "--alpha", "0.4", "--out", "o", "--html", "p.html", "-q"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string page = Read("p.html");
    const std::string open = "<script type=\"application/json\" id=\"quorvel-data\">";
    const auto start = page.find(open) + open.size();
    const std::string data = page.substr(start, page.find("</script>", start) - start);
    EXPECT_EQ(data.find('<'), std::string::npos) << data.substr(0, 200);
    const nlohmann::json scene = nlohmann::json::parse(data);
    EXPECT_EQ(scene["columns"].get<std::vector<std::string>>(), names);
    // Exactly the page's own two script elements.
    std::size_t scripts = 0;
    for (auto at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) ++scripts;
    EXPECT_EQ(scripts, 2u);
}

TEST_F(CliTest, HtmlRefusesOtherDimensionsAndViewAnEmptyDirectory) {
    Copy("examples/zonoid_4d.dat", "unused.dat");
    Write("p4.csv", "1,0,0,0\n0,1,0,0\n0,0,1,0\n0,0,0,1\n1,1,1,1\n2,0,1,0\n");
    const Invocation four =
        Run({"region", "p4.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "o", "--html", "p.html"});
    EXPECT_EQ(four.status, quorvel_cli::kExitUsage);
    EXPECT_NE(four.err.find("--html"), std::string::npos) << four.err;
    EXPECT_TRUE(ReadFile(Path("p.html")).empty());
    std::filesystem::create_directories(Path("empty"));
    Write("empty/readme.txt", "nothing\n");
    const Invocation empty = Run({"view", "empty"});
    EXPECT_EQ(empty.status, 11);
    EXPECT_NE(empty.err.find("tmp_vis_rg.dat"), std::string::npos) << empty.err;
}

// Segment files that do not close their facets are refused with the file and line.
TEST_F(CliTest, ViewRefusesBrokenSegmentFiles) {
    const std::string triangle = "0 0 0\n1 0 0\n1 0 0\n0 1 0\n0 1 0\n0 0 0\n";
    const struct {
        const char* name;
        std::string segments;
        const char* expected;
    } cases[] = {
        {"odd", triangle + "1 1 1\n", "not a whole number of segments"},
        {"gap", "0 0 0\n1 0 0\n2 0 0\n0 0 0\n", "line 3"},
        {"open", "0 0 0\n1 0 0\n1 0 0\n0 1 0\n", "ends inside a facet"},
        {"word", "0 0 0\n1 x 0\n", "line 2: \"x\""},
        {"short", "0 0\n1 0\n", "line 1: 2 numbers where 3"},
    };
    for (const char* name : {"odd", "gap", "open", "word", "short", "good"})
        std::filesystem::create_directories(Path(name));
    for (const auto& c : cases) {
        Write(std::string(c.name) + "/tmp_vis_rg.dat", c.segments);
        Write(std::string(c.name) + "/tmp_vis_dt.dat", "0 0 0\n1 1 1\n");
        try {
            quorvel_cli::ReadRunFiles(Path(c.name));
            ADD_FAILURE() << c.name << ": read without complaint";
        } catch (const quorvel_cli::CliError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("tmp_vis_rg.dat"), std::string::npos) << e.what();
        }
    }
    // A triangle and a square sharing an edge: corners stored once, the
    // first line of the point file left out.
    Write("good/tmp_vis_rg.dat", triangle + "0 0 0\n1 0 0\n1 0 0\n1 0 1\n1 0 1\n0 0 1\n0 0 1\n0 0 0\n");
    Write("good/tmp_vis_dt.dat", "0 0 0\n1 1 1\n2 2 2\n");
    const quorvel_cli::ViewScene scene = quorvel_cli::ReadRunFiles(Path("good"));
    ASSERT_EQ(scene.regions.size(), 1u);
    EXPECT_EQ(scene.regions[0].facets, (std::vector<int>{3, 0, 1, 2, 4, 0, 1, 3, 4}));
    EXPECT_EQ(scene.regions[0].vertices.size(), 5u * 3u);
    EXPECT_EQ(scene.points, (std::vector<float>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(scene.regions[0].detail, "2 facets");
}

}  // namespace
}  // namespace cli_test
