// The library's default result is the literal walk's wherever that walk is
// right: over a few hundred small fixed-seed clouds (every notion, d = 2 to
// 5, in general position, rounded to a grid, and with repeated points), the
// literal walk alone is judged by the independent oracle, and wherever the
// oracle accepts it the default computation must give the same region bit
// for bit. Wherever the default reports success, the oracle must accept its
// region.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/api_region_fixture.h"
#include "driver/region_engine.h"
#include "engine/setup/process_ag.h"
#include "quorvel/quorvel.h"
#include "support/check_suite.h"
#include "support/engine_region.h"
#include "support/point_cloud.h"

namespace {

using qtest::DataSet;

// The region of the literal walk alone, without checks or other walks.
quorvel::Region LiteralRegion(const DataSet& data) {
    const int n = static_cast<int>(data.points.size());
    ProcessAg engine(data.notion, data.alpha, data.dimension, n, qtest::ToLibraryPoints(data.points),
                     data.notion == "general" ? data.weights : std::vector<float>(), /*useGlobals=*/false);
    engine.compactFacets = true;
    engine.keepOrders = false;
    engine.literalWalk = true;
    quorvel::detail::RunEngine(engine);
    quorvel::Region region;
    quorvel::detail::TakeResults(engine, region);
    return region;
}

bool Success(int outcome) { return outcome == QUORVEL_OK || outcome == QUORVEL_OK_ROBUST; }

bool OracleAccepts(const quorvel::Region& region, const DataSet& data) {
    if (!Success(region.outcome) || region.FacetCount() == 0) return false;
    qtest::CheckSelection selection;
    selection.hull = data.points.size() <= 6;
    selection.directions = 100;
    return qtest::FailedChecks(qtest::RunRegionChecks(api_test::ToOracleRegion(region), data, selection)).empty();
}

enum class Kind { General, Grid, Repeated };

DataSet MakeCloud(Kind kind, const char* notion, float alpha, int d, int n, std::uint32_t seed) {
    DataSet data;
    data.notion = notion;
    data.alpha = alpha;
    data.dimension = d;
    data.points = qtest::RandomCloud(seed, n, d);
    if (kind == Kind::Grid) {
        // Coordinates rounded to whole numbers: ties and parallel differences.
        for (auto& p : data.points)
            for (float& x : p) x = std::round(x / 4.0f);
    } else if (kind == Kind::Repeated) {
        // The first two points given once more.
        data.points.push_back(data.points[0]);
        data.points.push_back(data.points[1]);
    }
    if (data.notion == "general")
        data.weights = qtest::RandomIncreasingWeights(seed + 1000, static_cast<int>(data.points.size()));
    return data;
}

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    switch (info.param) {
        case Kind::General: return "GeneralPosition";
        case Kind::Grid: return "RoundedToAGrid";
        case Kind::Repeated: return "RepeatedPoints";
    }
    return "";
}

class LiteralWalk : public ::testing::TestWithParam<Kind> {};

TEST_P(LiteralWalk, DefaultIsTheLiteralWalkWhereverThatWalkIsRight) {
    const Kind kind = GetParam();
    struct NotionAlpha {
        const char* notion;
        float alpha;
    };
    const NotionAlpha notions[] = {{"zonoid", 0.1f}, {"zonoid", 0.3f},      {"zonoid", 0.5f}, {"ECH", 0.2f},
                                   {"ECH*", 0.5f},   {"geometrical", 0.9f}, {"general", 1.0f}};
    struct Size {
        int d;
        int n;
    };
    const Size sizes[] = {{2, 5}, {2, 6}, {2, 12}, {3, 5}, {3, 6}, {3, 9}, {4, 6}, {4, 7}, {5, 7}};
    int cases = 0, literalRight = 0, defaultSucceeded = 0;
    {
        for (const Size& size : sizes) {
            for (const NotionAlpha& na : notions) {
                for (std::uint32_t seed = 1; seed <= 2; ++seed) {
                    const DataSet data = MakeCloud(kind, na.notion, na.alpha, size.d, size.n, seed);
                    const std::string what = std::string(na.notion) + " " + std::to_string(na.alpha) + " d" +
                                             std::to_string(size.d) + " n" + std::to_string(data.points.size()) +
                                             " seed " + std::to_string(seed) + " kind " +
                                             std::to_string(static_cast<int>(kind));
                    ++cases;
                    const quorvel::Region fromDefault = api_test::Compute(data);
                    if (Success(fromDefault.outcome)) {
                        ++defaultSucceeded;
                        EXPECT_TRUE(OracleAccepts(fromDefault, data)) << "a wrong region reported as success: " << what;
                    }
                    const quorvel::Region literal = LiteralRegion(data);
                    if (!OracleAccepts(literal, data)) continue;
                    ++literalRight;
                    api_test::ExpectSameRegion(fromDefault, literal, what);
                }
            }
        }
    }
    std::printf("%d clouds: the literal walk right on %d, the default successful on %d\n", cases, literalRight,
                defaultSucceeded);
}

INSTANTIATE_TEST_SUITE_P(Clouds, LiteralWalk, ::testing::Values(Kind::General, Kind::Grid, Kind::Repeated), KindName);

}  // namespace
