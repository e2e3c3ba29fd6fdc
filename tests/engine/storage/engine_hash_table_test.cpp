// The table of ridge marks: registering, the slot rule, which exchanges of
// points leave a ridge the same, and ridges that share a slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>
#include "engine/storage/hash_table.h"
#include "geometry/kface.h"

namespace {

// A face given only by what the table reads: the order and the tie groups.
kFace Face(std::vector<int> order, std::vector<int> starts, std::vector<int> sizes) {
    kFace f;
    f.dimension = 2;
    f.normal = Vector(2);
    f.order = std::move(order);
    f.groupStarts = std::move(starts);
    f.groupSizes = std::move(sizes);
    return f;
}

HashTable TableWithGroups(std::vector<int> weightGroups) {
    HashTable table(static_cast<int>(weightGroups.size()));
    table.weightGroups = std::move(weightGroups);
    return table;
}

TEST(EngineHashTable, SecondRegistrationMarksTheRidgeSeenTwice) {
    HashTable table = TableWithGroups({1, 2, 3, 3, 4});
    const kFace ridge = Face({3, 0, 4, 1, 2}, {1}, {2});
    const std::uint32_t slot = table.Slot(ridge);
    ASSERT_LT(slot, table.slotCount);
    EXPECT_FALSE(table.seenOnce[slot]);

    table.Register(ridge);
    EXPECT_TRUE(table.seenOnce[slot]);
    EXPECT_FALSE(table.seenTwice[slot]);
    EXPECT_FALSE(table.SeenTwice(ridge));

    table.Register(ridge);
    EXPECT_TRUE(table.seenTwice[slot]);
    EXPECT_TRUE(table.SeenTwice(ridge));
    EXPECT_EQ(table.seenOnce.count(), 1u);
    EXPECT_EQ(table.seenTwice.count(), 1u);
}

TEST(EngineHashTable, SlotFollowsTheWordRuleForThreePoints) {
    // Three points use two words; M = 2^31 - 1.
    const HashTable table = TableWithGroups({1, 2, 3});

    // No tie groups, values (1, 2, 3): W0 = 1 + 65536 * 2 = 131073,
    // W1 = 3 XOR 0xFFFFFFFF = 0xFFFFFFFC, (2 * W1) mod M = 2147483643,
    // S = 2147614716, S mod M = 131069 (below the slot count).
    EXPECT_EQ(table.Slot(Face({0, 1, 2}, {}, {})), 131069u);

    // Order (2, 0, 1) with a tie group at positions 1-2: point 0 -> -1,
    // point 1 -> -1 (tie group 1), point 2 -> 1 (weight group of position 0).
    // W0 = -1 + 65536 * -1 = 0xFFFEFFFF (the carry crosses into the high
    // half), W1 = 1 XOR 0xFFFFFFFF = 0xFFFFFFFE, whose double is 4 M.
    // S = 0xFFFEFFFF mod M = 2147418112, and 2147418112 mod 83234597 = 66553187.
    EXPECT_EQ(table.Slot(Face({2, 0, 1}, {1}, {2})), 66553187u);
}

TEST(EngineHashTable, ExchangesThatKeepEveryValueKeepTheRidge) {
    const HashTable table = TableWithGroups({1, 2, 3, 3, 4});

    // Inside a tie group: positions 1 and 3 of the group at 1-3.
    const kFace inGroup = Face({0, 1, 2, 3, 4}, {1}, {3});
    const kFace inGroupExchanged = Face({0, 3, 2, 1, 4}, {1}, {3});
    EXPECT_EQ(table.Slot(inGroupExchanged), table.Slot(inGroup));
    EXPECT_EQ(table.Identity(inGroupExchanged), table.Identity(inGroup));

    // Outside the groups, at positions 2 and 3 of the same weight group.
    const kFace free = Face({0, 1, 2, 3, 4}, {0}, {2});
    const kFace freeExchanged = Face({0, 1, 3, 2, 4}, {0}, {2});
    EXPECT_EQ(table.Slot(freeExchanged), table.Slot(free));
    EXPECT_EQ(table.Identity(freeExchanged), table.Identity(free));
}

TEST(EngineHashTable, ExchangesThatChangeAValueChangeTheIdentity) {
    const HashTable table = TableWithGroups({1, 2, 3, 3, 4});
    // Point 0 moves into the tie group and point 1 out of it.
    EXPECT_FALSE(table.Identity(Face({0, 1, 2, 3, 4}, {1}, {3})) == table.Identity(Face({1, 0, 2, 3, 4}, {1}, {3})));
    // Positions 3 and 4 belong to different weight groups.
    EXPECT_FALSE(table.Identity(Face({0, 1, 2, 3, 4}, {0}, {2})) == table.Identity(Face({0, 1, 2, 4, 3}, {0}, {2})));
}

TEST(EngineHashTable, RidgesSharingASlotAreKeptApart) {
    // Weight groups 1, 2, 3, 3, 3 and a tie group at positions 0-1.
    // A holds points 1 and 4 in the group: values (3, -1, 3, 3, -1).
    // B holds points 1 and 2 in the group: values (3, -1, -1, 3, 3).
    // Both sequences give the slot 66159975 by the word rule.
    HashTable table = TableWithGroups({1, 2, 3, 3, 3});
    const kFace a = Face({1, 4, 0, 2, 3}, {0}, {2});
    const kFace b = Face({1, 2, 0, 3, 4}, {0}, {2});
    ASSERT_EQ(table.Slot(a), 66159975u);
    ASSERT_EQ(table.Slot(b), 66159975u);

    table.Register(a);
    table.Register(a);
    EXPECT_TRUE(table.SeenTwice(a));
    EXPECT_TRUE(table.SlotSeenTwice(b));  // the shared slot bit alone would say yes
    EXPECT_FALSE(table.SeenTwice(b));

    // B's own two registrations still count.
    table.Register(b);
    EXPECT_FALSE(table.SeenTwice(b));
    table.Register(b);
    EXPECT_TRUE(table.SeenTwice(b));
}

// The identity of a face reached by exchanges and new tie groups, updated
// only where something changed, equals the identity computed from scratch.
TEST(EngineHashTable, IdentityAfterExchangesEqualsTheFullIdentity) {
    std::mt19937 rng(11);
    const int n = 40;
    std::vector<int> groups(n);
    for (int j = 0; j < n; ++j) groups[j] = j / 7;  // runs of equal weight
    HashTable table = TableWithGroups(groups);
    auto randomGroups = [&](std::vector<int>& starts, std::vector<int>& sizes) {
        starts.clear();
        sizes.clear();
        int position = static_cast<int>(rng() % 5);
        while (position + 2 <= n && starts.size() < 4) {
            const int size = 2 + static_cast<int>(rng() % 3);
            if (position + size > n) break;
            starts.push_back(position);
            sizes.push_back(size);
            position += size + 1 + static_cast<int>(rng() % 8);
        }
    };
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<int> startsBefore, sizesBefore, startsAfter, sizesAfter;
        randomGroups(startsBefore, sizesBefore);
        const FaceIdentity before = table.Identity(order, startsBefore, sizesBefore);

        std::vector<std::pair<int, int>> moved;
        std::vector<int> after = order;
        for (int k = 0; k < static_cast<int>(rng() % 4); ++k) {
            const int x = static_cast<int>(rng() % n);
            const int y = static_cast<int>(rng() % n);
            for (int position : {x, y}) {
                bool known = false;
                for (const auto& m : moved) known = known || m.first == position;
                if (!known) moved.emplace_back(position, after[position]);
            }
            std::swap(after[x], after[y]);
        }
        if (trial % 3 == 0) {
            startsAfter = startsBefore;
            sizesAfter = sizesBefore;
        } else {
            randomGroups(startsAfter, sizesAfter);
        }
        const FaceIdentity full = table.Identity(after, startsAfter, sizesAfter);
        const FaceIdentity updated =
            table.IdentityAfter(before, startsBefore, sizesBefore, moved, after, startsAfter, sizesAfter);
        ASSERT_EQ(updated.low, full.low) << "trial " << trial;
        ASSERT_EQ(updated.high, full.high) << "trial " << trial;
    }
}

TEST(EngineHashTable, SplitKeysOfFacetsSetOneAfterAnotherEqualTheRidgesKeys) {
    // SetFacet takes the last facet's values where the two differ in a few
    // places; every split's key must still be the key of its ridge, as
    // KeyOf computes it from the ridge's order and groups. (Tables of fewer
    // than some hundred points always fill the values whole.)
    std::mt19937 rng(35);
    const int n = 300;
    std::vector<int> weightGroups(n);
    for (int j = 0; j < n; ++j) weightGroups[j] = 1 + j / 5;
    HashTable table = TableWithGroups(weightGroups);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    for (int trial = 0; trial < 400; ++trial) {
        // A few exchanges from the last facet, or a new order now and then.
        if (trial % 50 == 49) {
            std::shuffle(order.begin(), order.end(), rng);
        } else {
            for (int k = 0; k < static_cast<int>(rng() % 4); ++k) std::swap(order[rng() % n], order[rng() % n]);
        }
        std::vector<int> starts;
        std::vector<int> sizes;
        for (int position = static_cast<int>(rng() % 6); position + 4 <= n && starts.size() < 3;) {
            const int size = 2 + static_cast<int>(rng() % 3);
            starts.push_back(position);
            sizes.push_back(size);
            position += size + 1 + static_cast<int>(rng() % 100);
        }
        if (trial % 2 == 0) {
            table.SetFacet(order, starts, sizes, table.Identity(order, starts, sizes));
        } else {
            table.SetFacet(order, starts, sizes);
        }
        for (std::size_t g = 0; g < starts.size(); ++g) {
            const int K = starts[g];
            const int L = sizes[g];
            boost::dynamic_bitset<> split(static_cast<std::size_t>(L), rng() % ((1u << L) - 2) + 1);
            const int s = static_cast<int>(split.count());
            // The ridge: the set bits first, the clear ones from the end, the
            // group in its two parts (a part of one point is no group).
            std::vector<int> ridge = order;
            int front = K;
            int back = K + L - 1;
            for (int q = 0; q < L; ++q)
                (split[static_cast<std::size_t>(q)] ? ridge[front++] : ridge[back--]) = order[K + q];
            std::vector<int> ridgeStarts;
            std::vector<int> ridgeSizes;
            for (std::size_t h = 0; h < starts.size(); ++h) {
                if (h != g) {
                    ridgeStarts.push_back(starts[h]);
                    ridgeSizes.push_back(sizes[h]);
                    continue;
                }
                if (s > 1) {
                    ridgeStarts.push_back(K);
                    ridgeSizes.push_back(s);
                }
                if (L - s > 1) {
                    ridgeStarts.push_back(K + s);
                    ridgeSizes.push_back(L - s);
                }
            }
            const RidgeKey key = table.SplitKey(order, starts, sizes, g, split, s);
            const RidgeKey expected = table.KeyOf(ridge, ridgeStarts, ridgeSizes);
            ASSERT_EQ(key.slot, expected.slot) << "trial " << trial;
            ASSERT_EQ(key.identity.low, expected.identity.low) << "trial " << trial;
            ASSERT_EQ(key.identity.high, expected.identity.high) << "trial " << trial;
            // The identity alone, from the facet's identity without its values.
            const FaceIdentity alone =
                table.SplitIdentity(table.Identity(order, starts, sizes), order, starts, sizes, g, split, s);
            ASSERT_TRUE(alone == expected.identity) << "trial " << trial;
        }
    }
}

}  // namespace
