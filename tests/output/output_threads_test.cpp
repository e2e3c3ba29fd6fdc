// The result files formatted on several threads hold the same bytes as on
// one, also under a process locale with a decimal comma, which the threads
// must not take up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output_files_fixture.h"
#include "quorvel/region.h"
#include "support/point_cloud.h"

namespace {

TEST(OutputThreads, SameFilesForEveryThreadCount) {
    // A region of 8,468 facets: three batches of the writers' text and more.
    const int n = 100;
    const qtest::PointList cloud = qtest::RandomCloud(71, n, 3);
    std::vector<float> rows;
    for (const auto& p : cloud) rows.insert(rows.end(), p.begin(), p.end());
    const quorvel::Region region = quorvel::ComputeRegion(rows.data(), n, 3, "zonoid", 0.3f, nullptr, 0, {});
    ASSERT_TRUE(region.Computed());
    ASSERT_GT(region.FacetCount(), 8192u);
    const std::vector<std::string> names = {
        "tmp_vrtheap.dat", "TRegion.dat",    "TRegion_bound.dat", "TRegion_vertices.dat", "TRegion_vertices_bound.dat",
        "tmp_vis_dt.dat",  "tmp_vis_fc.dat", "tmp_vis_rg.dat"};
    otest::TempDir one;
    ASSERT_TRUE(one.ok());
    ASSERT_EQ(quorvel::WriteRegionFiles(region, one.prefix(), 1), QUORVEL_OK);
    const otest::CommaDecimalLocale comma;
    for (int threads : {2, 8}) {
        otest::TempDir many;
        ASSERT_TRUE(many.ok());
        ASSERT_EQ(quorvel::WriteRegionFiles(region, many.prefix(), 1, threads), QUORVEL_OK);
        for (const std::string& name : names) {
            const auto expected = otest::ReadFile(one.file(name));
            ASSERT_TRUE(expected.has_value()) << name;
            EXPECT_FALSE(expected->empty()) << name;
            EXPECT_TRUE(otest::ReadFile(many.file(name)) == expected) << name << " on " << threads << " threads";
        }
    }
    EXPECT_TRUE(comma.active()) << "no locale with a decimal comma here: the locale half was not tried";
}

}  // namespace
