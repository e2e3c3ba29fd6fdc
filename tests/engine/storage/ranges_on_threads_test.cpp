// Work split into ranges on threads: the ranges cover every index once, a
// false or a throw from one range comes back to the caller, and the sort on
// threads gives std::sort's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/storage/ranges_on_threads.h"

namespace {

TEST(RangesOnThreads, CoverEveryIndexOnceAndReportFailures) {
    for (std::size_t parts : {1u, 3u, 8u}) {
        std::vector<std::atomic<int>> seen(1001);
        EXPECT_TRUE(RangesOnThreads(seen.size(), parts, [&](std::size_t begin, std::size_t end, std::size_t part) {
            EXPECT_LT(part, parts);
            for (std::size_t i = begin; i < end; ++i) ++seen[i];
            return true;
        }));
        for (const auto& s : seen) ASSERT_EQ(s.load(), 1) << parts;
        EXPECT_FALSE(RangesOnThreads(100, parts, [](std::size_t, std::size_t end, std::size_t) { return end != 100; }));
        EXPECT_THROW(RangesOnThreads(100, parts,
                                     [](std::size_t begin, std::size_t, std::size_t) -> bool {
                                         if (begin == 0) throw std::runtime_error("range failed");
                                         return true;
                                     }),
                     std::runtime_error);
    }
}

TEST(RangesOnThreads, SortGivesTheOneOrder) {
    std::mt19937_64 rng(17);
    std::vector<std::uint64_t> values(300001);
    for (auto& v : values) v = rng() % 100000;  // with repeats
    std::vector<std::uint64_t> expected = values;
    std::sort(expected.begin(), expected.end());
    for (int threads : {1, 3, 8}) {
        std::vector<std::uint64_t> sorted = values;
        SortOnThreads(sorted, threads, [](std::uint64_t a, std::uint64_t b) { return a < b; });
        EXPECT_TRUE(sorted == expected) << threads;
    }
}

}  // namespace
