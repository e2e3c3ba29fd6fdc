// The ladder of methods: the rungs run from the top, none after a lower one,
// and the climb ends at the rung whose region passed its gate, or with the
// last failure and no facet.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "engine/method_ladder.h"
#include "engine/setup/process_ag.h"
#include "support/data_file.h"
#include "support/engine_region.h"
#include "support/tied_region_run.h"  // RealTable

namespace {

using Method = ProcessAg::WalkMethod;
using Precision = ProcessAg::Precision;

// Heights and weights in whole units: ties that break the walks down.
qtest::DataSet Women() { return qtest::RealTable("women.csv", {0, 1}, "zonoid", 0.3f); }

struct LadderCase {
    const char* name;
    qtest::DataSet data;
    Precision precision;
    bool literalWalk;
    int walkThreads;
    int outcome;
    Method last;  // the method of the engine when the climb ends
};

struct Climbed {
    int outcome = QUORVEL_OK;
    Method last = Method::Literal;
    bool parallel = false;
    std::size_t facets = 0;
    std::vector<Method> seen;  // the methods that reported facets, in turn
};

Climbed Climb(const LadderCase& c) {
    const int n = static_cast<int>(c.data.points.size());
    ProcessAg engine(c.data.notion, c.data.alpha, c.data.dimension, n, qtest::ToLibraryPoints(c.data.points), {},
                     /*useGlobals=*/false);
    engine.compactFacets = true;
    engine.precision = c.precision;
    engine.literalWalk = c.literalWalk;
    engine.walkThreads = c.walkThreads;
    Climbed climbed;
    engine.progressInterval = 1;
    engine.progress = [&](std::size_t) {
        if (climbed.seen.empty() || climbed.seen.back() != engine.method) climbed.seen.push_back(engine.method);
        return 0;
    };
    ClimbMethodLadder(engine);
    climbed.outcome = engine.outcome;
    climbed.last = engine.method;
    climbed.parallel = engine.walkedInParallel;
    climbed.facets = engine.FacetCount();
    return climbed;
}

TEST(MethodLadder, ClimbsFromTheTopAndEndsAtTheRungThatPassed) {
    const qtest::DataSet cloud = qtest::SmallZonoidCloud();
    const qtest::DataSet women = Women();
    const LadderCase cases[] = {
        {"cloud", cloud, Precision::Automatic, false, 0, QUORVEL_OK, Method::Mended},
        {"cloud in double", cloud, Precision::Double, false, 0, QUORVEL_OK_ROBUST, Method::Precise},
        {"women", women, Precision::Automatic, false, 0, QUORVEL_OK_ROBUST, Method::Tied},
        {"women in single", women, Precision::Single, false, 0, QUORVEL_NUMERICAL_BREAKDOWN, Method::Mended},
        {"women in double", women, Precision::Double, false, 0, QUORVEL_NUMERICAL_BREAKDOWN, Method::Precise},
        // A measurement: the literal walk alone, with no gate.
        {"women measured", women, Precision::Automatic, true, 0, QUORVEL_OK, Method::Literal},
    };
    for (const LadderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Climbed climbed = Climb(c);
        EXPECT_EQ(climbed.outcome, c.outcome);
        EXPECT_EQ(climbed.last, c.last);
        EXPECT_FALSE(climbed.parallel);
        const bool computed = c.outcome == QUORVEL_OK || c.outcome == QUORVEL_OK_ROBUST;
        EXPECT_EQ(climbed.facets > 0, computed) << climbed.facets << " facets";
        ASSERT_FALSE(climbed.seen.empty());
        for (std::size_t i = 1; i < climbed.seen.size(); ++i)
            EXPECT_LT(static_cast<int>(climbed.seen[i - 1]), static_cast<int>(climbed.seen[i])) << "rung " << i;
        EXPECT_LE(static_cast<int>(climbed.seen.back()), static_cast<int>(c.last));
        // The tied rungs come only in Automatic precision, after the walks.
        const bool tied = climbed.seen.back() == Method::Tied;
        EXPECT_EQ(tied, c.last == Method::Tied);
    }
}

// The parallel rung comes first; where its region fails, the sequential
// rungs follow from the top.
TEST(MethodLadder, TheParallelRungComesFirst) {
    const LadderCase cloud{"cloud", qtest::SmallZonoidCloud(), Precision::Automatic, false, 2,
                           QUORVEL_OK_ROBUST, Method::Precise};
    const Climbed parallel = Climb(cloud);
    EXPECT_EQ(parallel.outcome, QUORVEL_OK_ROBUST);
    EXPECT_TRUE(parallel.parallel);
    EXPECT_EQ(parallel.seen, std::vector<Method>{Method::Precise});

    const LadderCase women{"women", Women(), Precision::Automatic, false, 2, QUORVEL_OK_ROBUST, Method::Tied};
    const Climbed tied = Climb(women);
    EXPECT_EQ(tied.outcome, QUORVEL_OK_ROBUST);
    EXPECT_EQ(tied.last, Method::Tied);
    EXPECT_FALSE(tied.parallel);
    ASSERT_GE(tied.seen.size(), 3u);
    EXPECT_EQ(tied.seen.front(), Method::Precise);
    EXPECT_EQ(tied.seen[1], Method::Literal);
    EXPECT_EQ(tied.seen.back(), Method::Tied);
}

}  // namespace
