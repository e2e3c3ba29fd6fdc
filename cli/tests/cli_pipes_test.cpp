// Input through a pipe: `quorvel region -` reads a table of any length from
// it, and `quorvel run`, which must read its data file more than once,
// refuses a pipe at once instead of waiting for a second writer.
#include <nlohmann/json.hpp>
#include <algorithm>
#include "cli_harness.h"

namespace cli_test {
namespace {

// n points of three coordinates, one per line.
std::string PointRows(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += std::to_string(i % 97) + " " + std::to_string(i % 89) + " " + std::to_string(i % 83) + "\n";
    }
    return text;
}

// 100,002 values, beyond the 65,536 a data file of unknown size was once
// granted. alpha 1 makes the region the mean, so the computation is quick,
// and the scene's data-point file lists every point that arrived.
TEST_F(CliTest, RegionReadsATableOfAnyLengthFromAPipe) {
    constexpr int kPoints = 33334;
    const Invocation result = RunWithPipedInput(
        {"region", "-", "--notion", "zonoid", "--alpha", "1", "--out", "o", "--json"}, PointRows(kPoints));
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json document = nlohmann::json::parse(result.out);
    EXPECT_EQ(document["regions"][0]["n"], kPoints);
    EXPECT_EQ(document["regions"][0]["outcome"]["name"], "QUORVEL_SINGLE_POINT");
    const std::string scene = Read("o/tmp_vis_dt.dat");
    EXPECT_EQ(std::count(scene.begin(), scene.end(), '\n'), kPoints + 1);
}

TEST_F(CliTest, RunRefusesADataFileThatIsAPipe) {
    const Invocation result = RunWithPipedInput({"run", "/dev/stdin"}, "zonoid 0.5 2 4\n0 0\n1 0\n0 1\n1 1.5\n");
    EXPECT_EQ(result.status, 11) << result.err;
    EXPECT_NE(result.err.find("/dev/stdin: it is not a regular file"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("quorvel region"), std::string::npos) << result.err;
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{});
}

}  // namespace
}  // namespace cli_test
