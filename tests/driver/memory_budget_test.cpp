// A computation that needs more memory than it may take stops with
// QUORVEL_OUT_OF_MEMORY, says how far it came, and leaves no facet.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>
#include <vector>
#include "support/api_region_fixture.h"
#include "quorvel/memory_budget.h"
#include "support/temp_dir.h"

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

// The limits of control groups, version 1 and 2, at any level of nesting,
// read from a fake cgroup root: the least room left over the group and its
// ancestors counts; "max" and version 1's "no limit" number are none.
TEST(MemoryBudget, ReadsTheLimitsOfNestedControlGroups) {
    qtest::TempDir root;
    const auto put = [&](const std::string& file, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(root.Prefix() + file).parent_path());
        std::ofstream(root.Prefix() + file) << text << "\n";
    };
    const std::string base = root.Prefix().substr(0, root.Prefix().size() - 1);
    using quorvel::detail::GroupRoomLeft;
    const std::size_t none = std::numeric_limits<std::size_t>::max();

    // Version 2: the limit two levels up binds (300 - 120), not the group's own "max".
    put("user.slice/memory.max", "300");
    put("user.slice/memory.current", "120");
    put("user.slice/job/memory.max", "max");
    put("user.slice/job/memory.current", "100");
    put("user.slice/job/step/memory.max", "1000");
    put("user.slice/job/step/memory.current", "50");
    EXPECT_EQ(GroupRoomLeft("0::/user.slice/job/step\n", base), 180u);
    EXPECT_EQ(GroupRoomLeft("0::/user.slice/job\n", base), 180u);
    // Inside a namespace the group is the mount's root.
    put("memory.max", "5000");
    put("memory.current", "1000");
    EXPECT_EQ(GroupRoomLeft("0::/\n", base), 4000u);

    // Version 1, the memory controller among others; "no limit" is a number near 2^63.
    put("memory/batch/memory.limit_in_bytes", "9223372036854771712");
    put("memory/batch/memory.usage_in_bytes", "10");
    put("memory/batch/task/memory.limit_in_bytes", "104857600");
    put("memory/batch/task/memory.usage_in_bytes", "4857600");
    EXPECT_EQ(GroupRoomLeft("12:cpu,cpuacct:/other\n7:memory,hugetlb:/batch/task\n", base), 100000000u);
    EXPECT_EQ(GroupRoomLeft("7:memory:/batch\n", base), none);
    // A group without files, or no memory group at all: no limit.
    EXPECT_EQ(GroupRoomLeft("3:cpu:/x\n", base), none);
    EXPECT_EQ(GroupRoomLeft("", base), none);
    EXPECT_EQ(GroupRoomLeft("garbage\n0::/missing/group\n", base + "/nowhere"), none);
}

// The memory available is followed as the computation goes: when others
// take it, the budget stops before the system runs out, though the
// computation itself stayed within its limit.
TEST(MemoryBudget, StopsWhenTheMemoryAvailableFallsBelowItsReserve) {
    std::size_t available = std::size_t{40} << 30;
    quorvel::detail::MemoryBudget budget(std::size_t{1} << 40, [&available] { return available; });
    const auto wait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(120)); };
    wait();
    EXPECT_FALSE(budget.Exceeded());
    available = std::size_t{5} << 30;  // above a tenth of the start
    wait();
    EXPECT_FALSE(budget.Exceeded());
    available = std::size_t{3} << 30;  // below it
    wait();
    EXPECT_TRUE(budget.Exceeded());
    EXPECT_NE(budget.Describe(7).find("the system had 3.22 GB left, below the reserve of 4.29 GB"), std::string::npos)
        << budget.Describe(7);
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
