// Progress reports and cancellation through the callback of the in-memory
// interface, in C++ and in C.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "support/api_region_fixture.h"
#include "quorvel/quorvel_region.h"
#include "quorvel/region.h"
#include "support/data_file.h"

namespace {

TEST(ApiProgress, ReportsEveryIntervalAndLeavesTheRegionAsItIs) {
    const qtest::DataSet data = qtest::SmallZonoidCloud();
    const quorvel::Region plain = api_test::Compute(data);
    ASSERT_EQ(plain.outcome, QUORVEL_OK);
    const std::size_t facets = plain.FacetCount();
    ASSERT_GT(facets, 20u);

    for (std::size_t interval : {std::size_t{1}, std::size_t{7}}) {
        std::vector<std::size_t> calls;
        quorvel::RegionOptions options;
        options.progressInterval = interval;
        options.progress = [&calls](std::size_t found) {
            calls.push_back(found);
            return 0;
        };
        const quorvel::Region reported = api_test::Compute(data, options);
        api_test::ExpectSameRegion(reported, plain, "interval " + std::to_string(interval));
        std::vector<std::size_t> expected;
        for (std::size_t k = interval; k <= facets; k += interval) expected.push_back(k);
        EXPECT_EQ(calls, expected) << "interval " << interval;
    }
}

TEST(ApiProgress, NonZeroReturnCancelsAtOnce) {
    std::size_t calls = 0;
    quorvel::RegionOptions options;
    options.progressInterval = 2;
    options.progress = [&calls](std::size_t) { return ++calls == 3 ? 1 : 0; };
    const quorvel::Region region = api_test::Compute(qtest::SmallZonoidCloud(), options);
    EXPECT_EQ(region.outcome, QUORVEL_CANCELLED);
    EXPECT_FALSE(region.Computed());
    EXPECT_EQ(region.FacetCount(), 0u);
    EXPECT_EQ(region.VertexCount(), 0u);
    EXPECT_EQ(calls, 3u);
}

// The C callback: counts its calls in the caller's data and asks to stop at
// the call given there.
struct StopAt {
    std::size_t calls = 0;
    std::size_t stopCall = 0;
    std::size_t lastFound = 0;
};

int CountAndStop(size_t found, void* user) {
    StopAt* state = static_cast<StopAt*>(user);
    state->lastFound = found;
    return ++state->calls == state->stopCall ? -1 : 0;
}

TEST(ApiProgress, CCallbackGetsItsDataAndCancels) {
    const qtest::DataSet data = qtest::SmallZonoidCloud();
    const std::vector<float> flat = api_test::FlatPoints(data);
    const int n = static_cast<int>(data.points.size());

    StopAt stop;
    stop.stopCall = 2;
    QuorvelRegion* region = reinterpret_cast<QuorvelRegion*>(&stop);  // must be overwritten
    EXPECT_EQ(QuorvelComputeRegion(flat.data(), n, 3, "zonoid", 0.3f, nullptr, 0, CountAndStop, &stop, 5, &region),
              QUORVEL_CANCELLED);
    EXPECT_EQ(region, nullptr);
    EXPECT_EQ(stop.calls, 2u);
    EXPECT_EQ(stop.lastFound, 10u);

    StopAt never;  // stopCall 0 is never reached
    ASSERT_EQ(QuorvelComputeRegion(flat.data(), n, 3, "zonoid", 0.3f, nullptr, 0, CountAndStop, &never, 5, &region),
              QUORVEL_OK);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(never.calls, QuorvelRegionFacetCount(region) / 5);
    QuorvelReleaseRegion(region);
}

}  // namespace
