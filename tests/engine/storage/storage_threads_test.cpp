// The threads' shared pieces of storage: a holder of threads stops and joins
// them however its scope is left, and a set split into locked shards tells
// each identity new exactly once when several threads insert it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/storage/compact_identity_set.h"
#include "engine/storage/joined_threads.h"
#include "engine/storage/sharded_set.h"

namespace {

TEST(JoinerOnThreads, LeavingByAnExceptionStopsAndJoins) {
    std::atomic<bool> stop{false};
    std::atomic<int> ended{0};
    EXPECT_THROW(
        {
            JoinedThreads threads([&stop] { stop = true; });
            for (int t = 0; t < 3; ++t) {
                ASSERT_TRUE(threads.Start([&] {
                    // Bounded, so that a holder that does not stop them fails
                    // the test instead of hanging it.
                    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                    while (!stop.load() && std::chrono::steady_clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                    ++ended;
                }));
            }
            EXPECT_EQ(threads.Count(), 3u);
            throw std::runtime_error("the caller failed");
        },
        std::runtime_error);
    // Every thread saw the stop and was joined before the scope was left.
    EXPECT_TRUE(stop.load());
    EXPECT_EQ(ended.load(), 3);
}

TEST(JoinerOnThreads, WorkThatEndsIsNotStopped) {
    bool stopped = false;
    std::atomic<int> done{0};
    {
        JoinedThreads threads([&stopped] { stopped = true; });
        for (int t = 0; t < 4; ++t) ASSERT_TRUE(threads.Start([&done] { ++done; }));
        threads.Join();
    }
    EXPECT_FALSE(stopped);
    EXPECT_EQ(done.load(), 4);
}

TEST(ShardedSetOnThreads, EachIdentityIsNewOnce) {
    // Four threads insert the same 20,000 identities in different orders
    // (multipliers prime to the count make each order a permutation).
    constexpr std::uint64_t kCount = 20000;
    constexpr std::uint64_t kMultipliers[] = {1, 3, 7, 9};
    ShardedSet<CompactIdentitySet> set;
    std::vector<std::atomic<int>> timesNew(kCount);
    {
        JoinedThreads threads;
        for (std::uint64_t t = 0; t < 4; ++t) {
            ASSERT_TRUE(threads.Start([&, t] {
                for (std::uint64_t k = 0; k < kCount; ++k) {
                    const std::uint64_t i = (k * kMultipliers[t] + t * 977) % kCount;
                    const FaceIdentity id{i * 0x9E3779B97F4A7C15ull + 1, i};
                    if (set.With(id, [&](CompactIdentitySet& s) { return s.insert(id); })) ++timesNew[i];
                }
            }));
        }
        threads.Join();
    }
    for (std::uint64_t i = 0; i < kCount; ++i) ASSERT_EQ(timesNew[i].load(), 1) << i;
}

}  // namespace
