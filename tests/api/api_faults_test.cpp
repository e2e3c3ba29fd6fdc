// Faults are not breakdowns: what a caller's callback throws passes out of
// the C++ interface as it was, and the C interface, which lets nothing
// unwind, reports a fault with an outcome of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/api_region_fixture.h"
#include "quorvel/quorvel_region.h"
#include "quorvel/region.h"
#include "support/data_file.h"

namespace {

TEST(ApiFaults, WhatTheCallbackThrowsPassesOutUnchanged) {
    const qtest::DataSet data = qtest::SmallZonoidCloud();
    quorvel::RegionOptions options;
    options.progressInterval = 1;
    options.progress = [](std::size_t) -> int { throw std::length_error("thrown by the caller"); };
    try {
        api_test::Compute(data, options);
        ADD_FAILURE() << "nothing was thrown";
    } catch (const std::length_error& thrown) {
        EXPECT_STREQ(thrown.what(), "thrown by the caller");
    }
    quorvel::RegionOptions phases;
    phases.phaseProgress = [](quorvel::RegionPhase phase, std::size_t) -> int {
        if (phase == quorvel::RegionPhase::kVertices) throw 7;
        return 0;
    };
    EXPECT_THROW(api_test::Compute(data, phases), int);
}

int ThrowingProgress(std::size_t, void*) { throw std::runtime_error("a fault"); }

TEST(ApiFaults, TheCInterfaceReportsAFaultAsAnInternalError) {
    const qtest::DataSet data = qtest::SmallZonoidCloud();
    const std::vector<float> flat = api_test::FlatPoints(data);
    QuorvelRegion* region = reinterpret_cast<QuorvelRegion*>(&region);
    const int outcome =
        QuorvelComputeRegion(flat.data(), static_cast<int>(data.points.size()), data.dimension, data.notion.c_str(),
                             data.alpha, nullptr, 0, &ThrowingProgress, nullptr, 1, &region);
    EXPECT_EQ(outcome, QUORVEL_INTERNAL_ERROR);
    EXPECT_EQ(region, nullptr);
    EXPECT_NE(std::string(QuorvelOutcomeMessage(QUORVEL_INTERNAL_ERROR)),
              std::string(QuorvelOutcomeMessage(QUORVEL_NUMERICAL_BREAKDOWN)));
}

}  // namespace
