// The corners of the tied method in space are exact: the polygon of a
// facet's candidates by exact turns (a corner one part in 10^9 off the line
// through its neighbours stays one), each corner rounded once to single
// precision, so that edges shorter than the float spacing keep both their
// corners and every copy of a corner is the same float point; and the check
// that the facets close up at their corners holds for such edges, while a
// facet dropped or a corner moved by one unit in the last place is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "driver/region_engine.h"
#include "engine/checks/certificate.h"
#include "engine/tied/space_corners.h"
#include "engine/setup/process_ag.h"
#include "quorvel/region.h"
#include "support/check_suite.h"
#include "support/engine_region.h"

namespace qtest {
namespace {

using exact::Integer;
using exact::Row;

// Whether f is x / y rounded to nearest (ties to even), decided exactly:
// f = m 2^e with a whole m, and |x - f y| compared with half a unit in the
// last place of f times y.
bool NearestFloat(const Integer& x, const Integer& y, float f) {
    if (x == 0) return f == 0.0f;
    if (!(std::isfinite(f)) || f == 0.0f || (f < 0) != (x < 0)) return false;
    int e = 0;
    const float fraction = std::frexp(std::fabs(f), &e);
    const Integer m = static_cast<long long>(std::ldexp(fraction, 24));
    e -= 24;  // |f| = m 2^e; half a unit in its last place is 2^(e - 1)
    // Scaled by 2^(1 - e) (or the other side by 2^(e - 1)) to whole numbers.
    Integer ax = abs(x);
    Integer fy = m * y;
    Integer half = y;
    if (e >= 1) {
        fy <<= static_cast<unsigned>(e + 1);
        half <<= static_cast<unsigned>(e);
        ax <<= 1;
    } else {
        ax <<= static_cast<unsigned>(1 - e);
        fy <<= 1;
    }
    const Integer error = abs(Integer(ax - fy));
    if (error < half) return true;
    return error == half && (m % 2) == 0;  // a tie goes to the even neighbour
}

TEST(RoundedQuotient, IsTheNearestFloatOnBothPaths) {
    struct Case {
        long long x;
        long long y;
        float expected;
    };
    const Case ties[] = {
        {(1LL << 24) + 1, 1LL << 24, 1.0f},                          // halfway above 1: to 1
        {(1LL << 24) + 3, 1LL << 24, 1.0f + std::ldexp(1.0f, -22)},  // halfway, to the even side up
        {-((1LL << 24) + 1), 1LL << 24, -1.0f},
        {1, 3, 1.0f / 3.0f},
        {2, 3, 2.0f / 3.0f},
        {-7, 10, -0.7f},
        {0, 5, 0.0f},
    };
    for (const Case& c : ties) {
        EXPECT_EQ(exact::RoundedQuotient(static_cast<__int128>(c.x), static_cast<__int128>(c.y)), c.expected)
            << c.x << "/" << c.y;
        EXPECT_EQ(exact::RoundedQuotient(Integer(c.x), Integer(c.y)), c.expected) << c.x << "/" << c.y;
    }
    std::mt19937_64 draw(5);
    for (int i = 0; i < 20000; ++i) {
        const int xBits = 1 + static_cast<int>(draw() % 100);
        const int yBits = 1 + static_cast<int>(draw() % 61);
        const __int128 x = (static_cast<__int128>(draw()) << 64 | draw()) >> (128 - xBits);
        const __int128 y = std::max<__int128>(1, static_cast<__int128>(draw() >> (64 - yBits)));
        const __int128 signedX = (draw() & 1) ? -x : x;
        const Integer bigX = Integer(static_cast<long long>(signedX >> 64)) * (Integer(1) << 64) +
                             Integer(static_cast<unsigned long long>(signedX));
        const float narrow = exact::RoundedQuotient(signedX, y);
        const float wide = exact::RoundedQuotient(bigX, Integer(static_cast<long long>(y)));
        ASSERT_EQ(narrow, wide);
        ASSERT_TRUE(NearestFloat(bigX, Integer(static_cast<long long>(y)), narrow));
    }
}

// Candidates that are single points: the weight 1 sits on the last
// position, and each candidate puts another point there.
struct SinglePoints {
    std::vector<Row> points;
    std::vector<float> weights;
    std::vector<int> weighted;
};

SinglePoints PointsOn(const std::vector<std::vector<long long>>& rows, const Integer& scale = 1) {
    SinglePoints s;
    for (const auto& r : rows) s.points.push_back(Row{r[0] * scale, r[1] * scale, r[2] * scale});
    s.weights.assign(rows.size(), 0.0f);
    s.weights.back() = 1.0f;
    s.weighted = {static_cast<int>(rows.size()) - 1};
    return s;
}

// The corners, as the points' indices (the least of equal points), of the
// polygon of all the points, merged in two halves.
using Width = exact::SpaceCorners::Width;
constexpr Width kWidths[] = {Width::k64, Width::k128, Width::kArbitrary};

std::vector<int> PolygonOf(const SinglePoints& s, const Row& normal, Width narrowest, Width expected) {
    const int n = static_cast<int>(s.points.size());
    exact::SpaceCorners corners(s.points, 0, s.weights, s.weighted, narrowest);
    EXPECT_EQ(corners.SumWidth(), expected);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[i] = i;
    for (int half = 0; half < 2; ++half) {
        corners.Start(order);
        for (int j = half * n / 2; j < (half + 1) * n / 2; ++j) {
            std::vector<int> arranged = order;
            std::swap(arranged[static_cast<std::size_t>(j)], arranged.back());
            corners.Add(order, arranged, {0}, {n});
        }
        EXPECT_TRUE(corners.Merge(3, normal));
    }
    std::vector<std::size_t> polygon;
    bool offPlane = false;
    if (!corners.Polygon(3, normal, order, polygon, offPlane)) return {};
    EXPECT_FALSE(offPlane);
    std::vector<int> out;
    for (std::size_t c : polygon) {
        double x[3];
        corners.InDouble(3, c, x);
        int point = -1;
        for (int i = n - 1; i >= 0; --i)
            if (Row{Integer(x[0]), Integer(x[1]), Integer(x[2])} == s.points[static_cast<std::size_t>(i)]) point = i;
        out.push_back(point);
    }
    return out;
}

// Rotated so that the least index comes first.
std::vector<int> FromLeast(std::vector<int> cycle) {
    if (!cycle.empty()) std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
    return cycle;
}

TEST(SpaceCorners, ThePolygonIsExactAndCounterClockwiseFromOutside) {
    const long long s = 1000000000;
    // A square of side 10^9 on the plane z = 7, with points on its edges, a
    // repeated corner, its centre, and one point 1 below the middle of its
    // lower edge: a corner, one part in 10^9 off the line of its neighbours.
    // The same square 2^40 times larger needs sums of more than 64 bits:
    // 128 bits, or arbitrary precision, give the same corners.
    const std::vector<std::vector<long long>> rows{{0, 0, 7},     {s, 0, 7},         {s, s, 7},      {0, s, 7},
                                                   {s / 2, s, 7}, {s, s / 4, 7},     {s, s, 7},      {s / 2, s / 2, 7},
                                                   {s / 2, -1, 7}, {s / 4, 0, 7}};
    const SinglePoints square = PointsOn(rows);
    const SinglePoints large = PointsOn(rows, Integer(1) << 40);
    for (Width width : kWidths) {
        const auto w = static_cast<int>(width);
        EXPECT_EQ(FromLeast(PolygonOf(square, Row{0, 0, 1}, width, width)), (std::vector<int>{0, 8, 1, 2, 3})) << w;
        // Seen from below, the other way round.
        EXPECT_EQ(FromLeast(PolygonOf(square, Row{0, 0, -1}, width, width)), (std::vector<int>{0, 3, 2, 1, 8})) << w;
        const Width needed = width == Width::kArbitrary ? Width::kArbitrary : Width::k128;
        EXPECT_EQ(FromLeast(PolygonOf(large, Row{0, 0, 1}, width, needed)), (std::vector<int>{0, 8, 1, 2, 3})) << w;
        EXPECT_EQ(FromLeast(PolygonOf(large, Row{0, 0, -1}, width, needed)), (std::vector<int>{0, 3, 2, 1, 8})) << w;
    }
    // Beyond 2^120 only arbitrary precision holds the sums.
    const SinglePoints huge = PointsOn(rows, Integer(1) << 100);
    EXPECT_EQ(FromLeast(PolygonOf(huge, Row{0, 0, 1}, Width::k64, Width::kArbitrary)),
              (std::vector<int>{0, 8, 1, 2, 3}));
    // Points on one line span no polygon.
    const SinglePoints line = PointsOn({{0, 0, 1}, {1, 1, 1}, {3, 3, 1}, {2, 2, 1}});
    EXPECT_TRUE(PolygonOf(line, Row{0, 0, 1}, Width::k64, Width::k64).empty());
    // A candidate off the level of the others is refused as it is merged,
    // whether it comes with them or after them; level candidates off the
    // plane through the support point are refused by the polygon.
    const SinglePoints off = PointsOn({{0, 0, 1}, {5, 0, 1}, {0, 5, 2}, {0, 0, 1}});
    const std::vector<int> order{0, 1, 2, 3};
    auto merged = [&](exact::SpaceCorners& corners, std::vector<int> points) {
        corners.Start(order);
        for (int j : points) {
            std::vector<int> arranged = order;
            std::swap(arranged[static_cast<std::size_t>(j)], arranged.back());
            corners.Add(order, arranged, {0}, {4});
        }
        return corners.Merge(0, Row{0, 0, 1});
    };
    for (Width narrow : kWidths) {
        exact::SpaceCorners together(off.points, 0, off.weights, off.weighted, narrow);
        EXPECT_FALSE(merged(together, {0, 1, 2, 3}));
        exact::SpaceCorners after(off.points, 0, off.weights, off.weighted, narrow);
        EXPECT_TRUE(merged(after, {0, 1}));
        EXPECT_FALSE(merged(after, {2}));
        exact::SpaceCorners above(off.points, 0, off.weights, off.weighted, narrow);
        EXPECT_TRUE(merged(above, {2}));
        std::vector<std::size_t> polygon;
        bool offPlane = false;
        EXPECT_FALSE(above.Polygon(0, Row{0, 0, 1}, order, polygon, offPlane));
        EXPECT_TRUE(offPlane);
    }
}

// A cube of points at 1000 (float spacing 6.1e-5) with weights 1 to 8, the
// fifth 4.00001: the edges the two nearly equal weights make are about 3e-7
// long, so each has its two corners on one float point. Its ties take it to
// the tied method.
ProcessAg TinyEdgeCube() {
    std::vector<Point> points;
    for (int i = 0; i < 8; ++i) {
        Point p(3);
        for (int k = 0; k < 3; ++k) p.coordinates[k] = 1000.0f + static_cast<float>((i >> k) & 1);
        points.push_back(p);
    }
    ProcessAg engine("general", 0.0f, 3, 8, points, {1, 2, 3, 4, 4.00001f, 6, 7, 8}, /*useGlobals=*/false);
    quorvel::detail::RunEngine(engine);
    return engine;
}

std::size_t CollapsedEdges(const ProcessAg& engine) {
    std::size_t count = 0;
    for (const Facet& f : engine.facets)
        for (std::size_t v = 0; v < f.vertices.size(); ++v)
            if (f.vertices[v].coordinates == f.vertices[(v + 1) % f.vertices.size()].coordinates) ++count;
    return count;
}

TEST(TiedSpaceCorners, EdgesShorterThanTheFloatSpacingCloseUp) {
    ProcessAg engine = TinyEdgeCube();
    ASSERT_EQ(engine.outcome, QUORVEL_OK_ROBUST) << engine.certificateFailure;
    EXPECT_EQ(engine.method, ProcessAg::WalkMethod::Tied);
    EXPECT_GT(CollapsedEdges(engine), 0u);
    Region region;
    region.dimension = 3;
    region.outcome = engine.outcome;
    for (const Facet& f : engine.facets) {
        RegionFacet copy;
        copy.normal.assign(f.normal.coordinates.begin(), f.normal.coordinates.end());
        copy.constant = f.absoluteMember;
        for (const ExtremePoint& v : f.vertices) copy.vertices.emplace_back(v.coordinates.begin(), v.coordinates.end());
        region.facets.push_back(std::move(copy));
    }
    DataSet data;
    data.notion = "general";
    data.dimension = 3;
    for (const Point& p : engine.points) data.points.emplace_back(p.coordinates.begin(), p.coordinates.end());
    data.weights = {1, 2, 3, 4, 4.00001f, 6, 7, 8};
    // Judged by the hull of the points of all 8! orderings; the check that
    // ridges are shared is left out: the strips between the short edges are
    // thinner than the float spacing, and a hull of their float corners has
    // no ridges.
    CheckSelection selection;
    selection.hull = true;
    selection.ridgesShared = false;
    EXPECT_EQ(FailedChecks(RunRegionChecks(region, data, selection)), "");
}

TEST(TiedSpaceCorners, AFacetDroppedOrACornerMovedIsRefused) {
    const ProcessAg engine = TinyEdgeCube();
    ASSERT_EQ(engine.outcome, QUORVEL_OK_ROBUST) << engine.certificateFailure;
    std::string why;
    ASSERT_TRUE(CertifyVertices(engine, why)) << why;
    // One copy of the engine (its tables are large), damaged and mended in
    // turn.
    ProcessAg damaged = engine;
    for (std::size_t i = 0; i < engine.facets.size(); ++i) {
        damaged.facets.erase(damaged.facets.begin() + static_cast<std::ptrdiff_t>(i));
        EXPECT_FALSE(CertifyVertices(damaged, why)) << "facet " << i << " dropped";
        damaged.facets = engine.facets;
    }
    // Each corner of each facet moved by one unit in the last place, in each
    // coordinate and either way: still on its facet, but no longer the
    // corner its neighbours list.
    for (std::size_t i = 0; i < engine.facets.size(); ++i) {
        for (std::size_t v = 0; v < engine.facets[i].vertices.size(); ++v) {
            for (std::size_t k = 0; k < 3; ++k) {
                for (float towards : {-INFINITY, INFINITY}) {
                    float& x = damaged.facets[i].vertices[v].coordinates[k];
                    const float was = x;
                    x = std::nextafter(x, towards);
                    EXPECT_FALSE(CertifyVertices(damaged, why))
                        << "facet " << i << ", corner " << v << ", coordinate " << k;
                    x = was;
                }
            }
        }
    }
    EXPECT_TRUE(CertifyVertices(damaged, why)) << why;
}

// 25 points of spread 1 at 1e5 (floats 0.0078 apart), ECH 0.2: the tied
// method's region has slivers narrower than the float spacing, some with two
// corners that are not neighbours on one float point. Their float edges
// cancel each other, so without the corners' exact keys a sliver dropped
// would leave no edge unpaired; with them it does.
TEST(TiedSpaceCorners, ASliverBelowTheFloatSpacingDroppedIsRefused) {
    std::mt19937 random(1);
    std::normal_distribution<double> normal;
    std::vector<Point> points;
    for (int i = 0; i < 25; ++i) {
        Point p(3);
        for (float& x : p.coordinates) x = static_cast<float>(1e5 + normal(random));
        points.push_back(p);
    }
    const ProcessAg engine("ECH", 0.2f, 3, 25, points, {}, /*useGlobals=*/false);
    ProcessAg damaged = engine;
    quorvel::detail::RunEngine(damaged);
    ASSERT_EQ(damaged.outcome, QUORVEL_OK_ROBUST) << damaged.certificateFailure;
    ASSERT_EQ(damaged.method, ProcessAg::WalkMethod::Tied);
    const std::vector<Facet> facets = damaged.facets;
    std::string why;
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < facets.size() && dropped < 3; ++i) {
        const std::vector<ExtremePoint>& v = facets[i].vertices;
        bool apart = false;  // two corners on one float point, not neighbours
        for (std::size_t a = 0; a < v.size(); ++a)
            for (std::size_t b = a + 2; b < v.size(); ++b)
                apart = apart || (v[a].coordinates == v[b].coordinates && (a != 0 || b + 1 != v.size()) &&
                                  v[a + 1].coordinates != v[a].coordinates);
        if (!apart) continue;
        ++dropped;
        damaged.facets.erase(damaged.facets.begin() + static_cast<std::ptrdiff_t>(i));
        EXPECT_FALSE(CertifyVertices(damaged, why)) << "facet " << i << " dropped";
        damaged.facets = facets;
    }
    EXPECT_EQ(dropped, 3u);
    EXPECT_TRUE(CertifyVertices(damaged, why)) << why;
}

}  // namespace
}  // namespace qtest

namespace {

// A plane region of the tied method: a square of side 1 at 1000 with
// general weights, one nearly equal to the next.
ProcessAg TiedSquare() {
    std::vector<Point> points;
    for (int i = 0; i < 4; ++i) {
        Point p(2);
        for (int k = 0; k < 2; ++k) p.coordinates[k] = 1000.0f + static_cast<float>((i >> k) & 1);
        points.push_back(p);
    }
    ProcessAg engine("general", 0.0f, 2, 4, points, {1, 2, 2.00001f, 4}, /*useGlobals=*/false);
    quorvel::detail::RunEngine(engine);
    return engine;
}

// Two edges with one float normal are exactly distinct facets whose normals
// differ below single precision: they follow each other along their common
// direction, and the check takes them in that order. Split in two at its
// middle, an edge still closes up; with a gap between the halves it does not.
TEST(TiedPlaneEdges, EdgesOfOneFloatNormalFollowEachOtherAlongIt) {
    const ProcessAg engine = TiedSquare();
    ASSERT_EQ(engine.outcome, QUORVEL_OK_ROBUST) << engine.certificateFailure;
    ASSERT_EQ(engine.method, ProcessAg::WalkMethod::Tied);
    std::string why;
    ASSERT_TRUE(CertifyVertices(engine, why)) << why;
    for (std::size_t i = 0; i < engine.facets.size(); ++i) {
        ASSERT_EQ(engine.facets[i].vertices.size(), 2u);
        const std::vector<float>& a = engine.facets[i].vertices[0].coordinates;
        const std::vector<float>& b = engine.facets[i].vertices[1].coordinates;
        std::vector<float> middle(2);
        for (int k = 0; k < 2; ++k) middle[k] = 0.5f * (a[k] + b[k]);
        for (const bool gap : {false, true}) {
            ProcessAg split = engine;
            Facet second = split.facets[i];
            split.facets[i].vertices[1].coordinates = middle;
            second.vertices[0].coordinates = middle;
            // A gap of 0.01 along the edge, far above the corners' float
            // spacing (1.2e-4 at 1000).
            if (gap) {
                const float length = std::hypot(b[0] - a[0], b[1] - a[1]);
                for (int k = 0; k < 2; ++k) second.vertices[0].coordinates[k] += 0.01f * (b[k] - a[k]) / length;
            }
            split.facets.push_back(second);
            EXPECT_EQ(CertifyVertices(split, why), !gap) << "facet " << i << (gap ? " with a gap" : "") << ": " << why;
        }
    }
}

}  // namespace
