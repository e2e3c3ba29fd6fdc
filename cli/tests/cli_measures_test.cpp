// Volume and barycenter in the summaries, and the --contains table.
#include <nlohmann/json.hpp>
#include "cli_harness.h"

namespace cli_test {
namespace {

// The unit square's corners: with alpha 0.25 the region is the square, with
// 0.5 the diamond of its edges' midpoints (area 1/2); both centred at (0.5, 0.5).
const char* const kSquare = "x,y\n0,0\n1,0\n0,1\n1,1\n";
// Inside both, inside the square only, outside both.
const char* const kProbes = "0.5,0.5\n0.9,0.9\n1.5,0.5\n";
// Points are numbered from 1 and each alpha has a column of 1 for inside, 0 for outside. For (0.9,
// 0.9) the diamond's test |x - 0.5| + |y - 0.5| <= 0.5 gives 0.8, so row 2 reads 1,0.
const char* const kTable = "point,alpha_0.25,alpha_0.5\n1,1,1\n2,1,0\n3,0,0\n";

TEST_F(CliTest, JsonHasVolumeAndBarycenterAndTheContainsFile) {
    Write("square.csv", kSquare);
    Write("probes.csv", kProbes);
    const Invocation r = Run({"region", "square.csv", "--notion", "zonoid", "--alpha", "0.25,0.5", "--out", "out",
                              "--contains", "probes.csv", "--json"});
    // Stops here on failure, so the parse below is not tried on output that may hold no regions.
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    ASSERT_EQ(doc["regions"].size(), 2u);
    // In the order of the alphas on the command line, 0.25 first.
    const double volumes[] = {1.0, 0.5};
    for (std::size_t i = 0; i < 2; ++i) {
        const nlohmann::json& region = doc["regions"][i];
        EXPECT_NEAR(region["volume"].get<double>(), volumes[i], 1e-6);
        ASSERT_EQ(region["barycenter"].size(), 2u);
        for (const auto& x : region["barycenter"]) EXPECT_NEAR(x.get<double>(), 0.5, 1e-6);
    }
    EXPECT_EQ(doc["contains"], "out/contains.csv");
    EXPECT_EQ(Read("out/contains.csv"), kTable);
}

// Neither --out nor --json is given. The table is compared whole, so one summary line on stdout
// would fail the test.
TEST_F(CliTest, ContainsTableOnStdoutMovesTheSummaryToStderr) {
    Write("square.csv", kSquare);
    Write("probes.csv", kProbes);
    const Invocation r =
        Run({"region", "square.csv", "--notion", "zonoid", "--alpha", "0.25,0.5", "--contains", "probes.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kTable);
    EXPECT_NE(r.err.find("  volume     1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  volume     0.5\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  barycenter 0.5 0.5\n"), std::string::npos) << r.err;
}

TEST_F(CliTest, ContainsPointsOfAnotherDimensionAreRefused) {
    Write("square.csv", kSquare);
    // One row of three columns against points of two.
    Write("probes.csv", "1,2,3\n");
    const Invocation r =
        Run({"region", "square.csv", "--notion", "zonoid", "--alpha", "0.25", "--contains", "probes.csv"});
    // Leaves the exact status open; the message below pins down the reason.
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("probes.csv: --contains points have 3 columns; expected 2"), std::string::npos) << r.err;
    // The refusal must come before any part of the table is printed.
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace cli_test
