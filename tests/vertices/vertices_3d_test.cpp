#include <ostream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "engine/setup/process_ag.h"
#include "vertices_fixture.h"

namespace {

using vtest::EngineWithWeights;
using vtest::ExpectVerticesOf;
using vtest::MakeFacet;
using vtest::WithAt;

struct CornerCase {
    std::string name;
    std::vector<float> weights;  // binary fractions summing to exactly 1
    std::vector<int> starts;
    std::vector<int> sizes;
    bool polygonal;
    std::vector<std::vector<int>> expected;  // orderings of the corners, in order
};

// Names the case in failure messages.
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.name; }

// x, y, z = 2, 0, 3 sit at positions 1, 2, 3 of the order 4 2 0 3 1.
const std::vector<int> kOrder{4, 2, 0, 3, 1};

std::vector<int> Group(int x, int y, int z) { return WithAt(kOrder, 1, {x, y, z}); }

std::vector<CornerCase> CornerCases() {
    const int x = 2, y = 0, z = 3;
    return {
        {"three distinct",
         {0.0625f, 0.125f, 0.1875f, 0.25f, 0.375f},
         {1},
         {3},
         true,
         {Group(x, y, z), Group(y, x, z), Group(y, z, x), Group(z, y, x), Group(z, x, y), Group(x, z, y)}},
        {"first pair equal",
         {0.0625f, 0.1875f, 0.1875f, 0.25f, 0.3125f},
         {1},
         {3},
         false,
         {Group(x, y, z), Group(z, y, x), Group(z, x, y)}},
        {"second pair equal",
         {0.0625f, 0.125f, 0.25f, 0.25f, 0.3125f},
         {1},
         {3},
         false,
         {Group(x, y, z), Group(z, y, x), Group(y, z, x)}},
        // Three equal weights take the first-pair rule: three coinciding corners.
        {"all equal",
         {0.0625f, 0.1875f, 0.1875f, 0.1875f, 0.375f},
         {1},
         {3},
         false,
         {Group(x, y, z), Group(z, y, x), Group(z, x, y)}},
    };
}

class CornersIn3d : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornersIn3d, FollowTheBoundary) {
    const CornerCase& c = GetParam();
    ProcessAg engine = EngineWithWeights(3, c.weights);
    ASSERT_EQ(engine.weights, c.weights) << "the fixture's weights must survive the clean-up";
    engine.facets.push_back(MakeFacet(3, kOrder, c.starts, c.sizes));
    engine.facets[0].polygonal = !c.polygonal;

    engine.CalculateAllVertices3d();

    const Facet& facet = engine.facets[0];
    EXPECT_EQ(facet.polygonal, c.polygonal);
    ExpectVerticesOf(engine, facet, c.expected);
    EXPECT_EQ(facet.order, kOrder) << "the exchanges work on a copy";
}

INSTANTIATE_TEST_SUITE_P(Cases, CornersIn3d, ::testing::ValuesIn(CornerCases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (ch == ' ') ch = '_';
    }
    return name;
});

TEST(CornersIn3d, TwoPairsGiveAQuadrilateral) {
    ProcessAg engine = EngineWithWeights(3, {0.03125f, 0.0625f, 0.09375f, 0.125f, 0.3125f, 0.375f});
    const std::vector<int> order{5, 4, 3, 2, 1, 0};
    engine.facets.push_back(MakeFacet(3, order, {0, 3}, {2, 2}));

    engine.CalculateAllVertices3d();

    EXPECT_TRUE(engine.facets[0].polygonal);
    // Own ordering, first pair exchanged, both exchanged, second pair exchanged.
    ExpectVerticesOf(engine, engine.facets[0], {order, {4, 5, 3, 2, 1, 0}, {4, 5, 3, 1, 2, 0}, {5, 4, 3, 1, 2, 0}});
}

// Facets that are none of the cases get their vertices from the general
// enumeration instead of reading past the order.
TEST(CornersIn3d, OtherFacetsFallBackOnTheGeneralEnumeration) {
    const std::vector<float> w{0.03125f, 0.0625f, 0.09375f, 0.125f, 0.3125f, 0.375f};
    ProcessAg engine = EngineWithWeights(3, w);
    const std::vector<int> order{5, 4, 3, 2, 1, 0};
    engine.facets.push_back(MakeFacet(3, order, {}, {}));          // no tie group
    engine.facets.push_back(MakeFacet(3, order, {4}, {2}));        // starts after n - 3
    engine.facets.push_back(MakeFacet(3, order, {0, 5}, {2, 1}));  // second pair runs past the end
    for (Facet& f : engine.facets) f.polygonal = true;

    engine.CalculateAllVertices3d();

    ExpectVerticesOf(engine, engine.facets[0], {order});
    ExpectVerticesOf(engine, engine.facets[1], {order, {5, 4, 3, 2, 0, 1}});
    ExpectVerticesOf(engine, engine.facets[2], {order, {4, 5, 3, 2, 1, 0}});
    for (const Facet& f : engine.facets) EXPECT_FALSE(f.polygonal);
}

TEST(CornersIn3d, OtherDimensionsAreLeftAlone) {
    ProcessAg engine = EngineWithWeights(2, {0.0625f, 0.125f, 0.1875f, 0.25f, 0.375f});
    engine.facets.push_back(MakeFacet(2, {0, 1, 2, 3, 4}, {1}, {3}));
    engine.facets[0].polygonal = true;

    engine.CalculateAllVertices3d();

    EXPECT_TRUE(engine.facets[0].vertices.empty());
    EXPECT_TRUE(engine.facets[0].polygonal);
}

}  // namespace
