// The walk on several threads: the same region, bit for bit, for 1, 2, 4 and
// 8 threads, equal as a set of facets to the sequential double-precision
// walk's, passing the geometric oracle; progress reported from the calling
// thread with growing counts, and cancellation from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/api_region_fixture.h"
#include "driver/region_engine.h"
#include "engine/setup/process_ag.h"
#include "quorvel/region.h"
#include "support/check_suite.h"
#include "support/point_cloud.h"
#include "support/random_data_set.h"

namespace {

struct ParallelCase {
    const char* notion;
    float alpha;
    int dimension;
    int pointCount;
    std::uint32_t seed;
};

std::string Name(const ParallelCase& c) {
    std::string notion = c.notion;
    if (notion == "ECH*") notion = "ECHstar";
    return notion + "_d" + std::to_string(c.dimension) + "_n" + std::to_string(c.pointCount);
}

qtest::DataSet MakeData(const ParallelCase& c) { return qtest::RandomDataSet(c, c.seed + 1); }

quorvel::Region WithThreads(const qtest::DataSet& data, int threads) {
    quorvel::RegionOptions options;
    options.threads = threads;
    return api_test::Compute(data, options);
}

// The sequential double-precision walk's region, through the engine.
quorvel::Region SequentialPrecise(const qtest::DataSet& data) {
    std::vector<Point> points;
    for (const auto& row : data.points) {
        Point p(data.dimension);
        p.coordinates.assign(row.begin(), row.end());
        points.push_back(std::move(p));
    }
    const int n = static_cast<int>(points.size());
    ProcessAg engine(data.notion, data.alpha, data.dimension, n, std::move(points), data.weights, /*useGlobals=*/false);
    engine.compactFacets = true;
    engine.keepOrders = false;
    engine.precision = ProcessAg::Precision::Double;
    quorvel::detail::RunEngine(engine);
    quorvel::Region region;
    quorvel::detail::TakeResults(engine, region);
    return region;
}

// Two numbers of a region rounded from sums in double precision that may
// add the same terms in another order: at most two units in the last place
// of the larger apart.
bool Close(float a, float b, float scale = 0.0f) {
    scale = std::max({scale, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= 2.0f * (std::nextafter(scale, INFINITY) - scale) + 1e-30f;
}

bool CloseRows(const float* a, const float* b, std::size_t d) {
    for (std::size_t k = 0; k < d; ++k) {
        if (!Close(a[k], b[k])) return false;
    }
    return true;
}

bool SameFacet(const quorvel::FacetView& a, const quorvel::FacetView& b, std::size_t d) {
    // A constant is a normal's product with a point: its rounding is that of
    // the point's size.
    float size = 0.0f;
    for (std::size_t k = 0; k < a.vertexCount * d; ++k) size = std::max(size, std::fabs(a.vertices[k]));
    if (!CloseRows(a.normal, b.normal, d) || !Close(a.constant, b.constant, size) || a.vertexCount != b.vertexCount) {
        return false;
    }
    std::vector<bool> used(b.vertexCount, false);
    for (std::size_t i = 0; i < a.vertexCount; ++i) {
        bool matched = false;
        for (std::size_t j = 0; j < b.vertexCount && !matched; ++j) {
            if (used[j] || !CloseRows(a.vertices + i * d, b.vertices + j * d, d)) continue;
            used[j] = true;
            matched = true;
        }
        if (!matched) return false;
    }
    return true;
}

// Pairs every facet of `a` with its own facet of `b`; the number of facets
// of `a` left without one, and how many pairs agree bit for bit.
struct Pairing {
    std::size_t unmatched = 0;
    std::size_t identical = 0;
};

// A facet's vertices as bits, in ascending order (the walks may list them
// from another first vertex).
std::vector<std::vector<std::uint32_t>> VertexBits(const quorvel::FacetView& f, std::size_t d) {
    std::vector<std::vector<std::uint32_t>> vertices;
    for (std::size_t k = 0; k < f.vertexCount; ++k) vertices.push_back(api_test::Bits(f.vertices + k * d, d));
    std::sort(vertices.begin(), vertices.end());
    return vertices;
}

Pairing PairFacets(const quorvel::Region& a, const quorvel::Region& b) {
    const auto d = static_cast<std::size_t>(a.dimension);
    Pairing pairing;
    std::vector<bool> used(b.FacetCount(), false);
    for (std::size_t i = 0; i < a.FacetCount(); ++i) {
        const quorvel::FacetView fa = a.FacetAt(i);
        bool matched = false;
        for (std::size_t j = 0; j < b.FacetCount() && !matched; ++j) {
            if (used[j]) continue;
            const quorvel::FacetView fb = b.FacetAt(j);
            if (!SameFacet(fa, fb, d)) continue;
            used[j] = true;
            matched = true;
            const bool bits = api_test::Bits(fa.normal, d) == api_test::Bits(fb.normal, d) &&
                              api_test::Bits(&fa.constant, 1) == api_test::Bits(&fb.constant, 1) &&
                              VertexBits(fa, d) == VertexBits(fb, d);
            if (bits) ++pairing.identical;
        }
        if (!matched) ++pairing.unmatched;
    }
    return pairing;
}

class ParallelWalk : public testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelWalk, SameRegionForEveryThreadCount) {
    const qtest::DataSet data = MakeData(GetParam());
    const quorvel::Region one = WithThreads(data, 1);
    ASSERT_EQ(one.outcome, QUORVEL_OK_ROBUST) << one.message;
    ASSERT_GT(one.FacetCount(), 0u);
    for (int threads : {2, 4, 8}) {
        api_test::ExpectSameRegion(WithThreads(data, threads), one, std::to_string(threads) + " threads");
    }

    // The sequential double-precision walk finds the same facets in its own
    // order; its sums add the points of equal weight in the order its path
    // left them, so a number may differ in its last place.
    const quorvel::Region sequential = SequentialPrecise(data);
    ASSERT_EQ(sequential.outcome, QUORVEL_OK_ROBUST);
    ASSERT_EQ(one.FacetCount(), sequential.FacetCount());
    const Pairing pairing = PairFacets(one, sequential);
    EXPECT_EQ(pairing.unmatched, 0u);
    // Most agree to the bit (a check that the pairing is not loose).
    EXPECT_GE(pairing.identical * 2, one.FacetCount()) << pairing.identical << " of " << one.FacetCount();

    // And the region is the data's, checked independently of the walk.
    qtest::CheckSelection checks;
    checks.hull = data.points.size() <= 8;
    const std::string failed = qtest::FailedChecks(qtest::RunRegionChecks(api_test::ToOracleRegion(one), data, checks));
    EXPECT_TRUE(failed.empty()) << failed;
}

INSTANTIATE_TEST_SUITE_P(
    Clouds, ParallelWalk,
    testing::Values(ParallelCase{"zonoid", 0.3f, 2, 60, 11}, ParallelCase{"geometrical", 0.9f, 2, 40, 12},
                    ParallelCase{"ECH", 0.2f, 2, 50, 13}, ParallelCase{"zonoid", 0.3f, 3, 30, 21},
                    ParallelCase{"zonoid", 0.5f, 3, 8, 24}, ParallelCase{"ECH*", 0.3f, 3, 12, 22},
                    ParallelCase{"general", 0.0f, 3, 10, 23}, ParallelCase{"zonoid", 0.2f, 4, 14, 31},
                    ParallelCase{"geometrical", 0.7f, 4, 9, 32}, ParallelCase{"zonoid", 0.4f, 5, 9, 41}),
    [](const testing::TestParamInfo<ParallelCase>& info) { return Name(info.param); });

// Regions large enough for their checks and vertices to run on the threads
// too: the same region, bit for bit, as on one thread, which checks and
// computes the vertices on the calling thread.
class ParallelReplay : public testing::TestWithParam<ParallelCase> {};

TEST_P(ParallelReplay, SameRegionAsOnOneThread) {
    const qtest::DataSet data = MakeData(GetParam());
    const quorvel::Region one = WithThreads(data, 1);
    ASSERT_EQ(one.outcome, QUORVEL_OK_ROBUST) << one.message;
    ASSERT_GE(one.FacetCount(), ProcessAg::kFewestReplayFacets);
    for (int threads : {2, 8}) {
        api_test::ExpectSameRegion(WithThreads(data, threads), one, std::to_string(threads) + " threads");
    }
    qtest::CheckSelection checks;
    checks.hull = false;
    const std::string failed = qtest::FailedChecks(qtest::RunRegionChecks(api_test::ToOracleRegion(one), data, checks));
    EXPECT_TRUE(failed.empty()) << failed;
}

INSTANTIATE_TEST_SUITE_P(Clouds, ParallelReplay,
                         testing::Values(ParallelCase{"zonoid", 0.3f, 3, 100, 71},
                                         ParallelCase{"zonoid", 0.3f, 4, 40, 71}),
                         [](const testing::TestParamInfo<ParallelCase>& info) { return Name(info.param); });

// Cancelled in the vertex phase on the threads: nothing of the region is left.
TEST(ParallelReplayProgress, VertexPhaseCancels) {
    quorvel::RegionOptions options;
    options.threads = 4;
    options.progressInterval = 256;
    std::vector<std::size_t> vertexCounts;
    options.phaseProgress = [&](quorvel::RegionPhase phase, std::size_t count) {
        if (phase != quorvel::RegionPhase::kVertices) return 0;
        // The first call starts the phase; the next reports facets done.
        vertexCounts.push_back(count);
        return vertexCounts.size() == 2 ? 1 : 0;
    };
    const quorvel::Region region = api_test::Compute(MakeData(ParallelCase{"zonoid", 0.3f, 3, 100, 71}), options);
    EXPECT_EQ(region.outcome, QUORVEL_CANCELLED);
    EXPECT_EQ(region.FacetCount(), 0u);
    EXPECT_EQ(region.VertexCount(), 0u);
    ASSERT_EQ(vertexCounts.size(), 2u);
    EXPECT_GT(vertexCounts.back(), 0u);
}

qtest::DataSet LargerCloud() { return MakeData(ParallelCase{"zonoid", 0.3f, 3, 40, 51}); }

// Every report comes from the calling thread, with a count that grows by
// multiples of the interval up to the last one the region reaches.
TEST(ParallelWalkProgress, CountsGrowOnTheCallingThread) {
    const qtest::DataSet data = LargerCloud();
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> calls;
    bool otherThread = false;
    quorvel::RegionOptions options;
    options.threads = 4;
    options.progressInterval = 16;
    options.progress = [&](std::size_t found) {
        calls.push_back(found);
        otherThread = otherThread || std::this_thread::get_id() != caller;
        return 0;
    };
    const quorvel::Region region = api_test::Compute(data, options);
    ASSERT_EQ(region.outcome, QUORVEL_OK_ROBUST);
    EXPECT_FALSE(otherThread);
    ASSERT_FALSE(calls.empty());
    for (std::size_t k = 0; k < calls.size(); ++k) {
        EXPECT_EQ(calls[k] % 16, 0u) << calls[k];
        if (k > 0) {
            EXPECT_GT(calls[k], calls[k - 1]);
        }
    }
    EXPECT_EQ(calls.back(), region.FacetCount() - region.FacetCount() % 16);
    api_test::ExpectSameRegion(region, WithThreads(data, 4), "with and without progress");
}

TEST(ParallelWalkProgress, NonZeroReturnCancels) {
    for (int threads : {1, 2, 8}) {
        std::size_t calls = 0;
        quorvel::RegionOptions options;
        options.threads = threads;
        options.progressInterval = 4;
        // The calling thread reports as it polls the walk's count, so a fast
        // walk may be done before a second report: the first one cancels.
        options.progress = [&calls](std::size_t) {
            ++calls;
            return 1;
        };
        const quorvel::Region region = api_test::Compute(LargerCloud(), options);
        EXPECT_EQ(region.outcome, QUORVEL_CANCELLED) << threads;
        EXPECT_EQ(region.FacetCount(), 0u) << threads;
        EXPECT_EQ(region.VertexCount(), 0u) << threads;
        EXPECT_EQ(calls, 1u) << threads;
    }
}

TEST(ParallelWalkProgress, PhaseCallbackCancelsTheWalk) {
    quorvel::RegionOptions options;
    options.threads = 4;
    options.progressInterval = 8;
    std::vector<std::size_t> walkCounts;
    options.phaseProgress = [&](quorvel::RegionPhase phase, std::size_t count) {
        if (phase != quorvel::RegionPhase::kWalk) return 0;
        walkCounts.push_back(count);
        return count >= 16 ? 1 : 0;
    };
    const quorvel::Region region = api_test::Compute(LargerCloud(), options);
    EXPECT_EQ(region.outcome, QUORVEL_CANCELLED);
    EXPECT_EQ(region.FacetCount(), 0u);
    ASSERT_GE(walkCounts.size(), 2u);
    EXPECT_TRUE(std::is_sorted(walkCounts.begin(), walkCounts.end()));
}

// Data not in general position break the parallel walk down or fail its
// checks: the sequential walks and the tied method then give the region
// they give without threads.
TEST(ParallelWalkFallback, TiedDataGiveTheSequentialRegion) {
    qtest::DataSet data = MakeData(ParallelCase{"zonoid", 0.3f, 3, 15, 61});
    const auto once = data.points;
    data.points.insert(data.points.end(), once.begin(), once.end());
    const quorvel::Region sequential = WithThreads(data, 0);
    ASSERT_TRUE(sequential.Computed()) << sequential.message;
    api_test::ExpectSameRegion(WithThreads(data, 4), sequential, "points given twice");
}

}  // namespace
