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

struct EnumerationCase {
    std::string name;
    int dimension;
    std::vector<float> weights;  // binary fractions summing to exactly 1
    std::vector<int> order;
    std::vector<int> starts;
    std::vector<int> sizes;
    std::vector<std::vector<int>> expected;  // the orderings of the vertices, in order
};

// Names the case in failure messages.
void PrintTo(const EnumerationCase& c, std::ostream* os) { *os << c.name; }

std::vector<EnumerationCase> EnumerationCases() {
    const std::vector<int> o5{2, 3, 1, 4, 0};
    const std::vector<int> o6{5, 4, 3, 2, 1, 0};
    return {
        // No tie group: the facet's own ordering only.
        {"no groups", 2, {0.125f, 0.25f, 0.625f}, {1, 0, 2}, {}, {}, {{1, 0, 2}}},
        // Points 3, 1, 4 at weights w, 2w, 2w: runs of 1 and 2, three arrangements.
        {"runs of one and two",
         2,
         {0.0625f, 0.125f, 0.25f, 0.25f, 0.3125f},
         o5,
         {1},
         {3},
         {WithAt(o5, 1, {3, 1, 4}), WithAt(o5, 1, {1, 3, 4}), WithAt(o5, 1, {4, 3, 1})}},
        // Three distinct weights: all six arrangements.
        {"three distinct",
         2,
         {0.0625f, 0.125f, 0.1875f, 0.25f, 0.375f},
         {3, 0, 4, 1, 2},
         {0},
         {3},
         {{3, 0, 4, 1, 2}, {3, 4, 0, 1, 2}, {0, 3, 4, 1, 2}, {0, 4, 3, 1, 2}, {4, 3, 0, 1, 2}, {4, 0, 3, 1, 2}}},
        // Two groups of two distinct weights: neither, second, first, both exchanged.
        {"two groups",
         2,
         {0.03125f, 0.0625f, 0.09375f, 0.125f, 0.3125f, 0.375f},
         o6,
         {0, 3},
         {2, 2},
         {o6, {5, 4, 3, 1, 2, 0}, {4, 5, 3, 2, 1, 0}, {4, 5, 3, 1, 2, 0}}},
        // A pair of equal weights is one arrangement; only the other group varies.
        {"equal pair", 2, {0.125f, 0.125f, 0.0625f, 0.25f, 0.4375f}, o5, {0, 3}, {2, 2}, {o5, WithAt(o5, 3, {0, 4})}},
        // Weights a, a, b, b: choose the pair for the first run, C(4, 2) = 6.
        {"two runs of two",
         4,
         {0.125f, 0.125f, 0.25f, 0.25f, 0.25f},
         {0, 1, 2, 3, 4},
         {0},
         {4},
         {{0, 1, 2, 3, 4}, {0, 2, 1, 3, 4}, {0, 3, 1, 2, 4}, {1, 2, 0, 3, 4}, {1, 3, 0, 2, 4}, {2, 3, 0, 1, 4}}},
        // A falling weight does not start a run: weights 2w, w, 4w give runs 2, 1.
        {"falling weight",
         2,
         {0.25f, 0.125f, 0.5f, 0.125f},
         {3, 1, 0, 2},
         {0},
         {3},
         {{3, 1, 0, 2}, {3, 0, 1, 2}, {1, 0, 3, 2}}},
    };
}

class GeneralEnumeration : public ::testing::TestWithParam<EnumerationCase> {};

TEST_P(GeneralEnumeration, ListsTheArrangementsInOrder) {
    const EnumerationCase& c = GetParam();
    ProcessAg engine = EngineWithWeights(c.dimension, c.weights);
    ASSERT_EQ(engine.weights, c.weights) << "the fixture's weights must survive the clean-up";
    engine.facets.push_back(MakeFacet(c.dimension, c.order, c.starts, c.sizes));
    // Stale vertices are replaced, not appended to.
    engine.facets[0].vertices.emplace_back(c.dimension, std::vector<float>(c.dimension, 99.0f));

    engine.CalculateAllVertices();

    ExpectVerticesOf(engine, engine.facets[0], c.expected);
    EXPECT_EQ(engine.facets[0].order, c.order) << "the facet's own order must not change";
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneralEnumeration, ::testing::ValuesIn(EnumerationCases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (ch == ' ') ch = '_';
    }
    return name;
});

TEST(GeneralEnumeration, EveryFacetOfTheListIsDone) {
    const std::vector<float> w{0.0625f, 0.125f, 0.1875f, 0.25f, 0.375f};
    ProcessAg engine = EngineWithWeights(3, w);
    engine.facets.push_back(MakeFacet(3, {0, 1, 2, 3, 4}, {3}, {2}));
    engine.facets.push_back(MakeFacet(3, {4, 3, 2, 1, 0}, {}, {}));
    engine.facets.push_back(MakeFacet(3, {1, 0, 2, 3, 4}, {0}, {2}));

    engine.CalculateAllVertices();

    ExpectVerticesOf(engine, engine.facets[0], {{0, 1, 2, 3, 4}, {0, 1, 2, 4, 3}});
    ExpectVerticesOf(engine, engine.facets[1], {{4, 3, 2, 1, 0}});
    ExpectVerticesOf(engine, engine.facets[2], {{1, 0, 2, 3, 4}, {0, 1, 2, 3, 4}});
}

}  // namespace
