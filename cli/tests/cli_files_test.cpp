// The result files of the command line against those of the library itself:
// `quorvel run` writes what a direct ComputeQuorvel call writes, and
// `quorvel region` on a table writes what `quorvel run` writes for the
// equivalent data file.
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include "cli_harness.h"
#include "quorvel/quorvel.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

// A data file of the library's format, kept as the texts of its tokens so
// that a table made from it holds the very same numbers.
struct DataFile {
    std::string notion, alpha;
    int d = 0, n = 0;
    std::vector<std::string> weights;
    std::vector<std::vector<std::string>> points;

    static DataFile Parse(const std::string& text) {
        std::istringstream in(text);
        DataFile f;
        in >> f.notion >> f.alpha >> f.d >> f.n;
        if (f.notion == "general") f.weights.resize(f.n);
        for (auto& w : f.weights) in >> w;
        f.points.assign(f.n, std::vector<std::string>(f.d));
        for (auto& p : f.points) {
            for (auto& c : p) in >> c;
        }
        return f;
    }
    std::string Text(const std::string& alphaText) const {
        std::string text = notion + "\n" + alphaText + " " + std::to_string(d) + " " + std::to_string(n) + "\n";
        for (std::size_t i = 0; i < weights.size(); ++i) text += weights[i] + (i + 1 < weights.size() ? " " : "\n");
        return text + Rows(" ");
    }
    std::string Rows(const std::string& separator) const {
        std::string text;
        for (const auto& p : points) {
            for (std::size_t c = 0; c < p.size(); ++c) text += (c ? separator : "") + p[c];
            text += "\n";
        }
        return text;
    }
    std::string Csv() const {
        std::string header;
        for (int c = 0; c < d; ++c) header += (c ? ",\"x" : "\"x") + std::to_string(c + 1) + "\"";
        return header + "\n" + Rows(", ");
    }
};

struct Example {
    const char* file;
    int flag;
};
const Example kExamples[] = {{"zonoid_2d.dat", 1},  {"zonoid_3d.dat", -1},     {"ech_3d.dat", 0},
                             {"echstar_2d.dat", 1}, {"geometrical_3d.dat", 1}, {"zonoid_4d.dat", 1},
                             {"general_4d.dat", -1}};

TEST_F(CliTest, RunWritesWhatComputeQuorvelWrites) {
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.file);
        fs::create_directories(Path("cli"));
        fs::create_directories(Path("direct"));
        Copy(std::string("examples/") + example.file, "cli/data.dat");
        Copy(std::string("examples/") + example.file, "direct/data.dat");

        const Invocation result = Run({"run", "cli/data.dat", "--flag", std::to_string(example.flag), "--quiet"});
        ASSERT_EQ(result.status, 0) << result.err;

        std::string name = "data.dat", directory = Path("direct/");
        char* namePointer = name.data();
        char* directoryPointer = directory.data();
        int flag = example.flag;
        ASSERT_EQ(ComputeQuorvel(&namePointer, &directoryPointer, &flag), QUORVEL_OK);
        EXPECT_TRUE(SameFiles(Path("direct"), Path("cli")));
        fs::remove_all(Path("cli"));
        fs::remove_all(Path("direct"));
    }
}

// The CSV (with a quoted header) and the whitespace table (without one) of
// every example give the files of `quorvel run` on the example itself.
TEST_F(CliTest, RegionOnATableWritesWhatRunWrites) {
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.file);
        const DataFile data = DataFile::Parse(ReadFile(SourcePath(std::string("examples/") + example.file)));
        fs::create_directories(Path("run"));
        Copy(std::string("examples/") + example.file, "run/data.dat");
        ASSERT_EQ(Run({"run", "run/data.dat", "--flag", std::to_string(example.flag), "-q"}).status, 0);

        Write("points.csv", data.Csv());
        Write("points.txt", data.Rows("\t "));
        std::string weights;
        for (const auto& w : data.weights) weights += w + "\n";
        Write("weights.txt", weights);
        for (const char* table : {"points.csv", "points.txt"}) {
            SCOPED_TRACE(table);
            std::vector<std::string> args{"region", table,    "--notion", data.notion,
                                          "--out",  "region", "--flag",   std::to_string(example.flag),
                                          "-q"};
            if (data.notion == "general") {
                args.insert(args.end(), {"--weights", "weights.txt"});
            } else {
                args.insert(args.end(), {"--alpha", data.alpha});
            }
            const Invocation result = Run(args);
            ASSERT_EQ(result.status, 0) << result.err;
            EXPECT_TRUE(SameFiles(Path("run"), Path("region"), {"data.dat"}));
            fs::remove_all(Path("region"));
        }
        fs::remove_all(Path("run"));
    }
}

TEST_F(CliTest, BundledCsvIsTheBundledDataFile) {
    fs::create_directories(Path("run"));
    Copy("examples/zonoid_2d.dat", "run/zonoid_2d.dat");
    ASSERT_EQ(Run({"run", "run/zonoid_2d.dat", "-q"}).status, 0);
    const Invocation result = Run(
        {"region", SourcePath("examples/zonoid_2d.csv"), "--notion", "zonoid", "--alpha", "0.3", "--out", "csv", "-q"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(SameFiles(Path("run"), Path("csv"), {"zonoid_2d.dat"}));
}

// Each alpha of a list is the region of a data file with that alpha, in its
// own subfolder; the table comes from standard input.
TEST_F(CliTest, SeveralAlphasFromStandardInput) {
    const DataFile data = DataFile::Parse(ReadFile(SourcePath("examples/zonoid_3d.dat")));
    const std::vector<std::string> alphas{"0.1", "0.25", "0.6"};
    const Invocation result =
        Run({"region", "-", "--notion", "zonoid", "--alpha", "0.1,0.25", "--alpha", "0.6", "--out", "nested/out", "-q"},
            data.Rows(" "));
    ASSERT_EQ(result.status, 0) << result.err;
    for (const std::string& alpha : alphas) {
        SCOPED_TRACE(alpha);
        const std::string run = "run_" + alpha;
        fs::create_directories(Path(run));
        Write(run + "/data.dat", data.Text(alpha));
        ASSERT_EQ(Run({"run", run + "/data.dat", "-q"}).status, 0);
        EXPECT_TRUE(SameFiles(Path(run), Path("nested/out/alpha_" + alpha), {"data.dat"}));
    }
    EXPECT_EQ(FilesIn(Path("nested/out")), std::vector<std::string>{});
}

// A result file that cannot be created (a directory holds its name) fails
// the region with nothing of it left in the output directory.
TEST_F(CliTest, AResultFileThatCannotBeCreatedLeavesNoFileOfTheRegion) {
    Write("p.csv", "x,y\n0.3,0.1\n4.2,0.5\n0.7,3.1\n1.9,1.3\n3.3,2.6\n");
    fs::create_directories(Path("o/TRegion_bound.dat"));
    const Invocation result = Run({"region", "p.csv", "--notion", "zonoid", "--alpha", "0.5", "--out", "o"});
    EXPECT_EQ(result.status, 19) << result.err;
    EXPECT_NE(result.err.find("QUORVEL_OUTPUT_FAILED"), std::string::npos) << result.err;
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(Path("o"))) entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"TRegion_bound.dat"});
}

std::size_t Lines(const std::string& path) {
    const std::string text = ReadFile(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The summary's counts are those of the files, and it names the files written.
TEST_F(CliTest, JsonSummaryDescribesTheFiles) {
    const Invocation result = Run({"region", SourcePath("examples/zonoid_2d.csv"), "--notion", "zonoid", "--alpha",
                                   "0.1,0.6", "--out", "o", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const nlohmann::json document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["command"], "region");
    EXPECT_EQ(document["exit_status"], 0);
    ASSERT_EQ(document["regions"].size(), 2u);
    const double alphas[] = {0.1, 0.6};
    for (std::size_t r = 0; r < 2; ++r) {
        const nlohmann::json& region = document["regions"][r];
        const std::string directory = region["directory"];
        EXPECT_EQ(region["alpha"].get<double>(), alphas[r]);
        EXPECT_EQ(region["notion"], "zonoid");
        EXPECT_EQ(region["n"], 20);
        EXPECT_EQ(region["d"], 2);
        EXPECT_EQ(region["outcome"]["name"], "QUORVEL_OK");
        EXPECT_EQ(region["facets"].get<std::size_t>(), Lines(Path(directory + "/TRegion.dat")));
        EXPECT_EQ(region["vertices"].get<std::size_t>(), Lines(Path(directory + "/tmp_vrtheap.dat")));
        EXPECT_GT(region["facets"].get<std::size_t>(), 2u);
        EXPECT_GE(region["walk_seconds"].get<double>(), region["first_facet_seconds"].get<double>());
        EXPECT_GE(region["first_facet_seconds"].get<double>(), 0.0);
        std::vector<std::string> listed;
        for (const auto& file : region["files"])
            listed.push_back(fs::path(file.get<std::string>()).filename().string());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, FilesIn(Path(directory)));
    }
}

TEST_F(CliTest, TextSummaryOfRun) {
    Copy("examples/zonoid_3d.dat", "data.dat");
    const Invocation result = Run({"run", "data.dat"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string facets = "facets     " + std::to_string(Lines(Path("TRegion.dat"))) + "\n";
    const std::string vertices = "vertices   " + std::to_string(Lines(Path("tmp_vrtheap.dat"))) + " ";
    EXPECT_NE(result.out.find("zonoid region, alpha 0.3, of 20 points in 3 dimensions"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(facets), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(vertices), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("processor time"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("tmp_vis_rg.dat"), std::string::npos) << result.out;
}

// Independent of the library: with n = 20 and alpha = 0.25 the zonoid
// weights are 1/5 on the five last positions, so in the direction u of a
// facet the region reaches the mean of the five points farthest along u, and
// the facet's hyperplane u . x + h = 0 must pass there.
TEST_F(CliTest, FacetsOfARegionSupportIt) {
    const DataFile data = DataFile::Parse(ReadFile(SourcePath("examples/zonoid_2d.dat")));
    ASSERT_EQ(
        Run({"region", SourcePath("examples/zonoid_2d.csv"), "--notion", "zonoid", "--alpha", "0.25", "-q"}).status, 0);
    std::vector<std::array<double, 2>> points;
    for (const auto& p : data.points) points.push_back({std::stod(p[0]), std::stod(p[1])});
    std::istringstream facets(Read("TRegion.dat"));
    std::size_t count = 0;
    for (double u0, u1, h; facets >> u0 >> u1 >> h; ++count) {
        std::vector<double> projections;
        for (const auto& p : points) projections.push_back(u0 * p[0] + u1 * p[1]);
        std::sort(projections.rbegin(), projections.rend());
        const double support =
            (projections[0] + projections[1] + projections[2] + projections[3] + projections[4]) / 5.0;
        EXPECT_NEAR(-h, support, 1e-3) << "facet " << count;
    }
    EXPECT_GT(count, 2u);
}

}  // namespace
}  // namespace cli_test

namespace cli_test {
namespace {

// `--threads N` walks on N threads: the files are the same for every N
// (--threads 0 takes one per core), and a region of the robust walk.
TEST_F(CliTest, RegionFilesDoNotDependOnTheThreadCount) {
    const std::string points = SourcePath("examples/cloud_3d.csv");
    for (const char* threads : {"1", "3", "8", "0"}) {
        const std::string out = std::string("t") + threads;
        const Invocation result =
            Run({"region", points, "--notion", "zonoid", "--alpha", "0.3", "--out", out, "--threads", threads, "-q"});
        ASSERT_EQ(result.status, 0) << threads << ": " << result.err;
        EXPECT_FALSE(FilesIn(Path(out)).empty());
        if (out != "t1") {
            EXPECT_TRUE(SameFiles(Path("t1"), Path(out))) << threads;
        }
    }
    const Invocation negative =
        Run({"region", points, "--notion", "zonoid", "--alpha", "0.3", "--threads", "-2", "-q"});
    EXPECT_EQ(negative.status, 2);
    EXPECT_NE(negative.err.find("--threads"), std::string::npos) << negative.err;
}

}  // namespace
}  // namespace cli_test
