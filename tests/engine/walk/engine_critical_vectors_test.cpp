// Critical vectors: the blocks of a face and the pairs between neighbouring
// blocks, for small faces whose blocks are known by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>
#include "engine/setup/process_ag.h"
#include "support/engine_region.h"

namespace {

using qtest::OrderPlacing;
using qtest::PointList;

struct Pair {
    int lower;
    int upper;
    bool lowerInGroup;
    bool upperInGroup;
};

struct CriticalCase {
    const char* name;
    std::vector<float> weights;
    std::vector<int> groupStarts;
    std::vector<int> groupSizes;
    std::vector<Pair> expected;
};

// The points at positions 0, 1, ... of the face; their input order differs
// from their sorted order, so the face's order is not the identity.
const PointList kPositioned = {{4, 3}, {0, 0}, {-1, 5}, {1, 2}, {9, 9}};

const std::vector<CriticalCase> kCases = {
    {"equal weights, no groups", {1, 1, 1, 1, 1}, {}, {}, {}},
    {"increasing weights, no groups",
     {1, 2, 3, 4, 5},
     {},
     {},
     {{0, 1, false, false}, {1, 2, false, false}, {2, 3, false, false}, {3, 4, false, false}}},
    {"two runs of equal weights",
     {0.1f, 0.1f, 0.3f, 0.3f, 0.3f},
     {},
     {},
     {{0, 2, false, false},
      {0, 3, false, false},
      {0, 4, false, false},
      {1, 2, false, false},
      {1, 3, false, false},
      {1, 4, false, false}}},
    {"group at position 0",
     {1, 2, 3, 4, 5},
     {0},
     {2},
     {{0, 2, true, false}, {2, 3, false, false}, {3, 4, false, false}}},
    {"group at the end", {1, 2, 3, 4, 5}, {2}, {3}, {{0, 1, false, false}, {1, 2, false, true}}},
    {"two adjacent groups", {1, 2, 3, 4, 5}, {1, 3}, {2, 2}, {{0, 1, false, true}, {1, 3, true, true}}},
    // A weight below its predecessor opens no block: 0..1 and 2..4 are the blocks.
    {"decreasing weight",
     {1, 1, 3, 2, 2},
     {},
     {},
     {{0, 2, false, false},
      {0, 3, false, false},
      {0, 4, false, false},
      {1, 2, false, false},
      {1, 3, false, false},
      {1, 4, false, false}}},
};

TEST(EngineCriticalVectors, PairsOfNeighbouringBlocks) {
    for (const CriticalCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(kPositioned.size());
        ProcessAg engine("general", 0.5f, 2, n, qtest::ToLibraryPoints(kPositioned), c.weights, /*useGlobals=*/false);
        // The engine sorts "general" weights; the blocks are tested on
        // weights in any order (a decreasing weight), set here directly.
        engine.weights = c.weights;
        kFace face;
        face.dimension = 2;
        face.removedDofCount = static_cast<int>(c.groupStarts.size());
        face.normal = Vector(2);
        face.groupStarts = c.groupStarts;
        face.groupSizes = c.groupSizes;
        face.order = OrderPlacing(engine, kPositioned);

        const std::vector<DataVector> vectors = engine.GetCriticalVectors(Facet(face));
        ASSERT_EQ(vectors.size(), c.expected.size());
        for (std::size_t i = 0; i < vectors.size(); ++i) {
            SCOPED_TRACE(i);
            const DataVector& v = vectors[i];
            const Pair& e = c.expected[i];
            EXPECT_EQ(v.lowerPosition, e.lower);
            EXPECT_EQ(v.upperPosition, e.upper);
            EXPECT_EQ(v.lowerInGroup, e.lowerInGroup);
            EXPECT_EQ(v.upperInGroup, e.upperInGroup);
            EXPECT_EQ(v.dimension, 2);
            const std::vector<float> expected = {kPositioned[e.upper][0] - kPositioned[e.lower][0],
                                                 kPositioned[e.upper][1] - kPositioned[e.lower][1]};
            EXPECT_EQ(v.coordinates, expected);
        }
    }
}

}  // namespace
