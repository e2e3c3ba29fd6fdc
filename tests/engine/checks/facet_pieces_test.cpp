// Pieces of one facet are one facet. Where differences of the points are
// exactly parallel, a facet has tie groups at different levels, and a walk
// lists it as pieces, one per group, meeting at joints. A success lists each
// facet once, with its corners as vertices: in the plane the edges are those
// of the exact polygon (rational arithmetic), in space the facets are those of
// the hull of all ordering points and each facet's vertices are the corners of
// the ordering points on its plane. Facets that only look alike in single
// precision (at an angle below it, beside a far point) are distinct facets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>
#include <boost/multiprecision/cpp_int.hpp>

#include "support/api_region_fixture.h"
#include "driver/region_engine.h"
#include "quorvel/quorvel.h"
#include "quorvel/region.h"
#include "support/check_suite.h"
#include "support/convex_hull.h"
#include "support/data_file.h"
#include "support/engine_region.h"
#include "support/exact_plane_corners.h"
#include "support/oracle_weights.h"
#include "support/region_checks.h"
#include "support/temp_dir.h"

namespace qtest {
namespace {

using api_test::Compute;
using api_test::ToOracleRegion;

DataSet MakeData(const PointList& points, const std::string& notion, float alpha,
                 const std::vector<float>& weights = {}) {
    DataSet data;
    data.notion = notion;
    data.alpha = alpha;
    data.dimension = static_cast<int>(points.front().size());
    data.points = points;
    data.weights = weights;
    return data;
}

std::vector<double> WeightsOf(const DataSet& data) {
    return OracleWeights(data.notion, data.alpha, static_cast<int>(data.points.size()), data.weights);
}

// In the plane: one edge per side of the exact polygon, with two vertices at
// consecutive corners.
void ExpectExactPolygon(const quorvel::Region& region, const DataSet& data) {
    const std::vector<Coordinates> corners = ExactPlaneCorners(data.points, WeightsOf(data));
    ASSERT_EQ(region.FacetCount(), corners.size());
    const double tolerance = 1e-5 * std::max(1.0, MaxAbsCoordinate(data.points));
    const auto cornerAt = [&](const float* v) {
        for (std::size_t c = 0; c < corners.size(); ++c)
            if (std::fabs(corners[c][0] - v[0]) <= tolerance && std::fabs(corners[c][1] - v[1]) <= tolerance)
                return static_cast<int>(c);
        return -1;
    };
    const int m = static_cast<int>(corners.size());
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        const quorvel::FacetView f = region.FacetAt(i);
        ASSERT_EQ(f.vertexCount, 2u) << "facet " << i;
        const int a = cornerAt(f.vertices);
        const int b = cornerAt(f.vertices + 2);
        ASSERT_GE(a, 0) << "facet " << i;
        ASSERT_GE(b, 0) << "facet " << i;
        EXPECT_TRUE((a + 1) % m == b || (b + 1) % m == a) << "facet " << i << ": corners " << a << ", " << b;
    }
}

// The corners of the points of `plane` (in the plane's own coordinates), by
// a hull that drops points on its edges.
std::size_t CornerCount(std::vector<std::pair<double, double>> plane, double scale) {
    std::sort(plane.begin(), plane.end());
    plane.erase(std::unique(plane.begin(), plane.end(),
                            [&](const auto& a, const auto& b) {
                                return std::fabs(a.first - b.first) <= 1e-9 * scale &&
                                       std::fabs(a.second - b.second) <= 1e-9 * scale;
                            }),
                plane.end());
    if (plane.size() < 3) return plane.size();
    const auto turn = [](const auto& o, const auto& a, const auto& b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> hull(2 * plane.size());
    std::size_t k = 0;
    const double flat = 1e-9 * scale * scale;
    for (std::size_t i = 0; i < plane.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], plane[i]) <= flat) --k;
        hull[k++] = plane[i];
    }
    for (std::size_t i = plane.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], plane[i]) <= flat) --k;
        hull[k++] = plane[i];
    }
    hull.resize(k - 1);
    // The chain starts at the least point by coordinates, which may lie
    // within an edge across the first axis: points on edges go here too.
    for (bool removed = true; removed && hull.size() > 3;) {
        removed = false;
        for (std::size_t i = 0; i < hull.size() && hull.size() > 3; ++i) {
            const auto& before = hull[(i + hull.size() - 1) % hull.size()];
            const auto& after = hull[(i + 1) % hull.size()];
            if (turn(before, hull[i], after) <= flat) {
                hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
        }
    }
    return hull.size();
}

// In space: the facets are those of the hull of all ordering points, and
// each facet's vertices are as many as the corners of the ordering points on
// its plane.
void ExpectHullFacetsWithCorners(const quorvel::Region& region, const DataSet& data) {
    CheckSelection selection;
    selection.hull = true;
    EXPECT_EQ(FailedChecks(RunRegionChecks(ToOracleRegion(region), data, selection)), "");
    const std::vector<Coordinates> all = AllOrderingPoints(data.points, WeightsOf(data));
    const double scale = std::max(1.0, MaxAbsCoordinate(data.points));
    for (std::size_t i = 0; i < region.FacetCount(); ++i) {
        const quorvel::FacetView f = region.FacetAt(i);
        const Coordinates u(f.normal, f.normal + 3);
        // The ordering points on its plane: the normal's rounding puts them
        // within 2e-7 of the scale; points at levels just below lie farther.
        // Two directions across the normal.
        Coordinates a = std::fabs(u[0]) < 0.6 ? Coordinates{1, 0, 0} : Coordinates{0, 1, 0};
        const double along = Dot(a, u);
        for (int k = 0; k < 3; ++k) a[k] -= along * u[k];
        const double length = std::sqrt(Dot(a, a));
        for (double& x : a) x /= length;
        const Coordinates b{u[1] * a[2] - u[2] * a[1], u[2] * a[0] - u[0] * a[2], u[0] * a[1] - u[1] * a[0]};
        std::vector<std::pair<double, double>> plane;
        for (const Coordinates& p : all)
            if (std::fabs(Dot(u, p) + f.constant) <= 2e-7 * scale) plane.emplace_back(Dot(a, p), Dot(b, p));
        EXPECT_EQ(f.vertexCount, CornerCount(plane, scale))
            << "facet " << i << " of " << region.FacetCount() << ", outcome " << region.outcome;
    }
}

// The rows and their right answers: 24 and 18 edges (rational arithmetic).
const PointList kSixPoints = {{0, 0}, {7, 3}, {2, 9}, {1, 2}, {9, 7}, {4, 13}};
const PointList kFivePoints = {{2, 0.25f}, {-0.625f, -0.125f}, {-0.125f, 0.125f}, {2.125f, 0.5f}, {-0.375f, 0.375f}};

TEST(FacetPieces, ParallelDifferencesInThePlaneGiveEachEdgeOnce) {
    for (const char* notion : {"ECH", "ECH*", "geometrical"}) {
        const DataSet six = MakeData(kSixPoints, notion, 0.5f);
        const quorvel::Region region = Compute(six);
        ASSERT_TRUE(region.outcome == QUORVEL_OK || region.outcome == QUORVEL_OK_ROBUST) << notion;
        EXPECT_EQ(region.FacetCount(), 24u) << notion;
        ExpectExactPolygon(region, six);
    }
    const DataSet five = MakeData(kFivePoints, "ECH*", 0.5f);
    const quorvel::Region region = Compute(five);
    ASSERT_EQ(region.outcome, QUORVEL_OK_ROBUST);
    EXPECT_EQ(region.FacetCount(), 18u);
    ExpectExactPolygon(region, five);
}

// The data-file entry point writes the same edges, each once.
TEST(FacetPieces, TheDataFileEntryPointWritesEachEdgeOnce) {
    const TempDir dir;
    ASSERT_TRUE(WriteDataFile(dir.Prefix() + "six.dat", MakeData(kSixPoints, "ECH*", 0.5f)));
    char name[] = "six.dat";
    std::string prefix = dir.Prefix();
    char* nameArg = name;
    char* dirArg = prefix.data();
    int flag = 1;
    ASSERT_EQ(ComputeQuorvel(&nameArg, &dirArg, &flag), QUORVEL_OK_ROBUST);
    std::ifstream hyperplanes(dir.Prefix() + "TRegion.dat");
    std::size_t lines = 0;
    for (std::string line; std::getline(hyperplanes, line);) ++lines;
    EXPECT_EQ(lines, 24u);
}

// Points on a grid of eighths with `pairs` planted differences parallel to
// one direction (multiples 1, 2 and -1 of it in turn), the rest at random.
PointList Planted(std::uint32_t seed, int n, int d, int pairs) {
    std::mt19937 draw(seed);
    std::uniform_int_distribution<int> coordinate(-100, 100);
    std::uniform_int_distribution<int> step(-12, 12);
    const auto random = [&] {
        std::vector<float> p;
        for (int k = 0; k < d; ++k) p.push_back(static_cast<float>(coordinate(draw)) / 8.0f);
        return p;
    };
    std::vector<float> direction;
    for (int k = 0; k < d; ++k) direction.push_back(static_cast<float>(step(draw)) / 8.0f);
    PointList points;
    const float multiples[] = {1.0f, 2.0f, -1.0f};
    for (int i = 0; i < pairs; ++i) {
        points.push_back(random());
        std::vector<float> q = points.back();
        for (int k = 0; k < d; ++k) q[k] += multiples[i % 3] * direction[k];
        points.push_back(q);
    }
    while (static_cast<int>(points.size()) < n) points.push_back(random());
    return points;
}

struct Notion {
    const char* name;
    float alpha;
};
const Notion kNotions[] = {{"zonoid", 0.4f}, {"ECH", 0.3f}, {"ECH*", 0.5f}, {"geometrical", 0.5f}, {"general", 0.0f}};

// Every notion on planted sets of `dimension` coordinates, seeds 1 to
// `seeds`; each region must compute and pass `expect`.
template <typename Expect>
void ForPlantedSets(std::uint32_t seeds, int dimension, std::uint32_t baseSize, std::uint32_t sizeCycle,
                    Expect expect) {
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        const PointList points = Planted(seed, baseSize + seed % sizeCycle, dimension, 2 + seed % 2);
        for (const Notion& notion : kNotions) {
            const DataSet data = MakeData(points, notion.name, notion.alpha,
                                          std::string(notion.name) == "general"
                                              ? RandomIncreasingWeights(seed, static_cast<int>(points.size()))
                                              : std::vector<float>{});
            SCOPED_TRACE(std::string(notion.name) + " seed " + std::to_string(seed));
            const quorvel::Region region = Compute(data);
            ASSERT_TRUE(region.outcome == QUORVEL_OK || region.outcome == QUORVEL_OK_ROBUST) << region.outcome;
            expect(region, data);
        }
    }
}

TEST(FacetPieces, PlantedParallelDifferencesInThePlane) {
    ForPlantedSets(40, 2, 6, 3, [](const quorvel::Region& region, const DataSet& data) { ExpectExactPolygon(region, data); });
}

TEST(FacetPieces, PlantedParallelDifferencesInSpace) {
    ForPlantedSets(16, 3, 6, 2,
                   [](const quorvel::Region& region, const DataSet& data) { ExpectHullFacetsWithCorners(region, data); });
}

// Points of two decimals with differences parallel in their decimals (the
// data as recorded) but not as floats: the walk's facets at such normals look
// distinct in floats, and are pieces of one facet in the decimals. The
// region is that of the decimals: the hull of the ordering points summed in
// double from the decimals (qhull), 383 facets, where the walk listed 430.
TEST(FacetPieces, DifferencesParallelInTheDecimalsMakeOneFacet) {
    const std::vector<std::vector<double>> decimals = {{-2.6, 4.43, 5.54},   {1.35, -8.3, -8.95}, {-6.85, 2.36, 3.48},
                                                       {-4.56, 3.24, -0.29}, {-1.16, -4.54, 5.1}, {3.57, -0.27, 3.34},
                                                       {1.25, -0.69, 2.04},  {-7.24, 3.59, 2.94}};
    PointList points;
    for (const auto& p : decimals)
        points.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    const std::vector<double> w = OracleWeights("ECH", 0.3f, 8);
    std::vector<std::size_t> order(8);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<Coordinates> all;
    do {
        Coordinates x(3, 0.0);
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t k = 0; k < 3; ++k) x[k] += w[i] * decimals[order[i]][k];
        all.push_back(x);
    } while (std::next_permutation(order.begin(), order.end()));
    const HullResult hull = ConvexHull(all, 3, 1e-9);
    ASSERT_TRUE(hull.ok) << hull.error;
    EXPECT_EQ(hull.facets.size(), 383u);
    const quorvel::Region region = Compute(MakeData(points, "ECH", 0.3f));
    ASSERT_EQ(region.outcome, QUORVEL_OK_ROBUST);
    EXPECT_EQ(region.FacetCount(), hull.facets.size());
}

// 40 points of spread 1e-3 and one 1e4 away: facets beside the far point
// that meet at angles below single precision are listed with the same
// single-precision normal and constant. Each is a facet of its own: the
// exact normals of their tie groups differ.
using Rational = boost::multiprecision::cpp_rational;
using ExactNormal = std::vector<Rational>;

// The exact normal of a facet's tie groups (the cross product of two
// independent differences within them), scaled to a first non-zero
// component of magnitude 1; empty when they do not span a plane.
ExactNormal ExactNormalOf(const ProcessAg& engine, const Facet& f) {
    std::vector<ExactNormal> differences;
    for (std::size_t g = 0; g < f.groupStarts.size(); ++g) {
        const std::vector<float>& origin =
            engine.points[static_cast<std::size_t>(f.order[f.groupStarts[g]])].coordinates;
        for (int q = 1; q < f.groupSizes[g]; ++q) {
            const std::vector<float>& x =
                engine.points[static_cast<std::size_t>(f.order[f.groupStarts[g] + q])].coordinates;
            differences.push_back({Rational(static_cast<double>(x[0])) - Rational(static_cast<double>(origin[0])),
                                   Rational(static_cast<double>(x[1])) - Rational(static_cast<double>(origin[1])),
                                   Rational(static_cast<double>(x[2])) - Rational(static_cast<double>(origin[2]))});
        }
    }
    for (std::size_t i = 0; i < differences.size(); ++i) {
        for (std::size_t j = i + 1; j < differences.size(); ++j) {
            const ExactNormal& a = differences[i];
            const ExactNormal& b = differences[j];
            ExactNormal c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            for (const Rational& x : c) {
                if (x == 0) continue;
                const Rational scale = x < 0 ? Rational(-x) : x;
                for (Rational& y : c) y /= scale;
                return c;
            }
        }
    }
    return {};
}

TEST(FacetPieces, FacetsAlikeInSinglePrecisionBesideAFarPointAreDistinct) {
    PointList points = RandomCloud(7u, 40, 3);
    for (auto& p : points)
        for (float& x : p) x *= 1e-4f;
    points.push_back({-1e4f, -1e4f, -1e4f});
    std::size_t alike = 0;
    for (float alpha : {0.1f, 0.3f}) {
        const std::unique_ptr<ProcessAg> engine = quorvel::detail::BuildEngine(
            {"geometrical", alpha, 3, 41, ToLibraryPoints(points), {}}, /*useGlobals=*/false);
        engine->keepOrders = true;
        quorvel::detail::RunEngine(*engine);
        ASSERT_TRUE(engine->outcome == QUORVEL_OK || engine->outcome == QUORVEL_OK_ROBUST) << alpha;
        // The facets by their single-precision hyperplane.
        std::map<std::vector<float>, std::vector<ExactNormal>> byHyperplane;
        engine->ForEachFacetWithOrder([&](std::size_t, Facet& f) {
            std::vector<float> key = f.normal.coordinates;
            key.push_back(f.absoluteMember);
            byHyperplane[key].push_back(ExactNormalOf(*engine, f));
            return true;
        });
        for (const auto& [key, normals] : byHyperplane) {
            if (normals.size() < 2) continue;
            ++alike;
            for (std::size_t i = 0; i < normals.size(); ++i) {
                ASSERT_FALSE(normals[i].empty());
                for (std::size_t j = i + 1; j < normals.size(); ++j) EXPECT_NE(normals[i], normals[j]) << alpha;
            }
        }
        quorvel::Region region;
        quorvel::detail::TakeResults(*engine, region);
        // Each supports the region (to the rounding of constants near 1e4).
        Tolerance tolerance;
        tolerance.value = 1e-2;
        const CheckResult support =
            CheckFacetsSupport(ToOracleRegion(region), points, OracleWeights("geometrical", alpha, 41), tolerance);
        EXPECT_TRUE(support.ok()) << support.Describe();
    }
    // The data show what they are for.
    EXPECT_GT(alike, 0u);
}

}  // namespace
}  // namespace qtest
