// Removing one degree of freedom: the turn of the normal to the first
// crossing and the tie it records.
//
// Every case works in the plane with the normal n = (1, 0) and the direction
// r = (0, -1), so the crossing parameter of a critical vector c is
// t = -(n.c) / (c.r) = c_x / c_y. The faces are small fixtures chosen for
// their parameters: the winning pair has c = (k, k) and t = 1, every other
// pair a negative t, unless the case says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include "engine/setup/process_ag.h"
#include "support/engine_region.h"

namespace {

using qtest::OrderPlacing;
using qtest::PointList;

struct DofCase {
    const char* name;
    std::vector<float> weights;
    PointList positioned;  // the point at each position of the face
    std::vector<int> groupStarts;
    std::vector<int> groupSizes;
    int removedDofCount;
    // Expected result.
    std::vector<double> normal;
    std::vector<int> newStarts;
    std::vector<int> newSizes;
    std::vector<int> fromPosition;  // new position p holds the point of old position fromPosition[p]
    int newRemovedDofCount;
};

const double kHalfRoot2 = 1.0 / std::sqrt(2.0);
const double kRoot10 = std::sqrt(10.0);

const std::vector<DofCase> kCases = {
    // t1 = 1: n + r = (1, -1), scaled by 1/sqrt(2). New tie of two free points.
    {"forward step, new tie", {1, 3}, {{0, 0}, {1, 1}}, {}, {}, 0, {kHalfRoot2, -kHalfRoot2}, {0}, {2}, {0, 1}, 1},
    // Parameters -0.5 (positions 0-1) and -3 (positions 1-2) only: the most
    // negative wins and the normal is -(n - 3 r) / sqrt(10) = (-1, -3) / sqrt(10).
    {"backward search",
     {1, 2, 3},
     {{0, 0}, {1, -2}, {4, -3}},
     {},
     {},
     0,
     {-1 / kRoot10, -3 / kRoot10},
     {1},
     {2},
     {0, 1, 2},
     1},
    // Groups (2, 2) and (4, 3) meet at their first positions: one group (2, 5).
    {"merge of two groups",
     {1, 2, 3, 4, 5, 6, 7},
     {{0, 0}, {2, -1}, {4, -2}, {10, 0}, {5, -1}, {20, 0}, {30, 0}},
     {2, 4},
     {2, 3},
     1,
     {kHalfRoot2, -kHalfRoot2},
     {2},
     {5},
     {0, 1, 2, 3, 4, 5, 6},
     1},
    // Group (0, 2) and the free block 2-3 of equal weights; the pair (0, 3)
    // wins: the point of position 3 moves behind the group, which grows to 3.
    {"lower end in a group",
     {1, 2, 3, 3},
     {{0, 0}, {0, 5}, {2, -1}, {1, 1}},
     {0},
     {2},
     1,
     {kHalfRoot2, -kHalfRoot2},
     {0},
     {3},
     {0, 1, 3, 2},
     1},
    // Free block 0-1 of equal weights and group (2, 2); the pair (0, 2)
    // wins: the point of position 0 moves in front of the group, now (1, 3).
    {"upper end in a group",
     {1, 1, 2, 2},
     {{0, 0}, {-1, 2}, {1, 1}, {1, 5}},
     {2},
     {2},
     1,
     {kHalfRoot2, -kHalfRoot2},
     {1},
     {3},
     {1, 0, 2, 3},
     1},
    // Weights (0.1, 0.1, 0.3, 0.3), the pair (0, 3) wins: positions 0 and 1
    // are exchanged, then 3 and 2, and the new group is (1, 2).
    {"free blocks of equal weights",
     {0.1f, 0.1f, 0.3f, 0.3f},
     {{0, 0}, {-1, 4}, {3, -1}, {2, 2}},
     {},
     {},
     0,
     {kHalfRoot2, -kHalfRoot2},
     {1},
     {2},
     {1, 0, 3, 2},
     1},
    // Of the parameters 2 (positions 0-1) and 1 (positions 1-2) the smaller wins.
    {"smallest positive parameter",
     {1, 2, 3},
     {{0, 0}, {2, 1}, {3, 2}},
     {},
     {},
     0,
     {kHalfRoot2, -kHalfRoot2},
     {1},
     {2},
     {0, 1, 2},
     1},
    // Both pairs have the parameter 1: the first in list order, (0, 1), wins.
    {"equal parameters",
     {1, 2, 3},
     {{0, 0}, {1, 1}, {2, 2}},
     {},
     {},
     0,
     {kHalfRoot2, -kHalfRoot2},
     {0},
     {2},
     {0, 1, 2},
     1},
    // A facet of the plane already has d-1 = 1 degrees removed; it stays 1.
    {"count stays at d-1", {1, 3}, {{0, 0}, {1, 1}}, {}, {}, 1, {kHalfRoot2, -kHalfRoot2}, {0}, {2}, {0, 1}, 1},
};

TEST(EngineRemoveOneDoF, TurnToTheFirstCrossingAndRecordTheTie) {
    Vector r(2);
    r.coordinates = {0.0f, -1.0f};
    for (const DofCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.positioned.size());
        const ProcessAg engine("general", 0.5f, 2, n, qtest::ToLibraryPoints(c.positioned), c.weights,
                               /*useGlobals=*/false);
        kFace face;
        face.dimension = 2;
        face.removedDofCount = c.removedDofCount;
        face.normal = Vector(2);
        face.normal.coordinates = {1.0f, 0.0f};
        face.groupStarts = c.groupStarts;
        face.groupSizes = c.groupSizes;
        face.order = OrderPlacing(engine, c.positioned);

        const kFace result = engine.RemoveOneDoF(face, r);

        ASSERT_EQ(result.normal.dimension, 2);
        EXPECT_NEAR(result.normal.coordinates[0], c.normal[0], 1e-6);
        EXPECT_NEAR(result.normal.coordinates[1], c.normal[1], 1e-6);
        EXPECT_EQ(result.groupStarts, c.newStarts);
        EXPECT_EQ(result.groupSizes, c.newSizes);
        std::vector<int> expectedOrder;
        for (int p : c.fromPosition) expectedOrder.push_back(face.order[p]);
        EXPECT_EQ(result.order, expectedOrder);
        EXPECT_EQ(result.removedDofCount, c.newRemovedDofCount);
        EXPECT_EQ(result.dimension, 2);

        // The new tie is real: the points of every new group of two project
        // equally on the turned normal.
        for (std::size_t g = 0; g < result.groupStarts.size(); ++g) {
            if (result.groupSizes[g] != 2) continue;
            const auto& p = engine.points[result.order[result.groupStarts[g]]].coordinates;
            const auto& q = engine.points[result.order[result.groupStarts[g] + 1]].coordinates;
            const double gap = (static_cast<double>(q[0]) - p[0]) * result.normal.coordinates[0] +
                               (static_cast<double>(q[1]) - p[1]) * result.normal.coordinates[1];
            EXPECT_NEAR(gap, 0.0, 1e-6) << "group " << g;
        }
    }
}

TEST(EngineRemoveOneDoF, ForwardStepTurnsByExactlyFortyFiveDegrees) {
    // With t1 = 1 both coordinates of the new normal are the single-precision
    // reciprocal of sqrt(2), up to sign.
    const ProcessAg engine("general", 0.5f, 2, 2, qtest::ToLibraryPoints({{0, 0}, {1, 1}}), {1, 3},
                           /*useGlobals=*/false);
    kFace face;
    face.dimension = 2;
    face.normal = Vector(2);
    face.normal.coordinates = {1.0f, 0.0f};
    face.order = {0, 1};
    Vector r(2);
    r.coordinates = {0.0f, -1.0f};
    const kFace result = engine.RemoveOneDoF(face, r);
    const float f = static_cast<float>(1.0 / std::sqrt(2.0));
    EXPECT_EQ(result.normal.coordinates, (std::vector<float>{f, -f}));
}

}  // namespace
