// The tied method computes exact regions of data not in general position:
// lattices, repeated points, coplanar groups, parallel differences, rounded
// real tables. Each region passes the independent checks (facets support
// the region, none repeated, vertices on their facets, vertices reaching the
// support function in random directions, ridges shared), the hull of all
// ordering points for small n, and in the plane the exact polygon found
// from the directions at which two points tie.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/region_engine.h"
#include "engine/setup/process_ag.h"
#include "quorvel/region.h"
#include "support/check_suite.h"
#include "support/engine_region.h"
#include "support/oracle_weights.h"
#include "support/point_cloud.h"
#include "support/support_function.h"
#include "support/tied_region_run.h"

namespace qtest {
namespace {

PointList Lattice(int side, int d) {
    PointList points;
    int count = 1;
    for (int k = 0; k < d; ++k) count *= side;
    for (int i = 0; i < count; ++i) {
        std::vector<float> p;
        for (int k = 0, rest = i; k < d; ++k, rest /= side) p.push_back(static_cast<float>(rest % side));
        points.push_back(p);
    }
    return points;
}

// 20 points of a coarse grid, several of them twice.
PointList RepeatedTwenty() {
    PointList points = RandomCloud(7u, 14, 2);
    for (auto& p : points)
        for (float& x : p) x = std::round(x);
    for (int i = 0; i < 6; ++i) points.push_back(points[static_cast<std::size_t>(2 * i)]);
    return points;
}

// A small cloud with every point listed twice: under "ECH" every pair of
// copies straddles an increase of the weights, whatever the direction.
PointList DoubledCloud(std::uint32_t seed, int n, int d) {
    PointList points = RandomCloud(seed, n, d);
    const PointList once = points;
    points.insert(points.end(), once.begin(), once.end());
    return points;
}

// 31 points on the plane z = 0 (a 6 x 5 grid and its centre) under an apex.
PointList CoplanarUnderApex() {
    PointList points;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j) points.push_back({static_cast<float>(i), static_cast<float>(j), 0.0f});
    points.push_back({2.5f, 2.0f, 0.0f});
    points.push_back({2.5f, 2.0f, 3.0f});
    return points;
}

struct TiedCase {
    const char* name;
    std::function<PointList()> points;
    const char* notion;
    float alpha;
    std::vector<float> weights;  // for "general"
    bool hull = false;           // compare with the hull of all orderings (n <= 8)
    bool ridges = true;
    double relative = 1e-4;  // the checks' tolerance in units of the data's scale
};

DataSet MakeData(const TiedCase& c) {
    DataSet data;
    data.notion = c.notion;
    data.alpha = c.alpha;
    data.points = c.points();
    data.dimension = static_cast<int>(data.points.front().size());
    data.weights = c.weights;
    return data;
}

// `relative`: the tolerance of the checks in units of the data's scale,
// finer than the default for regions with edges shorter than it.
// `exactEdges`: in the plane, the number of edges known exactly, compared in
// place of the polygon oracle's corners.
void ExpectExactRegion(const DataSet& data, const Region& region, bool hull, bool ridges, double relative = 1e-4,
                       std::size_t exactEdges = 0) {
    ASSERT_EQ(region.outcome, QUORVEL_OK_ROBUST);
    ASSERT_FALSE(region.facets.empty());
    CheckSelection selection;
    selection.relative = relative;
    selection.hull = hull;
    selection.ridgesShared = ridges && data.dimension >= 3;
    EXPECT_EQ(FailedChecks(RunRegionChecks(region, data, selection)), "");
    if (data.dimension != 2) return;
    if (exactEdges != 0) {
        EXPECT_EQ(region.facets.size(), exactEdges);
        for (const RegionFacet& f : region.facets) EXPECT_EQ(f.vertices.size(), 2u);
        return;
    }
    // In the plane: exactly one edge per side of the polygon, ending at two
    // consecutive corners.
    const int n = static_cast<int>(data.points.size());
    const std::vector<Coordinates> corners =
        PlaneRegionCorners(data.points, OracleWeights(data.notion, data.alpha, n, data.weights));
    ASSERT_EQ(region.facets.size(), corners.size());
    const double tolerance = std::min(1e-5, relative) * std::max(1.0, MaxAbsCoordinate(data.points));
    // The nearest corner, when it is within the tolerance.
    auto indexOf = [&](const Coordinates& v) {
        int nearest = -1;
        double best = tolerance;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const double distance = std::max(std::fabs(corners[i][0] - v[0]), std::fabs(corners[i][1] - v[1]));
            if (distance <= best) {
                best = distance;
                nearest = static_cast<int>(i);
            }
        }
        return nearest;
    };
    for (const RegionFacet& f : region.facets) {
        ASSERT_EQ(f.vertices.size(), 2u);
        const int a = indexOf(f.vertices[0]);
        const int b = indexOf(f.vertices[1]);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        const int m = static_cast<int>(corners.size());
        EXPECT_TRUE((a + 1) % m == b || (b + 1) % m == a) << a << " " << b;
    }
}

class TiedRegionTest : public ::testing::TestWithParam<TiedCase> {};

TEST_P(TiedRegionTest, IsTheExactRegion) {
    const TiedCase& c = GetParam();
    const DataSet data = MakeData(c);
    ExpectExactRegion(data, ComputeTiedRegionInMemory(data).region, c.hull, c.ridges, c.relative);
}

const TiedCase kTiedCases[] = {
    {"lattice5x5_zonoid", [] { return Lattice(5, 2); }, "zonoid", 0.2f, {}},
    {"lattice5x5_ECH", [] { return Lattice(5, 2); }, "ECH", 0.2f, {}},
    {"lattice5x5_ECHstar", [] { return Lattice(5, 2); }, "ECH*", 0.3f, {}},
    {"lattice5x5_geometrical", [] { return Lattice(5, 2); }, "geometrical", 0.9f, {}},
    {"repeated20_zonoid", RepeatedTwenty, "zonoid", 0.25f, {}},
    {"unit_square_general",
     [] {
         return PointList{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
     },
     "general",
     0.0f,
     {1, 2, 3, 4},
     true},
    {"duplicated_point_plane",
     [] {
         return PointList{{0, 0}, {3, 0}, {1, 2}, {1, 2}, {2, 1}, {0, 3}};
     },
     "general",
     0.0f,
     {1, 2, 3, 5, 8, 13},
     true},
    {"duplicated_point_space",
     [] {
         return PointList{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 2}, {1, 1, 1}};
     },
     "zonoid",
     0.4f,
     {},
     true},
    {"coplanar31_apex", CoplanarUnderApex, "zonoid", 0.3f, {}},
    {"lattice3x3x3_zonoid", [] { return Lattice(3, 3); }, "zonoid", 0.3f, {}},
    {"lattice3x3x3_ECH", [] { return Lattice(3, 3); }, "ECH", 0.3f, {}},
    {"lattice3x3x3_geometrical", [] { return Lattice(3, 3); }, "geometrical", 0.9f, {}},
    {"cube_general", [] { return Lattice(2, 3); }, "general", 0.0f, {1, 2, 3, 4, 5, 6, 7, 8}, true},
    {"hypercube_zonoid", [] { return Lattice(2, 4); }, "zonoid", 0.3f, {}},
    {"resample_plane_zonoid", [] { return Resample(41u, 200, 2); }, "zonoid", 0.1f, {}},
    {"resample_space_zonoid", [] { return Resample(42u, 100, 3); }, "zonoid", 0.1f, {}},
    {"resample_space_geometrical", [] { return Resample(43u, 15, 3); }, "geometrical", 0.9f, {}},
    {"resample_d4_zonoid", [] { return Resample(44u, 40, 4); }, "zonoid", 0.2f, {}},
    {"doubled_plane_ECH", [] { return DoubledCloud(45u, 12, 2); }, "ECH", 0.2f, {}},
    // Two neighbouring edges shorter than 1e-4 of the scale, whose normals
    // differ by less than that.
    {"doubled60_plane_ECH", [] { return DoubledCloud(48u, 60, 2); }, "ECH", 0.2f, {}, false, true, 1e-6},
    {"doubled_space_ECH", [] { return DoubledCloud(46u, 10, 3); }, "ECH", 0.2f, {}},
    {"doubled_d4_zonoid", [] { return DoubledCloud(47u, 12, 4); }, "zonoid", 0.3f, {}},
    {"lattice3_d4_zonoid", [] { return Lattice(3, 4); }, "zonoid", 0.3f, {}},
    // Many nearly parallel differences once perturbed: the walk of the
    // perturbed points breaks down at the smaller offset and goes through
    // at the larger.
    {"hypercube_ECHstar", [] { return Lattice(2, 4); }, "ECH*", 0.4f, {}},
};

std::string TiedCaseName(const ::testing::TestParamInfo<TiedCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Ties, TiedRegionTest, ::testing::ValuesIn(kTiedCases), TiedCaseName);

// The real tables, as recorded: rounded values, repeated values and rows.
struct RealCase {
    const char* file;
    std::vector<int> columns;
    const char* notion;
    float alpha;
    double relative = 1e-4;  // the checks' tolerance in units of the data's scale
    // The number of edges of the region of the table's decimals, counted in
    // rational arithmetic (the hull of the support points at a direction
    // inside every arc between the directions at which two points tie);
    // given where single-precision rounding breaks the decimals' ties, so
    // that the polygon oracle on the rounded points finds more edges.
    std::size_t exactEdges = 0;
};

class RealTableTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealTableTest, IsTheExactRegion) {
    const RealCase& c = GetParam();
    DataSet data;
    ASSERT_TRUE(
        ReadCsvColumns(std::string(QUORVEL_SOURCE_DIR) + "/tests/data/real/" + c.file, c.columns, &data.points));
    data.notion = c.notion;
    data.alpha = c.alpha;
    data.dimension = static_cast<int>(c.columns.size());
    ExpectExactRegion(data, ComputeTiedRegionInMemory(data).region, false, true, c.relative, c.exactEdges);
}

const RealCase kRealCases[] = {
    {"women.csv", {0, 1}, "zonoid", 0.1f},
    {"women.csv", {0, 1}, "ECH", 0.2f},
    {"trees.csv", {0, 1}, "zonoid", 0.3f},
    {"trees.csv", {0, 1, 2}, "zonoid", 0.1f},
    {"stackloss.csv", {0, 1}, "zonoid", 0.1f},
    {"stackloss.csv", {0, 1, 2}, "ECH", 0.2f},
    {"stackloss.csv", {0, 1, 2, 3}, "zonoid", 0.3f},
    {"airquality.csv", {0, 1}, "zonoid", 0.1f},
    // Mostly distinct weights on rounded data: thousands of edges, the
    // shortest about 2e-4 long (7 units in the last place of the largest
    // coordinate, 334), checked to 4e-7 of the scale.
    {"airquality.csv", {0, 1}, "geometrical", 0.9f, 4e-7},
    {"airquality.csv", {0, 2}, "ECH", 0.2f, 4e-7, 4439},
    {"airquality.csv", {1, 2}, "ECH*", 0.5f, 4e-7, 7750},
    {"airquality.csv", {2, 3}, "ECH", 0.2f, 4e-7, 2412},
    {"rock.csv", {0, 1}, "geometrical", 0.9f, 4e-7, 2162},
    {"rock.csv", {1, 2, 3}, "zonoid", 0.3f},
    // Shape (0.09 to 0.46) against permeability (6.3 to 1,300, twelve
    // values): edges far shorter than two units in the last place of the
    // larger coordinate.
    // Area and perimeter (to 12,212) against shape (0.09 to 0.46): a region
    // thin in one coordinate.
    {"rock.csv", {0, 1, 2}, "zonoid", 0.3f},
    {"rock.csv", {2, 3}, "ECH", 0.2f, 4e-7},
    {"rock.csv", {2, 3}, "ECH*", 0.5f, 4e-7},
    {"airquality.csv", {0, 2, 3}, "zonoid", 0.3f},
    // 192,732 facets of 31 points (the bound is 215,280), the smallest
    // about 5e-3 across.
    {"trees.csv", {0, 1, 2}, "geometrical", 0.9f, 4e-7},
    // 843,987 and 1,197,154 facets; the flat facets of the lowest and highest
    // permeability have corners where two facets at an angle of 2e-5 meet
    // them, 3e-6 off the line through their neighbours.
    {"rock.csv", {0, 1, 3}, "ECH", 0.2f, 4e-7},
    {"rock.csv", {0, 1, 3}, "geometrical", 0.9f, 4e-7},
};

std::string RealCaseName(const ::testing::TestParamInfo<RealCase>& info) {
    std::string name = info.param.file;
    name = name.substr(0, name.find('.'));
    for (int c : info.param.columns) name += "_" + std::to_string(c);
    std::string notion = info.param.notion;
    if (notion == "ECH*") notion = "ECHstar";
    return name + "_" + notion + "_" + std::to_string(static_cast<int>(info.param.alpha * 100 + 0.5f));
}

// The whole computation of the library's entry points on `points`, run by
// the engine they build (no process-wide state), and its region; the
// engine's certificate failure says why a region was refused.
struct WholeRun {
    std::unique_ptr<ProcessAg> engine;
    quorvel::Region region;
};

WholeRun RunWhole(const std::string& notion, float alpha, int d, const PointList& points) {
    WholeRun run;
    run.engine = quorvel::detail::BuildEngine(
        {notion, alpha, d, static_cast<int>(points.size()), ToLibraryPoints(points), {}}, /*useGlobals=*/false);
    quorvel::detail::RunEngine(*run.engine);
    quorvel::detail::TakeResults(*run.engine, run.region);
    return run;
}

// The whole computation of each case, which must hand its region out as a
// success: the walks before the tied method fail on them, and its region
// passes the certificate (facets, the exact check, vertices and their
// closure). Edge counts as in kRealCases; the region in space is checked
// there.
void ExpectCertifiedRegions(const std::vector<RealCase>& cases) {
    for (const RealCase& c : cases) {
        PointList points;
        ASSERT_TRUE(ReadCsvColumns(std::string(QUORVEL_SOURCE_DIR) + "/tests/data/real/" + c.file, c.columns, &points));
        const WholeRun run = RunWhole(c.notion, c.alpha, static_cast<int>(c.columns.size()), points);
        const quorvel::Region& region = run.region;
        EXPECT_EQ(region.outcome, QUORVEL_OK_ROBUST) << c.notion << ": " << run.engine->certificateFailure;
        if (c.exactEdges != 0) {
            EXPECT_EQ(region.FacetCount(), c.exactEdges) << c.notion;
        }
    }
}

TEST(TiedTables, TheWholeComputationCertifiesTheRegion) {
    ExpectCertifiedRegions({
        {"airquality.csv", {0, 1}, "geometrical", 0.9f, 0, 5971},
        {"airquality.csv", {0, 2}, "ECH", 0.2f, 0, 4439},
        {"airquality.csv", {1, 2}, "ECH*", 0.5f, 0, 7750},
        {"rock.csv", {0, 1}, "geometrical", 0.9f, 0, 2162},
        {"rock.csv", {1, 2, 3}, "zonoid", 0.3f},
        // Coordinates of very different scales (area to 12,212, shape 0.09
        // to 0.46; Solar.R to 334, Wind to 20.7): corners distinct in the
        // smaller coordinate only.
        {"rock.csv", {0, 2}, "geometrical", 0.9f, 0, 2162},
        {"airquality.csv", {1, 2}, "geometrical", 0.9f, 0, 5615},
        // Edges shorter than the corners' float spacing: the corners come
        // from the exact order at each end, and edges that follow each
        // other by angle must meet.
        {"rock.csv", {2, 3}, "ECH", 0.2f},
        {"rock.csv", {2, 3}, "ECH*", 0.5f},
        {"rock.csv", {0, 1, 2}, "zonoid", 0.3f},
        {"rock.csv", {0, 1, 2, 3}, "zonoid", 0.3f},
    });
}

// Corners of large flat facets that a tolerance would take for points on an
// edge (843,987 and 1,197,154 facets).
TEST(TiedTables, TheLargestRegionsCertify) {
    ExpectCertifiedRegions({
        {"rock.csv", {0, 1, 3}, "ECH", 0.2f},
        {"rock.csv", {0, 1, 3}, "geometrical", 0.9f},
    });
}

// A zonoid region depends on the data's distribution only, so a cloud with
// every point listed twice has the region of the cloud listed once: the
// same number of facets, each supporting the once-listed cloud's region.
// Every pair of copies ties in every direction, which takes the whole
// computation to the tied method.
TEST(TiedClouds, EveryPointListedTwiceKeepsTheZonoidRegion) {
    struct Cloud {
        int n;
        int d;
    };
    for (const Cloud& c : {Cloud{1000, 2}, Cloud{100, 3}}) {
        const PointList once = RandomCloud(31u, c.n, c.d);
        PointList twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        const quorvel::Region single = RunWhole("zonoid", 0.3f, c.d, once).region;
        const quorvel::Region doubled = RunWhole("zonoid", 0.3f, c.d, twice).region;
        ASSERT_TRUE(single.Computed());
        ASSERT_EQ(doubled.outcome, QUORVEL_OK_ROBUST) << c.d;
        EXPECT_EQ(doubled.FacetCount(), single.FacetCount()) << c.d;
        const std::vector<double> weights = OracleWeights("zonoid", 0.3f, c.n, {});
        const double tolerance = 1e-5 * std::max(1.0, MaxAbsCoordinate(once));
        int unsupported = 0;
        for (std::size_t i = 0; i < doubled.FacetCount(); ++i) {
            const quorvel::FacetView f = doubled.FacetAt(i);
            const Coordinates u(f.normal, f.normal + c.d);
            if (!(std::fabs(SupportValue(once, weights, u) + f.constant) <= tolerance)) ++unsupported;
        }
        EXPECT_EQ(unsupported, 0) << c.d;
    }
}

// With every point listed twice, each copy ties with its point along every
// normal: the facets keep the tie groups that rearrange distinct points (a
// facet's own ties among them), not one group per pair of copies.
TEST(TiedClouds, FacetsOfACloudListedTwiceKeepNoGroupOfCopiesOnly) {
    struct Cloud {
        int n;
        int d;
    };
    for (const Cloud& c : {Cloud{40, 2}, Cloud{10, 3}}) {
        const PointList points = DoubledCloud(61u, c.n, c.d);
        ProcessAg engine("ECH", 0.2f, c.d, static_cast<int>(points.size()), ToLibraryPoints(points), {}, false);
        engine.compactFacets = true;
        quorvel::detail::RunEngine(engine);
        ASSERT_EQ(engine.outcome, QUORVEL_OK_ROBUST) << engine.certificateFailure;
        ASSERT_EQ(engine.method, ProcessAg::WalkMethod::Tied);
        std::size_t copiesOnly = 0;
        std::size_t withoutTies = 0;
        engine.ForEachFacetWithOrder([&](std::size_t, Facet& f) {
            std::size_t distinctGroups = 0;
            for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
                bool copies = true;
                for (int q = 1; q < f.groupSizes[g]; ++q)
                    copies =
                        copies && engine.points[static_cast<std::size_t>(f.order[f.groupStarts[g] + q])].coordinates ==
                                      engine.points[static_cast<std::size_t>(f.order[f.groupStarts[g]])].coordinates;
                if (copies)
                    ++copiesOnly;
                else
                    ++distinctGroups;
            }
            if (distinctGroups == 0) ++withoutTies;
            return true;
        });
        EXPECT_EQ(copiesOnly, 0u) << c.d;
        EXPECT_EQ(withoutTies, 0u) << c.d;
    }
}

// Thousands of points rounded to two decimals: many repeated points and
// long collinear runs. The single-precision weights of this many points
// miss a sum of 1 by some 1e-5, so the region's points are the weighted
// sums divided by the weights' sum; its facets must support the region of
// the weights as they are meant, and its vertices reach it in every
// direction.
TEST(TiedClouds, ACloudOfThousandsOfPointsRoundedToTwoDecimals) {
    PointList points = RandomCloud(53u, 3000, 2);
    for (auto& p : points)
        for (float& x : p) x = std::round(x * 100.0f) / 100.0f;
    const WholeRun run = RunWhole("zonoid", 0.3f, 2, points);
    const quorvel::Region& region = run.region;
    ASSERT_EQ(region.outcome, QUORVEL_OK_ROBUST) << run.engine->certificateFailure;
    const std::vector<double> weights = OracleWeights("zonoid", 0.3f, static_cast<int>(points.size()), {});
    const double tolerance = 1e-6 * std::max(1.0, MaxAbsCoordinate(points));
    int unsupported = 0;
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        const quorvel::FacetView f = region.FacetAt(i);
        if (!(std::fabs(SupportValue(points, weights, {f.normal[0], f.normal[1]}) + f.constant) <= tolerance))
            ++unsupported;
    }
    EXPECT_EQ(unsupported, 0);
    int unreached = 0;
    for (const Coordinates& u : RandomUnitDirections(54u, 64, 2)) {
        double reached = -INFINITY;
        for (std::size_t v = 0; v < region.VertexCount(); ++v)
            reached = std::max(reached, u[0] * region.vertices[2 * v] + u[1] * region.vertices[2 * v + 1]);
        if (!(std::fabs(reached - SupportValue(points, weights, u)) <= tolerance)) ++unreached;
    }
    EXPECT_EQ(unreached, 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, RealTableTest, ::testing::ValuesIn(kRealCases), RealCaseName);

}  // namespace
}  // namespace qtest
