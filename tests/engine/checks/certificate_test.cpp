// The checks behind every success catch what a wrong walk leaves: on the
// facets of each walk (literal, mended, double precision), a facet dropped,
// a facet repeated, a facet moved off the region, a normal that is not of
// unit length, a number that is not finite and a vertex off its facet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/checks/certificate.h"
#include "engine/setup/process_ag.h"
#include "support/engine_region.h"
#include "support/point_cloud.h"

namespace {

using Method = ProcessAg::WalkMethod;

// A walked engine (facets in a list, with their orders) on the first cloud
// whose facets come from `method`.
ProcessAg WalkedBy(Method method, int d) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const qtest::PointList points = qtest::RandomCloud(seed, 7, d);
        ProcessAg engine("zonoid", 0.3f, d, 7, qtest::ToLibraryPoints(points), {}, /*useGlobals=*/false);
        if (method == Method::Precise) engine.precision = ProcessAg::Precision::Double;
        engine.ComputeHyperplanes();
        if (engine.outcome != QUORVEL_OK && engine.outcome != QUORVEL_OK_ROBUST) continue;
        if (engine.method != method) continue;
        if (d == 3) {
            engine.CalculateAllVertices3d();
        } else {
            engine.CalculateAllVertices();
        }
        return engine;
    }
    ADD_FAILURE() << "no cloud walked by method " << static_cast<int>(method);
    return ProcessAg("zonoid", 0.3f, d, 0, {}, {}, false);
}

bool Certified(ProcessAg& engine) {
    std::string why;
    return CertifyFacets(engine, why) && CertifyVertices(engine, why);
}

struct Damage {
    const char* name;
    std::function<void(ProcessAg&)> apply;
};

const Damage kDamages[] = {
    {"a facet dropped",
     [](ProcessAg& e) {
         // The parity kept is then that of the facets left.
         e.facets.erase(e.facets.begin() + 1);
         e.ridgeParity = RidgeParity(e);
         --e.ridgeParityCount;
     }},
    {"a facet repeated",
     [](ProcessAg& e) {
         e.facets.push_back(e.facets[2]);
         e.ridgeParity = RidgeParity(e);
         ++e.ridgeParityCount;
     }},
    {"a facet moved off the region", [](ProcessAg& e) { e.facets[0].absoluteMember -= 0.05f; }},
    {"a normal not of unit length",
     [](ProcessAg& e) {
         for (float& x : e.facets[0].normal.coordinates) x *= 1.01f;
     }},
    {"a constant that is not finite", [](ProcessAg& e) { e.facets[1].absoluteMember = NAN; }},
    {"a normal that is not finite", [](ProcessAg& e) { e.facets[1].normal.coordinates[0] = INFINITY; }},
    {"a vertex that is not finite", [](ProcessAg& e) { e.facets[0].vertices[0].coordinates[0] = NAN; }},
    {"a vertex off its facet", [](ProcessAg& e) { e.facets[0].vertices[0].coordinates[0] += 0.05f; }},
};

class CertificateTest : public ::testing::TestWithParam<Method> {};

TEST_P(CertificateTest, PassesTheWalksFacetsAndCatchesEachDamage) {
    for (int d : {2, 3}) {
        ProcessAg walked = WalkedBy(GetParam(), d);
        ASSERT_GE(walked.facets.size(), 3u);
        EXPECT_TRUE(Certified(walked)) << "d " << d << ": " << walked.certificateFailure;
        // The parities the walk kept are those of the facets' own ties.
        EXPECT_TRUE(walked.ridgeParity.Zero());
        EXPECT_EQ(walked.ridgeParityCount, walked.facets.size());
        EXPECT_TRUE(RidgeParity(walked).Zero());
        for (const Damage& damage : kDamages) {
            ProcessAg damaged = walked;
            damage.apply(damaged);
            EXPECT_FALSE(Certified(damaged)) << "d " << d << ": " << damage.name;
        }
    }
}

// Orders damaged in each run of equal weights: the lowest point and the
// highest exchanged (across every increase of the weights), and a point
// outside the data; each is caught by the check that names it.
TEST_P(CertificateTest, CatchesOrdersThatDoNotSortThePoints) {
    for (int d : {2, 3}) {
        ProcessAg walked = WalkedBy(GetParam(), d);
        ASSERT_GE(walked.facets.size(), 3u);
        const struct {
            const char* why;
            std::function<void(std::vector<int>&)> apply;
        } cases[] = {
            {"an order that does not sort the points along the normal",
             [](std::vector<int>& order) { std::swap(order.front(), order.back()); }},
            {"an order that does not sort the points along the normal",
             [](std::vector<int>& order) { std::swap(order[order.size() / 2], order.back()); }},
            {"an order that is not a permutation of the points",
             [](std::vector<int>& order) { order[order.size() / 2] = static_cast<int>(order.size()); }},
        };
        for (const auto& c : cases) {
            ProcessAg damaged = walked;
            c.apply(damaged.facets[1].order);
            std::string why;
            EXPECT_FALSE(CertifyFacets(damaged, why)) << "d " << d << ": " << c.why;
            EXPECT_EQ(why, c.why) << "d " << d;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, CertificateTest, ::testing::Values(Method::Literal, Method::Mended, Method::Precise),
                         [](const ::testing::TestParamInfo<Method>& info) {
                             return std::string(info.param == Method::Literal  ? "Literal"
                                                : info.param == Method::Mended ? "Mended"
                                                                               : "Precise");
                         });

// An edge split into two pieces at one normal, as a walk lists it where two
// differences of the points are exactly parallel: each piece has one of the
// edge's two tie groups, which sit at different levels, and the pieces meet
// at a joint. The region of the pieces passes every other check (its ridges
// pair up, each piece supports the region); the certificate takes the two
// for one hyperplane listed twice.
TEST(CertificateSplitEdge, PiecesOfOneEdgeAndAWalkEdgeOfTwoGroupsFail) {
    // B - A = (1, 0) and D - C = (2, 0): the top and bottom of the region
    // are edges with two tie groups each; no other difference is parallel.
    const qtest::PointList points = {{0, 0}, {1, 0}, {0, 3}, {2, 3}, {0.5f, -4}};
    ProcessAg engine("general", 0.0f, 2, 5, qtest::ToLibraryPoints(points), {1, 2, 3, 4, 5}, false);
    ASSERT_EQ(engine.ComputeTiedRegion(), QUORVEL_OK_ROBUST);
    std::vector<Facet> region = engine.facets;
    // Each edge of two tie groups becomes two pieces: the first with the
    // second group sorted one way along the edge, the second with the first
    // group sorted the other way; they share the region's point between.
    std::vector<Facet> pieces;
    int split = 0;
    for (const Facet& f : region) {
        if (f.groupStarts.size() != 2) {
            pieces.push_back(f);
            continue;
        }
        ++split;
        const std::vector<float>& u = f.normal.coordinates;
        const auto along = [&](int point) {
            const std::vector<float>& x = engine.points[static_cast<std::size_t>(point)].coordinates;
            return -static_cast<double>(u[1]) * x[0] + static_cast<double>(u[0]) * x[1];
        };
        const auto sortGroup = [&](std::vector<int>& order, std::size_t g, bool ascending) {
            std::sort(order.begin() + f.groupStarts[g], order.begin() + f.groupStarts[g] + f.groupSizes[g],
                      [&](int a, int b) { return ascending ? along(a) < along(b) : along(a) > along(b); });
        };
        for (std::size_t g = 0; g < 2; ++g) {
            Facet piece = f;
            piece.groupStarts = {f.groupStarts[g]};
            piece.groupSizes = {f.groupSizes[g]};
            sortGroup(piece.order, 1 - g, /*ascending=*/g == 0);
            pieces.push_back(piece);
        }
    }
    ASSERT_EQ(split, 2);
    engine.facets = pieces;
    // As a walk's region, with its ridges tallied.
    engine.method = Method::Precise;
    engine.ridgeParity = RidgeParity(engine);
    engine.ridgeParityCount = engine.facets.size();
    ASSERT_TRUE(engine.ridgeParity.Zero());
    std::string why;
    EXPECT_FALSE(CertifyFacets(engine, why));
    EXPECT_EQ(why, "a hyperplane listed twice");
    // Whole, as a walk would list them with both groups at once, the edges
    // have more ties than a walk's vertices can follow (their rearrangements
    // include the joints); their ridges are taken as paired here.
    engine.facets = region;
    engine.ridgeParity = FaceIdentity{};
    engine.ridgeParityCount = engine.facets.size();
    EXPECT_FALSE(CertifyFacets(engine, why));
    EXPECT_EQ(why, "a facet with more ties than its dimension");
}

// A walk that goes round in circles is stopped: no data of n points in d
// dimensions have more than 2 C(n(n - 1) / 2, d - 1) facets.
TEST(FacetBound, CountsTheNormalsTheDataCanHave) {
    ProcessAg engine("zonoid", 0.3f, 3, 10, qtest::ToLibraryPoints(qtest::RandomCloud(1, 10, 3)), {}, false);
    EXPECT_DOUBLE_EQ(FacetBound(engine), 2.0 * 45 * 44 / 2 + 2.0);
    ProcessAg line("zonoid", 0.3f, 1, 4, qtest::ToLibraryPoints(qtest::RandomCloud(1, 4, 1)), {}, false);
    EXPECT_DOUBLE_EQ(FacetBound(line), 4.0);
}

}  // namespace
