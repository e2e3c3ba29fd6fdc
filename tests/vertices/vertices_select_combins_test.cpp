#include <vector>
#include <gtest/gtest.h>
#include "engine/setup/process_ag.h"

namespace {

using Pairs = std::vector<std::vector<std::vector<int>>>;

// A small engine; SelectCombins reads nothing of it.
ProcessAg SmallEngine() { return ProcessAg("zonoid", 1.0f, 1, 1, {Point(1)}, {}, false); }

TEST(SelectCombins, PairsOfFourComeInLexicographicOrder) {
    const ProcessAg engine = SmallEngine();
    const Pairs expected = {
        {{5, 6}, {7, 8}}, {{5, 7}, {6, 8}}, {{5, 8}, {6, 7}}, {{6, 7}, {5, 8}}, {{6, 8}, {5, 7}}, {{7, 8}, {5, 6}},
    };
    EXPECT_EQ(engine.SelectCombins(std::vector<int>{5, 6, 7, 8}, 2), expected);
}

TEST(SelectCombins, NoneOrAllGiveTheOnePair) {
    const ProcessAg engine = SmallEngine();
    const std::vector<int> v{9, 3, 7};
    EXPECT_EQ(engine.SelectCombins(v, 0), (Pairs{{{}, {9, 3, 7}}}));
    EXPECT_EQ(engine.SelectCombins(v, 3), (Pairs{{{9, 3, 7}, {}}}));
    EXPECT_EQ(engine.SelectCombins(std::vector<int>{}, 0), (Pairs{{{}, {}}}));
}

TEST(SelectCombins, ImpossibleSizesGiveNoPair) {
    const ProcessAg engine = SmallEngine();
    EXPECT_TRUE(engine.SelectCombins(std::vector<int>{1, 2}, 3).empty());
    EXPECT_TRUE(engine.SelectCombins(std::vector<int>{1, 2}, -1).empty());
}

// Pools beyond 20 entries, where a count from 64-bit factorials overflows:
// every k-subset must come exactly once, lexicographically, with the
// complement in pool order.
TEST(SelectCombins, LargePoolsAreCountedExactly) {
    const ProcessAg engine = SmallEngine();
    for (const int m : {21, 25, 40}) {
        std::vector<int> pool(static_cast<std::size_t>(m));
        for (int i = 0; i < m; ++i) pool[i] = 100 + 3 * i;

        Pairs expectedPairs;
        for (int i = 0; i < m; ++i) {
            for (int j = i + 1; j < m; ++j) {
                std::vector<int> rest;
                for (int r = 0; r < m; ++r) {
                    if (r != i && r != j) rest.push_back(pool[r]);
                }
                expectedPairs.push_back({{pool[i], pool[j]}, rest});
            }
        }
        const Pairs pairs = engine.SelectCombins(pool, 2);
        ASSERT_EQ(pairs.size(), static_cast<std::size_t>(m * (m - 1) / 2)) << "m = " << m;
        EXPECT_EQ(pairs, expectedPairs) << "m = " << m;

        // One element: m pairs; all but one: m pairs.
        EXPECT_EQ(engine.SelectCombins(pool, 1).size(), static_cast<std::size_t>(m));
        const Pairs allButOne = engine.SelectCombins(pool, m - 1);
        ASSERT_EQ(allButOne.size(), static_cast<std::size_t>(m));
        EXPECT_EQ(allButOne.back()[1], std::vector<int>{pool[0]});
    }
    // C(25, 3) = 2300.
    std::vector<int> pool(25);
    for (int i = 0; i < 25; ++i) pool[i] = i;
    const Pairs triples = engine.SelectCombins(pool, 3);
    ASSERT_EQ(triples.size(), 2300u);
    EXPECT_EQ(triples.front()[0], (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(triples.back()[0], (std::vector<int>{22, 23, 24}));
    for (std::size_t t = 1; t < triples.size(); ++t) {
        ASSERT_LT(triples[t - 1][0], triples[t][0]) << "not lexicographic at " << t;
    }
}

}  // namespace
