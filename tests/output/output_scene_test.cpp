#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "output_files_fixture.h"

namespace {

using otest::MakeFacet;
using otest::MakeResult;
using otest::ReadFile;
using otest::TempDir;
using otest::Vertex;

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

Point MakePoint(std::vector<float> coordinates) {
    Point p(3);
    p.coordinates = std::move(coordinates);
    return p;
}

// A hexagon, a triangle and a quadrilateral, listed in that order; the
// quadrilateral faces the negative side.
std::vector<Facet> Scene() {
    std::vector<ExtremePoint> hexagon;
    for (int i = 1; i <= 6; ++i) hexagon.push_back(Vertex({static_cast<float>(i), 0.0f, 0.0f}));
    return {
        MakeFacet({0.0f, 0.0f, 1.0f}, -1.0f, hexagon, true),
        MakeFacet({0.6f, 0.0f, 0.8f}, -1.0f, {Vertex({0, 0, 1}), Vertex({1, 0, 0}), Vertex({0, 1, 0})}, false),
        MakeFacet({0.0f, -1.0f, 0.0f}, -2.0f,
                  {Vertex({0.5f, 0, 0}), Vertex({0, 0.5f, 0}), Vertex({0, 0, 0.5f}), Vertex({1e-05f, 1, 1})}, true),
    };
}

const std::vector<std::string> kTriangle = {"0 0 1", "1 0 0", "0 1 0"};
// (c1, c2, c3), (c3, c4, c5), (c1, c6, c5), (c3, c1, c5).
const std::vector<std::string> kHexagonTriangles = {"1 0 0", "2 0 0", "3 0 0", "3 0 0", "4 0 0", "5 0 0",
                                                    "1 0 0", "6 0 0", "5 0 0", "3 0 0", "1 0 0", "5 0 0"};
// (c1, c2, c3), (c3, c4, c1).
const std::vector<std::string> kQuadTriangles = {"0.5 0 0", "0 0.5 0", "0 0 0.5", "0 0 0.5", "1e-05 1 1", "0.5 0 0"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<std::string> kOutlines = Join({
    {"1 0 0", "2 0 0", "2 0 0", "3 0 0", "3 0 0", "4 0 0", "4 0 0", "5 0 0", "5 0 0", "6 0 0", "6 0 0", "1 0 0"},
    {"0 0 1", "1 0 0", "1 0 0", "0 1 0", "0 1 0", "0 0 1"},
    {"0.5 0 0", "0 0.5 0", "0 0.5 0", "0 0 0.5", "0 0 0.5", "1e-05 1 1", "1e-05 1 1", "0.5 0 0"},
});

TEST(SceneExport, WritesPointsTrianglesAndOutlines) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg result = MakeResult(3, Scene(), {MakePoint({1.5f, -2, 0}), MakePoint({0.25f, 1e6f, -0.0f})});

    result.GLSceneToExport(dir.prefix().c_str(), 0);

    EXPECT_EQ(ReadFile(dir.file("tmp_vis_dt.dat")), Lines({"0 0 0", "1.5 -2 0", "0.25 1e+06 -0"}));
    // Triangles of the three-cornered facets first, then the polygons in facet order.
    EXPECT_EQ(ReadFile(dir.file("tmp_vis_fc.dat")), Lines(Join({kTriangle, kHexagonTriangles, kQuadTriangles})));
    // Every facet's closed outline: k segments of two lines.
    EXPECT_EQ(ReadFile(dir.file("tmp_vis_rg.dat")), Lines(kOutlines));
    EXPECT_FALSE(result.outputFailed);
}

// The scene draws facets by the flag but, unlike the bound files, any other
// flag draws them all; the outlines always show every facet.
TEST(SceneExport, FlagSelectsTheDrawnFacets) {
    struct Case {
        int flag;
        std::vector<std::string> triangles;
    };
    const std::vector<Case> cases = {
        {1, Join({kTriangle, kHexagonTriangles})},
        {-1, kQuadTriangles},
        {0, Join({kTriangle, kHexagonTriangles, kQuadTriangles})},
        {5, Join({kTriangle, kHexagonTriangles, kQuadTriangles})},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        ResultAg result = MakeResult(3, Scene());
        otest::WriteAll(result, dir.prefix(), c.flag);
        EXPECT_EQ(ReadFile(dir.file("tmp_vis_fc.dat")), Lines(c.triangles)) << "flag " << c.flag;
        EXPECT_EQ(ReadFile(dir.file("tmp_vis_rg.dat")), Lines(kOutlines)) << "flag " << c.flag;
        if (c.flag != 1 && c.flag != -1) {
            EXPECT_EQ(ReadFile(dir.file("TRegion_bound.dat")), "") << "flag " << c.flag;
            EXPECT_EQ(ReadFile(dir.file("TRegion_vertices_bound.dat")), "") << "flag " << c.flag;
        }
    }
}

TEST(SceneExport, OnlyThreeDimensionalDataHaveAScene) {
    for (const int d : {2, 4}) {
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        std::ofstream(dir.file("tmp_vis_dt.dat")) << "kept";
        ResultAg result = MakeResult(d, Scene());

        result.GLSceneToExport(dir.prefix().c_str(), 0);

        EXPECT_EQ(ReadFile(dir.file("tmp_vis_dt.dat")), "kept") << "d = " << d;
        EXPECT_FALSE(std::filesystem::exists(dir.file("tmp_vis_fc.dat"))) << "d = " << d;
        EXPECT_FALSE(std::filesystem::exists(dir.file("tmp_vis_rg.dat"))) << "d = " << d;
        EXPECT_FALSE(result.outputFailed);
    }
}

TEST(SceneExport, NoPointsLeaveTheHeaderLine) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg result = MakeResult(3, {});
    result.GLSceneToExport(dir.prefix().c_str(), 1);
    EXPECT_EQ(ReadFile(dir.file("tmp_vis_dt.dat")), "0 0 0\n");
    EXPECT_EQ(ReadFile(dir.file("tmp_vis_fc.dat")), "");
    EXPECT_EQ(ReadFile(dir.file("tmp_vis_rg.dat")), "");
}

TEST(SceneExport, ADecimalCommaLocaleDoesNotLeakIn) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ResultAg result = MakeResult(3, {}, {MakePoint({1.5f, -0.25f, 3})});
    {
        const otest::CommaDecimalLocale comma;
        result.GLSceneToExport(dir.prefix().c_str(), 1);
    }
    EXPECT_EQ(ReadFile(dir.file("tmp_vis_dt.dat")), "0 0 0\n1.5 -0.25 3\n");
}

// A facet merged from pieces in one plane may have five or seven corners:
// a fan from its first corner tiles it, every corner in a triangle.
TEST(SceneExport, MergedFacetsOfAnyCornerCountAreFanned) {
    for (int count : {5, 7}) {
        std::vector<ExtremePoint> corners;
        for (int i = 1; i <= count; ++i) corners.push_back(Vertex({static_cast<float>(i), 0.0f, 0.0f}));
        TempDir dir;
        ASSERT_TRUE(dir.ok());
        ResultAg result = MakeResult(3, {MakeFacet({0.0f, 0.0f, 1.0f}, -1.0f, corners, true)});
        result.GLSceneToExport(dir.prefix().c_str(), 0);
        std::vector<std::string> fan;
        for (int k = 2; k < count; ++k) {
            for (int c : {1, k, k + 1}) fan.push_back(std::to_string(c) + " 0 0");
        }
        EXPECT_EQ(ReadFile(dir.file("tmp_vis_fc.dat")), Lines(fan)) << count << " corners";
    }
}

}  // namespace
