// The phase-aware progress callback of the in-memory interface: called in
// every phase, in their order, with counts that never go back, and able to
// cancel in each phase; in C++ and in C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "support/api_region_fixture.h"
#include "quorvel/quorvel_region.h"
#include "quorvel/region.h"
#include "support/data_file.h"
#include "support/tied_region_run.h"  // RealTable

namespace {

using quorvel::RegionPhase;
using Call = std::pair<RegionPhase, std::size_t>;

// Tied measurements (heights and weights in whole units): the first walk
// breaks down and the region is walked again.
qtest::DataSet Women() { return qtest::RealTable("women.csv", {0, 1}, "zonoid", 0.1f); }

std::vector<Call> Record(const qtest::DataSet& data, std::size_t interval, quorvel::Region* region,
                         std::vector<std::size_t>* plainCalls = nullptr) {
    std::vector<Call> calls;
    quorvel::RegionOptions options;
    options.progressInterval = interval;
    options.phaseProgress = [&calls](RegionPhase phase, std::size_t count) {
        calls.emplace_back(phase, count);
        return 0;
    };
    if (plainCalls != nullptr) {
        options.progress = [plainCalls](std::size_t found) {
            plainCalls->push_back(found);
            return 0;
        };
    }
    *region = api_test::Compute(data, options);
    return calls;
}

// The calls of one computation: set-up first, then walks each followed by
// their vertices; the walk's counts never go back, even when it is redone;
// a vertex phase starts with the facets found and counts the facets done up
// to them.
void ExpectWellOrdered(const std::vector<Call>& calls, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), Call(RegionPhase::kSetUp, 0));
    std::size_t walkCount = 0;
    std::size_t facetsFound = 0;
    std::size_t verticesDone = 0;
    RegionPhase phase = RegionPhase::kSetUp;
    for (std::size_t i = 1; i < calls.size(); ++i) {
        const auto [p, count] = calls[i];
        if (p == RegionPhase::kSetUp) ADD_FAILURE() << "set-up again at call " << i;
        if (p == RegionPhase::kWalk) {
            EXPECT_GE(count, walkCount) << "call " << i;
            walkCount = count;
        }
        if (p == RegionPhase::kVertices) {
            if (phase != RegionPhase::kVertices) {
                // The walk's facets are checked before their vertices.
                EXPECT_EQ(phase, RegionPhase::kChecks) << "vertices without a checked walk before, call " << i;
                facetsFound = count;
                verticesDone = 0;
            } else {
                EXPECT_GT(count, verticesDone) << "call " << i;
                EXPECT_LE(count, facetsFound) << "call " << i;
                verticesDone = count;
            }
        }
        phase = p;
    }
}

TEST(ApiPhaseProgress, EveryPhaseInOrderAndTheRegionAsWithout) {
    const qtest::DataSet data = qtest::SmallZonoidCloud();
    const quorvel::Region plain = api_test::Compute(data);
    ASSERT_EQ(plain.outcome, QUORVEL_OK);
    for (const std::size_t interval : {std::size_t{1}, std::size_t{7}}) {
        quorvel::Region region;
        const std::vector<Call> calls = Record(data, interval, &region);
        api_test::ExpectSameRegion(region, plain, "interval " + std::to_string(interval));
        ExpectWellOrdered(calls, "interval " + std::to_string(interval));
        // In general position the first walk gives the region: set-up, walk
        // start, the walk's calls, vertex start with every facet, the vertex
        // calls.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[1], Call(RegionPhase::kWalk, 0));
        const std::size_t facets = plain.FacetCount();
        std::vector<Call> expected{{RegionPhase::kSetUp, 0}, {RegionPhase::kWalk, 0}};
        for (std::size_t k = interval; k <= facets; k += interval) expected.emplace_back(RegionPhase::kWalk, k);
        expected.emplace_back(RegionPhase::kChecks, facets);
        expected.emplace_back(RegionPhase::kVertices, facets);
        for (std::size_t k = interval; k <= facets; k += interval) expected.emplace_back(RegionPhase::kVertices, k);
        expected.emplace_back(RegionPhase::kChecks, facets);
        EXPECT_EQ(calls, expected) << "interval " << interval;
    }
}

TEST(ApiPhaseProgress, ARedoneWalkDoesNotCountAgainFromOne) {
    const qtest::DataSet data = Women();
    quorvel::Region region;
    std::vector<std::size_t> plainCalls;
    const std::vector<Call> calls = Record(data, 1, &region, &plainCalls);
    ASSERT_EQ(region.outcome, QUORVEL_OK_ROBUST) << region.message;
    ExpectWellOrdered(calls, "women");
    // At every facet one call: more calls than facets when the walk was redone.
    ASSERT_GT(plainCalls.size(), region.FacetCount()) << "the walk was not redone; the case no longer shows the fault";
    for (std::size_t i = 1; i < plainCalls.size(); ++i) EXPECT_GE(plainCalls[i], plainCalls[i - 1]) << i;
}

TEST(ApiPhaseProgress, CancelsInEveryPhase) {
    const qtest::DataSet data = qtest::SmallZonoidCloud();
    for (const RegionPhase stopIn : {RegionPhase::kSetUp, RegionPhase::kWalk, RegionPhase::kVertices}) {
        std::size_t callsAfter = 0;
        bool stopped = false;
        quorvel::RegionOptions options;
        options.progressInterval = 3;
        options.phaseProgress = [&](RegionPhase phase, std::size_t count) {
            if (stopped) ++callsAfter;
            // Stops on the first call of the phase that reports progress
            // (past its start), or at the set-up's only call.
            if (phase == stopIn && (phase == RegionPhase::kSetUp || count == 3)) stopped = true;
            return stopped ? 1 : 0;
        };
        const quorvel::Region region = api_test::Compute(data, options);
        EXPECT_TRUE(stopped) << static_cast<int>(stopIn);
        EXPECT_EQ(region.outcome, QUORVEL_CANCELLED) << static_cast<int>(stopIn);
        EXPECT_EQ(region.FacetCount(), 0u);
        EXPECT_EQ(region.VertexCount(), 0u);
        EXPECT_EQ(callsAfter, 0u) << "called again after a cancel, phase " << static_cast<int>(stopIn);
    }
}

// A lattice with every point given twice: the walks break down and the tied
// method computes the region.
qtest::DataSet DoubledLattice() {
    qtest::DataSet data;
    data.notion = "zonoid";
    data.alpha = 0.2f;
    data.dimension = 3;
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 3; ++k) data.points.push_back({float(i), float(j), float(k)});
    return data;
}

// The tied method names its own phases: its walk counts pieces of facets,
// not facets, its merging counts the pieces done up to those walked, and
// its region is checked; a cancel in the merging or the checks, even one
// that is not repeated, ends the computation there.
TEST(ApiPhaseProgress, TheTiedMethodCountsPiecesAndCancelsInEveryPhase) {
    const qtest::DataSet data = DoubledLattice();
    quorvel::Region region;
    const std::vector<Call> calls = Record(data, 16, &region);
    ASSERT_EQ(region.outcome, QUORVEL_OK_ROBUST) << region.message;
    std::vector<RegionPhase> order;
    std::size_t walked = 0;
    std::size_t merged = 0;
    for (const auto& [phase, count] : calls) {
        const bool starts = order.empty() || order.back() != phase;
        if (starts) order.push_back(phase);
        if (phase == RegionPhase::kTiedWalk) walked = std::max(walked, count);
        if (phase != RegionPhase::kTiedMerge) continue;
        if (starts) {
            // It starts with every piece walked: past the last count reported.
            EXPECT_GE(count, walked);
            EXPECT_LT(count, walked + 16);
            merged = count;
        } else {
            EXPECT_LE(count, merged);
        }
    }
    const auto tied = std::find(order.begin(), order.end(), RegionPhase::kTiedWalk);
    ASSERT_NE(tied, order.end()) << "the tied method was not used; the case no longer shows it";
    EXPECT_EQ(std::vector<RegionPhase>(tied, order.end()),
              (std::vector<RegionPhase>{RegionPhase::kTiedWalk, RegionPhase::kTiedMerge, RegionPhase::kChecks}));
    EXPECT_GT(walked, region.FacetCount());

    for (const RegionPhase stopIn : {RegionPhase::kTiedMerge, RegionPhase::kChecks}) {
        bool merging = false;
        bool stopped = false;
        std::size_t callsAfter = 0;
        quorvel::RegionOptions options;
        options.progressInterval = 16;
        // Returns 1 once: at the merging's first call, or at the first call
        // of the checks after it.
        options.phaseProgress = [&](RegionPhase phase, std::size_t) {
            if (stopped) {
                ++callsAfter;
                return 0;
            }
            if (phase == RegionPhase::kTiedMerge) merging = true;
            stopped = merging && phase == stopIn;
            return stopped ? 1 : 0;
        };
        const quorvel::Region cancelled = api_test::Compute(data, options);
        EXPECT_TRUE(stopped) << static_cast<int>(stopIn);
        EXPECT_EQ(cancelled.outcome, QUORVEL_CANCELLED) << static_cast<int>(stopIn);
        EXPECT_EQ(cancelled.FacetCount(), 0u);
        EXPECT_EQ(callsAfter, 0u) << "called again after a cancel, phase " << static_cast<int>(stopIn);
    }
}

struct PhaseLog {
    std::vector<std::pair<int, std::size_t>> calls;
    int stopPhase = -1;
};

int LogAndStop(int phase, size_t count, void* user) {
    auto* log = static_cast<PhaseLog*>(user);
    // Stops at the first call after the phase's start.
    const bool inPhase = !log->calls.empty() && log->calls.back().first == phase;
    log->calls.emplace_back(phase, count);
    return phase == log->stopPhase && inPhase ? 1 : 0;
}

TEST(ApiPhaseProgress, CCallbackNamesThePhaseAndCancelsTheVertices) {
    const qtest::DataSet data = qtest::SmallZonoidCloud();
    const std::vector<float> flat = api_test::FlatPoints(data);
    const int n = static_cast<int>(data.points.size());

    PhaseLog all;
    QuorvelRegion* region = nullptr;
    ASSERT_EQ(
        QuorvelComputeRegionWithPhases(flat.data(), n, 3, "zonoid", 0.3f, nullptr, 0, LogAndStop, &all, 4, &region),
        QUORVEL_OK);
    ASSERT_NE(region, nullptr);
    const std::size_t facets = QuorvelRegionFacetCount(region);
    QuorvelReleaseRegion(region);
    ASSERT_FALSE(all.calls.empty());
    EXPECT_EQ(all.calls.front(), std::make_pair(QUORVEL_PHASE_SET_UP, std::size_t{0}));
    EXPECT_EQ(all.calls.back(), std::make_pair(QUORVEL_PHASE_CHECKS, facets));
    EXPECT_EQ(all.calls[all.calls.size() - 2], std::make_pair(QUORVEL_PHASE_VERTICES, facets / 4 * 4));

    PhaseLog stop;
    stop.stopPhase = QUORVEL_PHASE_VERTICES;
    region = reinterpret_cast<QuorvelRegion*>(&stop);  // must be overwritten
    EXPECT_EQ(
        QuorvelComputeRegionWithPhases(flat.data(), n, 3, "zonoid", 0.3f, nullptr, 0, LogAndStop, &stop, 4, &region),
        QUORVEL_CANCELLED);
    EXPECT_EQ(region, nullptr);
    EXPECT_EQ(stop.calls.back(), std::make_pair(QUORVEL_PHASE_VERTICES, std::size_t{4}));
}

}  // namespace
