// Engine set-up: the mean of the data, the order of the points, and the
// point of the region that belongs to an ordering.
#include <gtest/gtest.h>

#include <vector>
#include "engine/setup/process_ag.h"
#include "quorvel/timing.h"
#include "support/engine_region.h"

namespace {

using qtest::PointList;
using qtest::ToLibraryPoints;

std::vector<float> CoordinatesOf(const std::vector<Point>& points, std::size_t i) { return points[i].coordinates; }

TEST(EngineSetUp, MeanIsSummedInInputOrder) {
    // In input order 1e8 - 1e8 + 1 leaves 1, so the mean is 1/3. Summed in
    // sorted order (-1e8 + 1 + 1e8) the 1 would be lost to rounding.
    const PointList input = {{1e8f, 0.0f}, {-1e8f, 0.0f}, {1.0f, 0.0f}};
    ProcessAg engine("zonoid", 0.5f, 2, 3, ToLibraryPoints(input), {}, /*useGlobals=*/false);
    ASSERT_EQ(engine.centre.dimension, 2);
    EXPECT_EQ(engine.centre.coordinates, (std::vector<float>{1.0f / 3.0f, 0.0f}));
}

TEST(EngineSetUp, PointsAreSortedByCoordinateSum) {
    const PointList input = {{3, 4}, {-1, 0}, {2, -5}, {0.5f, 0.5f}, {-7, 10}};
    ProcessAg engine("zonoid", 0.5f, 2, 5, ToLibraryPoints(input), {}, /*useGlobals=*/false);
    // Sums 7, -1, -3, 1, 3.
    const PointList expected = {{2, -5}, {-1, 0}, {0.5f, 0.5f}, {-7, 10}, {3, 4}};
    ASSERT_EQ(engine.points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine.points[i].dimension, 2);
        EXPECT_EQ(CoordinatesOf(engine.points, i), expected[i]);
    }
    // The mean is that of the input, whatever the order.
    EXPECT_EQ(engine.centre.coordinates, (std::vector<float>{-0.5f, 1.9f}));
}

TEST(EngineSetUp, EngineWithoutGlobalsLeavesTheSortDirectionAlone) {
    const Vector saved = stat_direction;
    stat_direction = Vector(5);
    ProcessAg engine("zonoid", 0.5f, 2, 3, ToLibraryPoints({{1, 2}, {0, 0}, {3, -1}}), {}, /*useGlobals=*/false);
    engine.ComputeHyperplanes();
    EXPECT_EQ(stat_direction.dimension, 5);
    stat_direction = saved;
}

TEST(EngineSetUp, ExtremePointIsTheWeightedSumInTheGivenOrder) {
    // "zonoid" with n = 4, alpha = 0.5: weights (0, 0, 0.5, 0.5). Sorted
    // points: (0,0), (1,1), (2,4), (6,2).
    ProcessAg engine("zonoid", 0.5f, 2, 4, ToLibraryPoints({{6, 2}, {0, 0}, {2, 4}, {1, 1}}), {},
                     /*useGlobals=*/false);
    EXPECT_EQ(engine.CurrentExtremePoint({0, 1, 2, 3}), (std::vector<float>{4.0f, 3.0f}));
    EXPECT_EQ(engine.CurrentExtremePoint({3, 2, 1, 0}), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(engine.CurrentExtremePoint({2, 3, 0, 1}), (std::vector<float>{0.5f, 0.5f}));
}

TEST(EngineSetUp, ExtremePointWithEqualWeightsIsTheMean) {
    ProcessAg engine("zonoid", 1.0f, 2, 4, ToLibraryPoints({{6, 2}, {0, 0}, {2, 4}, {0, 2}}), {},
                     /*useGlobals=*/false);
    EXPECT_EQ(engine.CurrentExtremePoint({0, 1, 2, 3}), engine.centre.coordinates);
    EXPECT_EQ(engine.centre.coordinates, (std::vector<float>{2.0f, 2.0f}));
}

}  // namespace
