// The count of registrations per ridge identity, against a plain map.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include "quorvel/identity_set.h"

namespace {

TEST(EngineIdentityTally, CountsUpToTwoLikeAMapThroughGrowth) {
    std::mt19937_64 random(7);
    std::vector<FaceIdentity> ids;
    // Enough identities to grow the table several times, with the all-zero
    // identity among them (it marks free slots and is kept aside).
    ids.push_back(FaceIdentity{0, 0});
    for (int i = 0; i < 20000; ++i) ids.push_back(FaceIdentity{random(), random()});
    std::map<std::pair<std::uint64_t, std::uint64_t>, int> reference;
    IdentityTally tally;
    for (int round = 0; round < 60000; ++round) {
        const FaceIdentity& id = ids[random() % ids.size()];
        tally.Register(id);
        ++reference[{id.low, id.high}];
    }
    EXPECT_EQ(tally.size(), reference.size());
    for (const FaceIdentity& id : ids) {
        const auto it = reference.find({id.low, id.high});
        const int count = it == reference.end() ? 0 : it->second;
        EXPECT_EQ(tally.SeenTwice(id), count >= 2) << id.low << " " << id.high << " registered " << count;
    }
    tally.clear();
    EXPECT_EQ(tally.size(), 0u);
    EXPECT_FALSE(tally.SeenTwice(ids[1]));
}

TEST(EngineIdentityTally, TheCountBitIsNotPartOfTheKey) {
    // Identities that differ only in the top bit of the high word count as
    // one: that bit holds the count.
    IdentityTally tally;
    const FaceIdentity id{12345, 678};
    const FaceIdentity twin{12345, 678 | (1ull << 63)};
    tally.Register(id);
    EXPECT_FALSE(tally.SeenTwice(twin));
    tally.Register(twin);
    EXPECT_TRUE(tally.SeenTwice(id));
    EXPECT_EQ(tally.size(), 1u);
    // A different low word is a different identity.
    EXPECT_FALSE(tally.SeenTwice(FaceIdentity{12346, 678}));
}

}  // namespace
