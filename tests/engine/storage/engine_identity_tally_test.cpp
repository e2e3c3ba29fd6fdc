// The sets of ridge and facet identities: the count of registrations per
// identity, the set with removal, the buckets and the compact set,
// against plain maps or identities known to be in or out.
#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <random>
#include <set>
#include <utility>
#include "engine/storage/identity_buckets.h"
#include "engine/storage/identity_set.h"
#include "engine/storage/compact_identity_set.h"

namespace {

using Key = std::pair<std::uint64_t, std::uint64_t>;

// Identities from a small range of low words, so that runs of neighbouring
// slots form and removals have entries to move back.
std::vector<FaceIdentity> Identities(std::mt19937_64& random, int count) {
    std::vector<FaceIdentity> ids;
    ids.push_back(FaceIdentity{0, 0});  // marks free slots, kept aside
    ids.push_back(FaceIdentity{5, 1ull << 63});
    ids.push_back(FaceIdentity{5, 0});  // differs from the one before in the top bit only
    for (int i = 0; i < count; ++i) ids.push_back(FaceIdentity{random() % 5000, random() % 3});
    return ids;
}

TEST(EngineIdentitySet, InsertAndEraseAgreeWithASet) {
    std::mt19937_64 random(3);
    const std::vector<FaceIdentity> ids = Identities(random, 6000);
    IdentitySet set;
    std::set<Key> reference;
    for (int round = 0; round < 200000; ++round) {
        const FaceIdentity& id = ids[random() % ids.size()];
        const Key key{id.low, id.high};
        if (random() % 3 == 0) {
            ASSERT_EQ(set.erase(id), reference.erase(key) == 1) << "round " << round;
        } else {
            ASSERT_EQ(set.insert(id), reference.insert(key).second) << "round " << round;
        }
    }
    EXPECT_EQ(set.size(), reference.size());
    for (const FaceIdentity& id : ids) EXPECT_EQ(set.contains(id), reference.count({id.low, id.high}) == 1);
}

TEST(EngineIdentityTally, CountsUpToTwoLikeAMap) {
    std::mt19937_64 random(7);
    const std::vector<FaceIdentity> ids = Identities(random, 20000);
    std::map<Key, int> reference;
    IdentityTally tally;
    for (int round = 0; round < 60000; ++round) {
        const FaceIdentity& id = ids[random() % ids.size()];
        int& count = reference[{id.low, id.high}];
        // The hint may be true without need, and is false only when it may be.
        const bool mayBeTwice = count >= 2 || random() % 2 == 0;
        tally.Register(id, mayBeTwice);
        ++count;
        if (round % 1000 == 0) {
            const FaceIdentity& probe = ids[random() % ids.size()];
            const auto it = reference.find({probe.low, probe.high});
            const int c = it == reference.end() ? 0 : it->second;
            ASSERT_EQ(tally.SeenTwice(probe), c >= 2) << "round " << round;
            if (c >= 1) {
                ASSERT_EQ(tally.SeenTwiceOnceRegistered(probe), c >= 2) << "round " << round;
            }
        }
    }
    EXPECT_EQ(tally.size(), reference.size());
    for (const FaceIdentity& id : ids) {
        const auto it = reference.find({id.low, id.high});
        const int count = it == reference.end() ? 0 : it->second;
        EXPECT_EQ(tally.SeenTwice(id), count >= 2) << id.low << " " << id.high << " registered " << count;
        if (count >= 1) {
            EXPECT_EQ(tally.SeenTwiceOnceRegistered(id), count >= 2);
        }
    }
    tally.clear();
    EXPECT_EQ(tally.size(), 0u);
    EXPECT_FALSE(tally.SeenTwice(ids[1]));
}

TEST(EngineIdentityTally, AWalksTallyForgetsSettledRidgesAndKeepsTheOpenOnes) {
    std::mt19937_64 random(11);
    std::vector<FaceIdentity> ids = Identities(random, 3000);
    std::sort(ids.begin(), ids.end(), [](const FaceIdentity& a, const FaceIdentity& b) {
        return a.low != b.low ? a.low < b.low : a.high < b.high;
    });
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    IdentityTally tally;
    tally.KeepSettled(false);
    // Each ridge registered by two facets, the registrations interleaved.
    std::vector<FaceIdentity> registrations(ids.begin(), ids.end());
    registrations.insert(registrations.end(), ids.begin(), ids.end());
    std::shuffle(registrations.begin(), registrations.end(), random);
    std::map<Key, int> count;
    for (const FaceIdentity& id : registrations) {
        tally.Register(id);
        const int registered = ++count[Key{id.low, id.high}];
        ASSERT_EQ(tally.SeenTwiceOnceRegistered(id), registered == 2);
    }
    // Nothing is kept once every ridge is settled.
    EXPECT_EQ(tally.size(), 0u);
    for (const FaceIdentity& id : ids) EXPECT_TRUE(tally.SeenTwiceOnceRegistered(id));
    // A third registration counts as a first one again.
    tally.Register(ids[0]);
    EXPECT_FALSE(tally.SeenTwiceOnceRegistered(ids[0]));
    EXPECT_EQ(tally.size(), 1u);
}

// Distinct, well spread identities: member i of a sequence, and identities
// that differ from the members in one word only (never members themselves).
FaceIdentity Member(std::uint64_t i) {
    return FaceIdentity{i * 0x9E3779B97F4A7C15ull + 1, (i << 1) * 0xD6E8FEB86659FD93ull};
}
FaceIdentity NonMember(std::uint64_t i) {
    FaceIdentity id = Member(i);
    id.high ^= 1;  // Member's high words are even
    return id;
}

TEST(EngineIdentityBuckets, HoldsExactlyWhatWasAddedThroughEverySplit) {
    // Through a dozen splits, ending with identities still queued.
    constexpr std::uint64_t kCount = (std::uint64_t{1} << 19) + 3 * 256 + 17;
    IdentityBuckets set;
    for (std::uint64_t i = 0; i < kCount; ++i) {
        set.Add(Member(i));
        // Early on, through the first splits, every member so far.
        if (i < 3000 && i % 97 == 0) {
            for (std::uint64_t j = 0; j <= i; ++j) ASSERT_TRUE(set.contains(Member(j))) << j << " of " << i;
            ASSERT_FALSE(set.contains(NonMember(i)));
        }
    }
    EXPECT_EQ(set.size(), kCount);
    std::mt19937_64 random(5);
    for (int k = 0; k < 20000; ++k) {
        const std::uint64_t i = random() % kCount;
        ASSERT_TRUE(set.contains(Member(i))) << i;
        ASSERT_FALSE(set.contains(NonMember(i))) << i;
        ASSERT_FALSE(set.contains(Member(kCount + i))) << i;
    }
    std::uint64_t visited = 0;
    set.ForEach([&](const FaceIdentity&) { ++visited; });
    EXPECT_EQ(visited, kCount);
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(Member(0)));
}

TEST(EngineIdentityBuckets, ACopyStandsAloneAndAClearedSetServesAgain) {
    // Enough members for splits, whose chunks the new buckets take over.
    IdentityBuckets set;
    for (std::uint64_t i = 0; i < 5000; ++i) set.Add(Member(i));
    IdentityBuckets copy = set;
    for (std::uint64_t i = 5000; i < 9000; ++i) copy.Add(Member(i));
    EXPECT_EQ(set.size(), 5000u);
    EXPECT_EQ(copy.size(), 9000u);
    EXPECT_TRUE(set.contains(Member(4999)));
    EXPECT_FALSE(set.contains(Member(5000)));
    for (std::uint64_t i = 0; i < 9000; i += 7) ASSERT_TRUE(copy.contains(Member(i))) << i;
    set.clear();
    for (std::uint64_t i = 100; i < 3100; ++i) set.Add(Member(i));
    EXPECT_EQ(set.size(), 3000u);
    for (std::uint64_t i = 0; i < 3200; ++i) ASSERT_EQ(set.contains(Member(i)), i >= 100 && i < 3100) << i;
}

TEST(EngineCompactIdentitySet, InsertTellsNewFromKnownThroughGrowth) {
    std::mt19937_64 random(9);
    const std::vector<FaceIdentity> ids = Identities(random, 30000);
    CompactIdentitySet known;
    std::set<Key> reference;
    for (int round = 0; round < 90000; ++round) {
        const FaceIdentity& id = ids[random() % ids.size()];
        known.Prefetch(id);
        ASSERT_EQ(known.insert(id), reference.insert({id.low, id.high}).second) << "round " << round;
    }
    EXPECT_EQ(known.size(), reference.size());
    for (const FaceIdentity& id : ids) EXPECT_EQ(known.contains(id), reference.count({id.low, id.high}) == 1);
    // Identities that are not members (none has a low word below 5,000),
    // whatever bits they share with members.
    for (std::uint64_t i = 1; i <= 2000; ++i) EXPECT_FALSE(known.contains(NonMember(i)));
    known.clear();
    EXPECT_EQ(known.size(), 0u);
    EXPECT_TRUE(known.insert(ids[0]));
}

}  // namespace
