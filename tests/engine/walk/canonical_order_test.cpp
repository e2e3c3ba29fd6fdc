// The canonical order of a facet's points: tie groups and weight groups of
// non-zero weight ascending, points of zero weight where they are, and the
// changes it reports undo it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/walk/canonical_order.h"

namespace {

TEST(CanonicalOrder, SortsTiesAndWeightedGroupsAndLeavesZeroWeightsInPlace) {
    // Positions 0-2 weight 0, 3-4 one weight, 5 alone, 6-9 one weight.
    const std::vector<float> weights = {0, 0, 0, 0.1f, 0.1f, 0.15f, 0.2f, 0.2f, 0.2f, 0.2f};
    const std::vector<int> weightGroups = {1, 1, 1, 2, 2, 3, 4, 4, 4, 4};
    const std::vector<int> ranges = WeightedGroupRanges(weights, weightGroups);
    EXPECT_EQ(ranges, (std::vector<int>{3, 5, 6, 10}));
    struct Case {
        std::vector<int> order;
        std::vector<int> groups;  // (start, size) pairs
        std::vector<int> expected;
    };
    const Case cases[] = {
        // No ties: the zero-weight points keep their places.
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {}, {9, 8, 7, 5, 6, 4, 0, 1, 2, 3}},
        // A tie across the zero weights and one across two weight groups.
        {{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {1, 2, 4, 3}, {9, 7, 8, 6, 3, 4, 5, 0, 1, 2}},
        // A tie in the middle of the last weight group.
        {{0, 1, 2, 3, 4, 5, 9, 8, 7, 6}, {7, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{0, 1, 2, 3, 4, 5, 9, 6, 8, 7}, {7, 2}, {0, 1, 2, 3, 4, 5, 7, 6, 8, 9}},
    };
    CanonicalScratch scratch;
    for (const Case& c : cases) {
        std::vector<int> order = c.order;
        std::vector<std::pair<int, int>> changed;
        MakeCanonicalOrder(order, c.groups.data(), c.groups.size() / 2, ranges, scratch, &changed);
        EXPECT_EQ(order, c.expected);
        // Undone in reverse, the changes give the order back.
        for (auto it = changed.rbegin(); it != changed.rend(); ++it) order[it->first] = it->second;
        EXPECT_EQ(order, c.order);
        // The canonical order is canonical already.
        order = c.expected;
        changed.clear();
        MakeCanonicalOrder(order, c.groups.data(), c.groups.size() / 2, ranges, scratch, &changed);
        EXPECT_TRUE(changed.empty());
    }
}

}  // namespace
