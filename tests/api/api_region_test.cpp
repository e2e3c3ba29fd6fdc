// The in-memory interface against the file entry point and the engine. For
// every bundled example and for random clouds in 1 to 5 dimensions:
// - the region is correct by the oracle's geometric checks (for the
//   examples these run on their files, in the example tests);
// - it holds, bit for bit, the facets, vertices, sorted points and mean of
//   the engine run through InputAg::StartComputing (the file path's engine,
//   which sorts through the process-wide point order);
// - the files written from it are byte for byte those of ComputeQuorvel on
//   the same data, with the same flag;
// - the C interface hands out the same arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/api_region_fixture.h"
#include "driver/input_ag.h"
#include "quorvel/quorvel.h"
#include "quorvel/quorvel_region.h"
#include "quorvel/region.h"
#include "output/result_ag.h"
#include "support/check_suite.h"
#include "support/data_file.h"
#include "support/engine_region.h"
#include "support/point_cloud.h"
#include "support/temp_dir.h"

namespace {

using api_test::Bits;
using api_test::FlatPoints;
using qtest::DataSet;

struct Case {
    std::string name;
    DataSet data;
    int flag;
    // The examples' regions are checked through their files elsewhere.
    bool checkGeometry = true;
};

using api_test::RandomData;

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // The flags cycle through both selections, one the writers give no
    // meaning to, and 0.
    const int flags[] = {1, -1, 7, 0};
    std::vector<std::filesystem::path> examples;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(QUORVEL_SOURCE_DIR) + "/examples", error)) {
        if (entry.path().extension() == ".dat") examples.push_back(entry.path());
    }
    // Without the examples the suite still has its random clouds; the
    // example tests report the missing files.
    std::sort(examples.begin(), examples.end());
    for (const auto& path : examples) {
        // An unreadable example stays an empty data set, which every test refuses.
        DataSet data;
        if (!qtest::ReadDataFile(path.string(), &data)) data = DataSet{};
        cases.push_back({path.filename().string(), data, flags[cases.size() % 4], false});
    }
    const std::vector<Case> random = {
        {"zonoid 1d", RandomData("zonoid", 0.5f, 1, 9, 301), 0},
        {"zonoid 2d", RandomData("zonoid", 0.25f, 2, 30, 302), 0},
        {"ECH* 2d", RandomData("ECH*", 0.4f, 2, 18, 303), 0},
        {"zonoid 3d", RandomData("zonoid", 0.3f, 3, 22, 304), 0},
        {"ECH 3d", RandomData("ECH", 0.25f, 3, 14, 305), 0},
        {"geometrical 4d", RandomData("geometrical", 0.8f, 4, 9, 306), 0},
        {"general 4d", RandomData("general", 1.0f, 4, 8, 307), 0},
        {"zonoid 5d", RandomData("zonoid", 0.4f, 5, 10, 308), 0},
        {"general 5d", RandomData("general", 1.0f, 5, 7, 309), 0},
        {"single point 3d", RandomData("zonoid", 1.0f, 3, 8, 310), 0},
    };
    for (const Case& c : random) cases.push_back({c.name, c.data, flags[cases.size() % 4]});
    return cases;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Name and content of every file in a directory but the data file.
std::map<std::string, std::string> ResultFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "data.dat") files[name] = ReadText(entry.path().string());
    }
    return files;
}

int RunEntryPoint(const std::string& dir, int flag) {
    std::string name = "data.dat";
    std::string prefix = dir;
    char* nameArg = name.data();
    char* dirArg = prefix.data();
    return ComputeQuorvel(&nameArg, &dirArg, &flag);
}

class ApiRegionTest : public ::testing::TestWithParam<Case> {};

TEST_P(ApiRegionTest, RegionIsCorrect) {
    const Case& c = GetParam();
    const quorvel::Region region = api_test::Compute(c.data);
    ASSERT_TRUE(region.Computed()) << QuorvelOutcomeMessage(region.outcome);
    if (region.outcome == QUORVEL_SINGLE_POINT) {
        EXPECT_EQ(region.FacetCount(), 0u);
        return;
    }
    ASSERT_GT(region.FacetCount(), 0u);
    if (!c.checkGeometry) return;
    qtest::CheckSelection selection;
    selection.directions = 100;
    // A one-dimensional region's facets are points, without ridges.
    selection.ridgesShared = c.data.dimension > 1;
    const std::string failed =
        qtest::FailedChecks(qtest::RunRegionChecks(api_test::ToOracleRegion(region), c.data, selection));
    EXPECT_TRUE(failed.empty()) << region.FacetCount() << " facets\n" << failed;
}

TEST_P(ApiRegionTest, SameAsTheFilePathsEngine) {
    const Case& c = GetParam();
    const quorvel::Region region = api_test::Compute(c.data);

    InputAg input;
    input.notion = c.data.notion;
    input.alpha = c.data.alpha;
    input.dimension = c.data.dimension;
    input.pointCount = static_cast<int>(c.data.points.size());
    input.points = qtest::ToLibraryPoints(c.data.points);
    input.weights = c.data.weights;
    ResultAg result;
    EXPECT_EQ(region.outcome, input.StartComputing(&result));

    ASSERT_EQ(region.FacetCount(), result.facets.size());
    for (std::size_t i = 0; i < result.facets.size(); ++i) {
        const Facet& expected = result.facets[i];
        const quorvel::FacetView got = region.FacetAt(i);
        SCOPED_TRACE("facet " + std::to_string(i));
        EXPECT_EQ(Bits(got.normal, region.dimension), Bits(expected.normal.coordinates));
        EXPECT_EQ(Bits(&got.constant, 1), Bits(&expected.absoluteMember, 1));
        EXPECT_EQ(got.polygonal, expected.polygonal);
        std::vector<float> vertices;
        for (const ExtremePoint& v : expected.vertices)
            vertices.insert(vertices.end(), v.coordinates.begin(), v.coordinates.end());
        EXPECT_EQ(got.vertexCount, expected.vertices.size());
        EXPECT_EQ(Bits(got.vertices, got.vertexCount * region.dimension), Bits(vertices));
    }
    std::vector<float> sorted;
    for (const Point& p : input.points) sorted.insert(sorted.end(), p.coordinates.begin(), p.coordinates.end());
    EXPECT_EQ(Bits(region.sortedPoints), Bits(sorted));
    EXPECT_EQ(Bits(region.mean), Bits(input.centre.coordinates));
}

TEST_P(ApiRegionTest, WrittenFilesEqualThoseOfTheEntryPoint) {
    const Case& c = GetParam();
    qtest::TempDir fileRun;
    ASSERT_TRUE(qtest::WriteDataFile(fileRun.Prefix() + "data.dat", c.data));
    const int fileOutcome = RunEntryPoint(fileRun.Prefix(), c.flag);

    const quorvel::Region region = api_test::Compute(c.data);
    EXPECT_EQ(region.outcome, fileOutcome);
    qtest::TempDir memoryRun;
    EXPECT_EQ(quorvel::WriteRegionFiles(region, memoryRun.Prefix(), c.flag), QUORVEL_OK);

    const auto expected = ResultFiles(fileRun.Prefix());
    const auto written = ResultFiles(memoryRun.Prefix());
    EXPECT_EQ(expected.size(), c.data.dimension == 3 ? 8u : 5u);
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [name, text] : expected) {
        const auto it = written.find(name);
        ASSERT_NE(it, written.end()) << name << " not written";
        EXPECT_TRUE(it->second == text) << name << " differs (" << it->second.size() << " bytes, expected "
                                        << text.size() << ")";
    }
}

TEST_P(ApiRegionTest, CInterfaceHandsOutTheSameArrays) {
    const Case& c = GetParam();
    const quorvel::Region region = api_test::Compute(c.data);
    const std::vector<float> flat = FlatPoints(c.data);
    QuorvelRegion* handle = nullptr;
    const int outcome = QuorvelComputeRegion(flat.data(), static_cast<int>(c.data.points.size()), c.data.dimension,
                                             c.data.notion.c_str(), c.data.alpha, c.data.weights.data(),
                                             static_cast<int>(c.data.weights.size()), nullptr, nullptr, 0, &handle);
    EXPECT_EQ(outcome, region.outcome);
    ASSERT_NE(handle, nullptr);

    const int d = QuorvelRegionDimension(handle);
    const std::size_t facets = QuorvelRegionFacetCount(handle);
    const std::size_t vertices = QuorvelRegionVertexCount(handle);
    EXPECT_EQ(QuorvelRegionOutcome(handle), outcome);
    EXPECT_EQ(d, c.data.dimension);
    ASSERT_EQ(facets, region.FacetCount());
    ASSERT_EQ(vertices, region.VertexCount());
    ASSERT_EQ(QuorvelRegionPointCount(handle), c.data.points.size());
    EXPECT_EQ(Bits(QuorvelRegionNormals(handle), facets * d), Bits(region.normals));
    EXPECT_EQ(Bits(QuorvelRegionConstants(handle), facets), Bits(region.constants));
    EXPECT_EQ(Bits(QuorvelRegionVertices(handle), vertices * d), Bits(region.vertices));
    EXPECT_EQ(Bits(QuorvelRegionSortedPoints(handle), c.data.points.size() * d), Bits(region.sortedPoints));
    EXPECT_EQ(Bits(QuorvelRegionMean(handle), d), Bits(region.mean));
    for (std::size_t i = 0; i < facets; ++i) {
        const quorvel::FacetView f = region.FacetAt(i);
        EXPECT_EQ(QuorvelRegionPolygonal(handle)[i] != 0, f.polygonal);
        EXPECT_EQ(QuorvelRegionVertexStarts(handle)[i + 1] - QuorvelRegionVertexStarts(handle)[i], f.vertexCount);
        ASSERT_EQ(QuorvelRegionFacetVertexCount(handle, i), f.vertexCount);
        EXPECT_EQ(Bits(QuorvelRegionFacetVertices(handle, i), f.vertexCount * d), Bits(f.vertices, f.vertexCount * d));
    }
    QuorvelReleaseRegion(handle);
}

INSTANTIATE_TEST_SUITE_P(ExamplesAndClouds, ApiRegionTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

}  // namespace
