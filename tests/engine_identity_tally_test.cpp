// The sets of ridge identities: the count of registrations per identity and
// the set with removal, each against a plain map.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>
#include "quorvel/identity_set.h"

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

}  // namespace
