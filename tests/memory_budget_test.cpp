// A computation that needs more memory than it may take stops with
// QUORVEL_OUT_OF_MEMORY, says how far it came, and leaves no facet.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>
#include "api_region_fixture.h"
#include "driver/memory_budget.h"

namespace {

TEST(MemoryBudget, ReadsTheResidentSizeAndTheMemoryAvailable) {
    const std::size_t before = quorvel::detail::ResidentBytes();
    ASSERT_GT(before, 0u);
    std::vector<char> touched(64u << 20);
    std::memset(touched.data(), 1, touched.size());
    EXPECT_GE(quorvel::detail::ResidentBytes(), before + (48u << 20));
    EXPECT_GT(quorvel::detail::AvailableBytes(), 0u);
    EXPECT_FALSE(quorvel::detail::MemoryBudget(std::numeric_limits<std::size_t>::max()).Exceeded());
}

// Data whose computations take tens of megabytes: in general position (the
// walks), and listed twice (the tied method).
struct Heavy {
    const char* name;
    qtest::DataSet data;
};

std::vector<Heavy> HeavyCases() {
    std::vector<Heavy> cases{{"cloud", api_test::RandomData("ECH", 0.2f, 3, 30, 7u)},
                             {"doubled", api_test::RandomData("zonoid", 0.3f, 3, 150, 8u)}};
    auto& twice = cases[1].data.points;
    const auto once = twice;
    twice.insert(twice.end(), once.begin(), once.end());
    return cases;
}

TEST(MemoryBudget, ALimitStopsTheComputationCleanly) {
    for (const Heavy& c : HeavyCases()) {
        quorvel::RegionOptions limited;
        limited.memoryLimit = 2u << 20;
        const quorvel::Region stopped = api_test::Compute(c.data, limited);
        EXPECT_EQ(stopped.outcome, QUORVEL_OUT_OF_MEMORY) << c.name;
        EXPECT_EQ(stopped.FacetCount(), 0u) << c.name;
        EXPECT_TRUE(stopped.vertices.empty()) << c.name;
        EXPECT_NE(stopped.message.find("past its limit of 2 MB"), std::string::npos) << c.name << stopped.message;
        // The routes that need no listing of the region.
        EXPECT_NE(stopped.message.find("quorvel depth"), std::string::npos) << c.name << stopped.message;

        quorvel::RegionOptions unlimited;
        unlimited.memoryLimit = std::numeric_limits<std::size_t>::max();
        const quorvel::Region whole = api_test::Compute(c.data, unlimited);
        EXPECT_TRUE(whole.Computed()) << c.name << " " << whole.outcome;
        EXPECT_GT(whole.FacetCount(), 1000u) << c.name;
    }
}

// The caller's progress is still called, and its cancellation still wins
// over the watch.
TEST(MemoryBudget, TheCallersProgressStillCancels) {
    quorvel::RegionOptions options;
    std::size_t calls = 0;
    options.progress = [&](std::size_t) { return ++calls == 2 ? 1 : 0; };
    const quorvel::Region region = api_test::Compute(HeavyCases()[0].data, options);
    EXPECT_EQ(region.outcome, QUORVEL_CANCELLED);
    EXPECT_EQ(calls, 2u);
}

}  // namespace
