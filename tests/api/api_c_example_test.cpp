// The C example examples/region_from_array.c: it runs, and the facets it
// prints (six significant digits) are those of the region of its six points,
// by the oracle's checks: every facet supports the region, its vertices lie
// on it and inside every other facet, and they reach the support function in
// every sampled direction.
#include <gtest/gtest.h>

#include <stdio.h>

#include <sstream>
#include <string>

#include "support/check_suite.h"
#include "support/data_file.h"
#include "support/region.h"

namespace {

// Runs a command; its standard output, and its exit status in *status.
std::string RunCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return output;
    }
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    *status = pclose(pipe);
    return output;
}

TEST(ApiCExample, PrintsTheFacetsOfItsRegion) {
    int status = 0;
    const std::string output = RunCommand(QUORVEL_REGION_EXAMPLE, &status);
    ASSERT_EQ(status, 0) << output;

    // "N facets", then per facet "normal a b constant c vertices x y x y ...".
    std::istringstream in(output);
    std::size_t count = 0;
    std::string word;
    ASSERT_TRUE(in >> count >> word) << output;
    EXPECT_EQ(word, "facets");
    qtest::Region region;
    region.dimension = 2;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        qtest::RegionFacet facet;
        facet.normal.resize(2);
        std::string normalWord, constantWord, verticesWord;
        ASSERT_TRUE(fields >> normalWord >> facet.normal[0] >> facet.normal[1] >> constantWord >> facet.constant >>
                    verticesWord)
            << line;
        ASSERT_EQ(normalWord + constantWord + verticesWord, "normalconstantvertices") << line;
        for (double x, y; fields >> x >> y;) facet.vertices.push_back({x, y});
        region.facets.push_back(facet);
    }
    ASSERT_EQ(region.facets.size(), count);
    ASSERT_GE(count, 3u);

    // The example's data.
    qtest::DataSet data;
    data.notion = "zonoid";
    data.alpha = 0.4f;
    data.dimension = 2;
    data.points = {{2.2f, 0.4f}, {0.1f, 0.3f}, {1.3f, 2.9f}, {-0.7f, 1.6f}, {0.9f, -1.1f}, {3.0f, 2.1f}};
    qtest::CheckSelection selection;
    selection.hull = true;
    selection.rounding = 2e-5;
    const std::string failed = qtest::FailedChecks(qtest::RunRegionChecks(region, data, selection));
    EXPECT_TRUE(failed.empty()) << output << failed;
}

}  // namespace
