// Repeated rows in the tied method: copies of a point take consecutive
// positions in every order along a direction, so a facet's corners come
// from the arrangements of its distinct points alone, taken once per
// facet instead of from every piece the perturbed copies cut it into.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/setup/copies.h"
#include "engine/setup/process_ag.h"
#include "engine/tied/copy_arrangements.h"
#include "support/engine_region.h"
#include "support/point_cloud.h"
#include "support/tied_region_run.h"

namespace qtest {
namespace {

TEST(Copies, FirstCopiesNameEachRowsFirstIndex) {
    const std::vector<Point> points = ToLibraryPoints(PointList{{1, 2}, {0, 5}, {1, 2}, {3, 3}, {0, 5}, {1, 2}});
    EXPECT_EQ(FirstCopies(points), (std::vector<int>{0, 1, 0, 3, 1, 0}));
}

// A group of four positions holding a point twice and two others: the
// 3! orders of its distinct points, each point's copies side by side, and
// the other group's two orders with each of them.
TEST(Copies, ArrangementsKeepTheCopiesOfAPointTogether) {
    const std::vector<int> order{7, 0, 2, 5, 6, 1, 3, 4};
    const std::vector<int> firstCopy{0, 1, 2, 3, 4, 5, 2, 7};  // point 6 is a copy of point 2
    const std::vector<int> starts{1, 5};
    const std::vector<int> sizes{4, 2};  // {0, 2, 5, 6} and {1, 3}
    std::set<std::vector<int>> seen;
    std::size_t visits = 0;
    ASSERT_TRUE(ForEachCopyArrangement(order, starts, sizes, firstCopy, 12, [&](const std::vector<int>& a) {
        ++visits;
        seen.insert(a);
        EXPECT_EQ(a[0], 7);
        EXPECT_EQ(a[7], 4);
        std::vector<int> group(a.begin() + 1, a.begin() + 5);
        std::sort(group.begin(), group.end());
        EXPECT_EQ(group, (std::vector<int>{0, 2, 5, 6}));
        // The copies of point 2 are side by side.
        auto oneRun = [&](auto same) {
            const auto first = std::find_if(a.begin() + 1, a.begin() + 5, same);
            const auto end = std::find_if_not(first, a.begin() + 5, same);
            return std::none_of(end, a.begin() + 5, same);
        };
        EXPECT_TRUE(oneRun([](int p) { return p == 2 || p == 6; }));
    }));
    EXPECT_EQ(visits, 12u);
    EXPECT_EQ(seen.size(), 12u);
    // One arrangement more than allowed: nothing is visited.
    visits = 0;
    EXPECT_FALSE(ForEachCopyArrangement(order, starts, sizes, firstCopy, 11, [&](const std::vector<int>&) { ++visits; }));
    EXPECT_EQ(visits, 0u);
}

PointList Repeated(std::uint32_t seed, int n, int d, int times) {
    const PointList once = RandomCloud(seed, n, d);
    PointList points;
    for (int t = 0; t < times; ++t) points.insert(points.end(), once.begin(), once.end());
    return points;
}

PointList Lattice3(int side) {
    PointList points;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            for (int k = 0; k < side; ++k)
                points.push_back({static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)});
    return points;
}

struct TiedFiles {
    int outcome;
    std::vector<float> normals;
    std::vector<float> constants;
    std::vector<std::size_t> vertexCounts;
    std::vector<float> vertices;
    std::vector<std::uint64_t> keys;
};

TiedFiles TiedRun(const std::string& notion, float alpha, const PointList& points, std::size_t faceArrangements) {
    ProcessAg engine(notion, alpha, 3, static_cast<int>(points.size()), ToLibraryPoints(points), {}, false);
    engine.compactFacets = true;
    engine.tiedFaceArrangements = faceArrangements;
    TiedFiles run;
    run.outcome = engine.ComputeTiedRegion();
    for (const Facet& f : engine.ReleaseFacets()) {
        run.normals.insert(run.normals.end(), f.normal.coordinates.begin(), f.normal.coordinates.end());
        run.constants.push_back(f.absoluteMember);
        run.vertexCounts.push_back(f.vertices.size());
        for (const ExtremePoint& v : f.vertices) {
            run.vertices.insert(run.vertices.end(), v.coordinates.begin(), v.coordinates.end());
            run.keys.push_back(v.key);
        }
    }
    return run;
}

// The corners of each whole face, found once, are those the pieces give
// together: the same facets in the same order with the same corners, to
// the bit, for copies, bootstrap resamples, a rounded real table (a few
// of its faces too large to arrange, taken by their pieces) and a lattice
// (no copies; its level sets are all too large, so all by their pieces).
TEST(Copies, WholeFacesGiveTheRegionOfThePieces) {
    struct Case {
        const char* name;
        std::function<PointList()> points;
        const char* notion;
        float alpha;
    };
    const Case cases[] = {
        {"doubled ECH", [] { return Repeated(46u, 12, 3, 2); }, "ECH", 0.2f},
        {"tripled zonoid", [] { return Repeated(71u, 20, 3, 3); }, "zonoid", 0.3f},
        {"resample zonoid", [] { return Resample(42u, 100, 3); }, "zonoid", 0.1f},
        {"resample geometrical", [] { return Resample(43u, 15, 3); }, "geometrical", 0.9f},
        {"lattice zonoid", [] { return Lattice3(4); }, "zonoid", 0.3f},
        {"rock zonoid",
         [] {
             PointList points;
             EXPECT_TRUE(ReadCsvColumns(std::string(QUORVEL_SOURCE_DIR) + "/tests/data/real/rock.csv", {1, 2, 3},
                                        &points));
             return points;
         },
         "zonoid", 0.3f},
    };
    for (const Case& c : cases) {
        const PointList points = c.points();
        const TiedFiles pieces = TiedRun(c.notion, c.alpha, points, 0);
        const TiedFiles whole = TiedRun(c.notion, c.alpha, points, 720);
        ASSERT_EQ(pieces.outcome, QUORVEL_OK_ROBUST) << c.name;
        ASSERT_EQ(whole.outcome, QUORVEL_OK_ROBUST) << c.name;
        EXPECT_FALSE(pieces.constants.empty()) << c.name;
        EXPECT_EQ(whole.normals, pieces.normals) << c.name;
        EXPECT_EQ(whole.constants, pieces.constants) << c.name;
        EXPECT_EQ(whole.vertexCounts, pieces.vertexCounts) << c.name;
        EXPECT_EQ(whole.vertices, pieces.vertices) << c.name;
        EXPECT_EQ(whole.keys, pieces.keys) << c.name;
    }
}

}  // namespace
}  // namespace qtest
