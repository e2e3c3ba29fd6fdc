// Facet orders kept as differences from the order before them must come
// back exactly, and an engine that keeps its finished facets' orders that
// way must compute the same region, order and vertices as one that keeps
// every order whole, also when the walk falls back on double precision and
// takes over the finished facets.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/order_log.h"
#include "engine/setup/process_ag.h"
#include "support/engine_region.h"
#include "support/point_cloud.h"

namespace qtest {
namespace {

// A few exchanges, sometimes a fresh shuffle, sometimes no change, for
// point counts stored in one word per change and in two.
class OrderLogTest : public ::testing::TestWithParam<int> {};

TEST_P(OrderLogTest, ReplaysEveryOrderInSequence) {
    std::mt19937 rng(3);
    const int n = GetParam();
    const int count = n > 1000 ? 30 : 200;
    std::vector<std::vector<int>> orders;
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    for (int i = 0; i < count; ++i) {
        if (i % 37 == 5) {
            std::shuffle(order.begin(), order.end(), rng);
        } else if (i % 11 != 3) {
            for (int k = 0; k < 1 + i % 4; ++k) std::swap(order[rng() % n], order[rng() % n]);
        }
        orders.push_back(order);
    }
    OrderLog log;
    for (const auto& o : orders) log.Append(o);
    ASSERT_EQ(log.Size(), orders.size());
    std::size_t seen = 0;
    EXPECT_TRUE(log.Replay([&](std::size_t i, const std::vector<int>& o) {
        EXPECT_EQ(i, seen);
        EXPECT_TRUE(o == orders[i]) << "order " << i;
        ++seen;
        return true;
    }));
    EXPECT_EQ(seen, orders.size());

    // A visit that says stop ends the replay there.
    seen = 0;
    EXPECT_FALSE(log.Replay([&](std::size_t i, const std::vector<int>&) { return ++seen, i < 9; }));
    EXPECT_EQ(seen, 10u);
}

INSTANTIATE_TEST_SUITE_P(PointCounts, OrderLogTest, ::testing::Values(50, 65536, 70001));

// Orders given only as changes from a parent stored before or after them,
// each made canonical (here: positions 2 to 9 sorted) as it is replayed,
// its children's changes applying to the canonical parent.
TEST_P(OrderLogTest, ReplaysOrdersGivenAsChangesInAnyOrderAndSettlesThem) {
    std::mt19937 rng(5);
    const int n = GetParam();
    const auto canonical = [](std::vector<int> o) {
        std::sort(o.begin() + 2, o.begin() + 10);
        return o;
    };
    // A random tree: node 0 the root, node k's parent one of the nodes before it.
    const int count = 120;
    std::vector<std::vector<int>> reached(count), settled(count);
    std::vector<std::size_t> parent(count, OrderLog::kNoParentIndex);
    std::vector<std::vector<OrderLog::Change>> changes(count);
    reached[0].resize(n);
    std::iota(reached[0].begin(), reached[0].end(), 0);
    std::shuffle(reached[0].begin(), reached[0].end(), rng);
    for (int j = 0; j < n; ++j) changes[0].emplace_back(j, reached[0][j]);
    settled[0] = canonical(reached[0]);
    for (int k = 1; k < count; ++k) {
        parent[k] = rng() % k;
        reached[k] = settled[parent[k]];
        for (int m = 0; m < 1 + k % 3; ++m) std::swap(reached[k][rng() % 12], reached[k][rng() % n]);
        OrderLog::ChangesBetween(settled[parent[k]], reached[k], changes[k]);
        settled[k] = canonical(reached[k]);
    }
    // Stored in a shuffled sequence, so that parents come after children too.
    std::vector<std::size_t> place(count);
    std::iota(place.begin(), place.end(), std::size_t{0});
    std::shuffle(place.begin(), place.end(), rng);
    std::vector<std::size_t> node(count);
    for (int k = 0; k < count; ++k) node[place[k]] = k;
    OrderLog log;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const std::size_t k = node[i];
        const std::size_t p = parent[k] == OrderLog::kNoParentIndex ? parent[k] : place[parent[k]];
        log.AppendChanges(n, p, changes[k].data(), changes[k].size());
    }
    const OrderLog::Settle settle = [](std::size_t, std::vector<int>& o, std::vector<OrderLog::Change>& undo) {
        const std::vector<int> before = o;
        std::sort(o.begin() + 2, o.begin() + 10);
        for (int j = 2; j < 10; ++j) {
            if (o[j] != before[j]) undo.emplace_back(j, before[j]);
        }
    };
    std::vector<int> seen(count, 0);
    EXPECT_TRUE(log.Replay(
        [&](std::size_t i, const std::vector<int>& o) {
            ++seen[i];
            EXPECT_TRUE(o == settled[node[i]]) << "order " << i;
            return true;
        },
        settle));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), count);
    // Without settling, the orders come back as the changes make them,
    // which differ from the reached ones where a parent was not canonical.
    bool anyDiffers = false;
    log.Replay([&](std::size_t i, const std::vector<int>& o) {
        anyDiffers = anyDiffers || o != settled[node[i]];
        return true;
    });
    EXPECT_TRUE(anyDiffers);
}

// A random tree of orders given as changes from their parents, each made
// canonical (positions 2 to 9 sorted) as it is replayed.
struct SettledTree {
    SettledTree(int n, int count, std::uint32_t seed) : settled(count) {
        std::mt19937 rng(seed);
        std::vector<int> reached(n);
        std::iota(reached.begin(), reached.end(), 0);
        std::shuffle(reached.begin(), reached.end(), rng);
        std::vector<OrderLog::Change> changes;
        for (int j = 0; j < n; ++j) changes.emplace_back(j, reached[j]);
        log.AppendChanges(n, OrderLog::kNoParentIndex, changes.data(), changes.size());
        settled[0] = Canonical(reached);
        for (int k = 1; k < count; ++k) {
            // Parents mostly among the last few, for a deep tree, else anywhere.
            const int parent =
                k % 5 == 0 ? static_cast<int>(rng() % k) : std::max(0, k - 1 - static_cast<int>(rng() % 4));
            reached = settled[parent];
            for (int m = 0; m < 1 + k % 3; ++m) std::swap(reached[rng() % 12], reached[rng() % n]);
            OrderLog::ChangesBetween(settled[parent], reached, changes);
            log.AppendChanges(n, parent, changes.data(), changes.size());
            settled[k] = Canonical(reached);
        }
    }
    static std::vector<int> Canonical(std::vector<int> o) {
        std::sort(o.begin() + 2, o.begin() + 10);
        return o;
    }
    static void Settle(std::vector<int>& o, std::vector<OrderLog::Change>& undo) {
        const std::vector<int> before = o;
        std::sort(o.begin() + 2, o.begin() + 10);
        for (int j = 2; j < 10; ++j) {
            if (o[j] != before[j]) undo.emplace_back(j, before[j]);
        }
    }
    OrderLog log;
    std::vector<std::vector<int>> settled;
};

// On threads, every order comes once, settled as on one thread, each from a
// thread of those asked for; a visit or the caller's poll that says stop,
// or a visit that throws, ends the replay.
TEST(OrderLogOnThreads, EveryOrderOnceAndSettledForEveryThreadCount) {
    const int count = 6000;
    const SettledTree tree(40, count, 9);
    const OrderLog::ThreadSettle settle = [](std::size_t, std::size_t, std::vector<int>& o,
                                             std::vector<OrderLog::Change>& undo) { SettledTree::Settle(o, undo); };
    for (int threads : {1, 2, 4, 8}) {
        std::vector<std::atomic<int>> seen(count);
        std::atomic<int> wrong{0};
        std::atomic<int> outside{0};
        std::atomic<int> polls{0};
        const bool complete = tree.log.ReplayOnThreads(
            threads,
            [&](std::size_t thread, std::size_t i, const std::vector<int>& o) {
                ++seen[i];
                if (o != tree.settled[i]) ++wrong;
                if (thread >= static_cast<std::size_t>(threads)) ++outside;
                return true;
            },
            [&] { return ++polls, true; }, settle);
        EXPECT_TRUE(complete) << threads;
        EXPECT_EQ(wrong.load(), 0) << threads;
        EXPECT_EQ(outside.load(), 0) << threads;
        EXPECT_GE(polls.load(), 1) << threads;
        int once = 0;
        for (const auto& s : seen) once += s.load() == 1 ? 1 : 0;
        EXPECT_EQ(once, count) << threads;
    }
    for (int threads : {1, 4}) {
        std::atomic<int> visits{0};
        EXPECT_FALSE(tree.log.ReplayOnThreads(
            threads, [&](std::size_t, std::size_t, const std::vector<int>&) { return ++visits < 100; },
            [] { return true; }, settle));
        EXPECT_LT(visits.load(), count) << threads;
        EXPECT_FALSE(tree.log.ReplayOnThreads(
            threads, [](std::size_t, std::size_t, const std::vector<int>&) { return true; }, [] { return false; },
            settle));
        EXPECT_THROW(tree.log.ReplayOnThreads(
                         threads,
                         [](std::size_t, std::size_t i, const std::vector<int>&) {
                             if (i == 3000) throw std::runtime_error("visit failed");
                             return true;
                         },
                         [] { return true; }, settle),
                     std::runtime_error);
    }
}

// Two fronts finished alternately, as a walk round a polygon finishes them:
// each order is a few exchanges from the one before on its own front, but
// far from the other front's.
TEST(OrderLog, InterleavedFrontsStaySmall) {
    std::mt19937 rng(8);
    const int n = 2000;
    std::vector<int> start(n);
    std::iota(start.begin(), start.end(), 0);
    std::vector<int> fronts[2] = {start, start};
    OrderLog log;
    std::vector<std::vector<int>> orders;
    for (int i = 0; i < 400; ++i) {
        std::vector<int>& front = fronts[i % 2];
        for (int k = 0; k < 3; ++k) std::swap(front[rng() % n], front[rng() % n]);
        orders.push_back(front);
        log.Append(front);
    }
    // The first order whole, the second within twelve positions of it (both
    // fronts start there), then at most six changed positions per order.
    EXPECT_LE(log.ChangeCount(), static_cast<std::size_t>(n) + 12 + 6 * 398);
    std::size_t checked = 0;
    log.Replay([&](std::size_t i, const std::vector<int>& o) {
        EXPECT_TRUE(o == orders[i]) << "order " << i;
        ++checked;
        return true;
    });
    EXPECT_EQ(checked, orders.size());
}

TEST(OrderLog, ClearedLogStartsAfresh) {
    OrderLog log;
    log.Append({0, 1, 2, 3});
    log.Clear();
    EXPECT_EQ(log.Size(), 0u);
    log.Append({2, 0, 1});
    std::vector<int> only;
    EXPECT_TRUE(log.Replay([&](std::size_t, const std::vector<int>& o) {
        only = o;
        return true;
    }));
    EXPECT_EQ(only, (std::vector<int>{2, 0, 1}));
}

// Orders appended as changes from a parent, as a walk appends the facets
// it reached from finished ones, mixed with orders appended whole: each
// comes back once, exactly, after its parent.
TEST(OrderLog, OrdersKeptAgainstTheirParentsComeBackAfterThem) {
    std::mt19937 random(21);
    const int n = 120;
    std::vector<std::vector<int>> orders;
    std::vector<std::size_t> parentOf;
    OrderLog log;
    std::vector<int> first(n);
    std::iota(first.begin(), first.end(), 0);
    std::shuffle(first.begin(), first.end(), random);
    orders.push_back(first);
    parentOf.push_back(0);
    log.Append(first);
    for (int i = 1; i < 3000; ++i) {
        const std::size_t parent = random() % orders.size();
        std::vector<int> order = orders[parent];
        for (int k = 0; k < 1 + i % 3; ++k) std::swap(order[random() % n], order[random() % n]);
        if (i % 50 == 0) {
            log.Append(order);
            parentOf.push_back(static_cast<std::size_t>(i));  // no parent to come after
        } else {
            std::vector<OrderLog::Change> changes;
            for (int j = 0; j < n; ++j) {
                if (order[j] != orders[parent][j]) changes.emplace_back(j, order[j]);
            }
            log.Append(order, parent, changes);
            parentOf.push_back(parent);
        }
        orders.push_back(order);
    }
    ASSERT_EQ(log.Size(), orders.size());
    std::vector<int> visitedAt(orders.size(), -1);
    int step = 0;
    EXPECT_TRUE(log.Replay([&](std::size_t i, const std::vector<int>& o) {
        EXPECT_LT(i, orders.size());
        if (i >= orders.size()) return false;
        EXPECT_EQ(visitedAt[i], -1) << "order " << i << " twice";
        EXPECT_TRUE(o == orders[i]) << "order " << i;
        if (parentOf[i] != i) {
            EXPECT_GE(visitedAt[parentOf[i]], 0) << "order " << i << " before its parent";
        }
        visitedAt[i] = step++;
        return true;
    }));
    EXPECT_EQ(step, static_cast<int>(orders.size()));
    // Kept as changes from parents, the log is far smaller than the orders.
    EXPECT_LT(log.ChangeCount(), orders.size() * 8 + 60 * static_cast<std::size_t>(n));

    int visits = 0;
    EXPECT_FALSE(log.Replay([&](std::size_t, const std::vector<int>&) { return ++visits < 100; }));
    EXPECT_EQ(visits, 100);
}

TEST(OrderLog, ConsumedOrdersAreThoseOfAReplayAndLeaveTheLogEmpty) {
    std::mt19937 random(11);
    std::vector<std::vector<int>> orders;
    std::vector<int> order(300);
    std::iota(order.begin(), order.end(), 0);
    OrderLog log;
    for (int i = 0; i < 500; ++i) {
        for (int k = 0; k < 1 + i % 40; ++k) std::swap(order[random() % 300], order[random() % 300]);
        orders.push_back(order);
        log.Append(order);
    }
    std::vector<std::vector<int>> replayed;
    log.Replay([&](std::size_t, const std::vector<int>& o) {
        replayed.push_back(o);
        return true;
    });
    std::vector<std::vector<int>> consumed;
    EXPECT_TRUE(log.Consume([&](std::size_t i, const std::vector<int>& o) {
        EXPECT_EQ(i, consumed.size());
        consumed.push_back(o);
        return true;
    }));
    EXPECT_EQ(replayed, orders);
    EXPECT_EQ(consumed, orders);
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_EQ(log.ChangeCount(), 0u);

    // Stopped early, the log is empty all the same.
    for (const auto& o : orders) log.Append(o);
    std::size_t seen = 0;
    EXPECT_FALSE(log.Consume([&](std::size_t, const std::vector<int>& o) {
        EXPECT_EQ(o, orders[seen]);
        return ++seen < 7;
    }));
    EXPECT_EQ(seen, 7u);
    EXPECT_EQ(log.Size(), 0u);
}

struct Snapshot {
    int outcome = 0;
    std::vector<std::vector<float>> normals;
    std::vector<float> constants;
    std::vector<std::vector<int>> orders;
    std::vector<std::vector<std::vector<float>>> vertices;
    std::vector<std::vector<int>> groups;  // starts, then sizes
    std::vector<int> flags;                // removedDofCount, polygonal, visited
    std::vector<std::vector<float>> releasedNormals;
    std::vector<std::size_t> releasedVertexCounts;
};

Snapshot Compute(const std::string& notion, float alpha, int d, int n, std::uint32_t seed, bool compact) {
    const PointList cloud = RandomCloud(seed, n, d);
    std::vector<float> weights;
    if (notion == "general") weights = RandomIncreasingWeights(seed, n);
    ProcessAg engine(notion, alpha, d, n, ToLibraryPoints(cloud), weights, false);
    engine.compactFacets = compact;
    engine.ComputeHyperplanes();
    if (d == 3) {
        engine.CalculateAllVertices3d();
    } else {
        engine.CalculateAllVertices();
    }
    if (compact) {
        // The vertex arrays were made at their final size: the count ahead
        // of the vertex routines agrees with what they found.
        EXPECT_EQ(engine.finishedFacets.vertices.capacity(), engine.finishedFacets.vertices.size());
    }
    Snapshot s;
    s.outcome = engine.outcome;
    // Facets come in any order, each once: the snapshot holds them by index.
    const std::size_t count = engine.FacetCount();
    s.normals.resize(count);
    s.groups.resize(count);
    s.flags.assign(count, -1);
    s.constants.resize(count);
    s.orders.resize(count);
    s.vertices.resize(count);
    std::size_t visits = 0;
    engine.ForEachFacetWithOrder([&](std::size_t i, Facet& f) {
        ++visits;
        EXPECT_LT(i, count);
        if (i >= count) return false;
        EXPECT_EQ(s.flags[i], -1) << "facet " << i << " visited twice";
        s.normals[i] = f.normal.coordinates;
        std::vector<int> groups = f.groupStarts;
        groups.insert(groups.end(), f.groupSizes.begin(), f.groupSizes.end());
        s.groups[i] = groups;
        s.flags[i] = f.removedDofCount * 4 + (f.polygonal ? 2 : 0) + (f.visited ? 1 : 0);
        s.constants[i] = f.absoluteMember;
        s.orders[i] = f.order;
        std::vector<std::vector<float>> corners;
        for (const ExtremePoint& v : f.vertices) corners.push_back(v.coordinates);
        s.vertices[i] = corners;
        return true;
    });
    EXPECT_EQ(visits, count);
    if (compact) {
        EXPECT_TRUE(engine.facets.empty()) << "compact facets were also kept as Facet values";
    }
    EXPECT_EQ(engine.FacetCount(), s.normals.size());
    // A second visit sees the same facets, vertices included.
    std::size_t again = 0;
    engine.ForEachFacetWithOrder([&](std::size_t i, Facet& f) {
        EXPECT_EQ(f.order, s.orders[i]);
        EXPECT_EQ(f.vertices.size(), s.vertices[i].size());
        ++again;
        return true;
    });
    EXPECT_EQ(again, s.normals.size());
    for (const Facet& f : engine.ReleaseFacets()) {
        s.releasedNormals.push_back(f.normal.coordinates);
        s.releasedVertexCounts.push_back(f.vertices.size());
    }
    EXPECT_EQ(engine.FacetCount(), 0u);
    return s;
}

struct CompactCase {
    const char* notion;
    float alpha;
    int dimension;
    int pointCount;
    std::uint32_t seed;
    int outcome;
};

class CompactOrdersTest : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactOrdersTest, SameRegionAsWholeOrders) {
    const CompactCase& c = GetParam();
    const Snapshot whole = Compute(c.notion, c.alpha, c.dimension, c.pointCount, c.seed, false);
    const Snapshot compact = Compute(c.notion, c.alpha, c.dimension, c.pointCount, c.seed, true);
    ASSERT_EQ(whole.outcome, c.outcome);
    EXPECT_EQ(compact.outcome, whole.outcome);
    ASSERT_GT(whole.normals.size(), 0u);
    EXPECT_EQ(compact.normals, whole.normals);
    EXPECT_EQ(compact.constants, whole.constants);
    EXPECT_EQ(compact.orders, whole.orders);
    EXPECT_EQ(compact.vertices, whole.vertices);
    EXPECT_EQ(compact.groups, whole.groups);
    EXPECT_EQ(compact.flags, whole.flags);
    EXPECT_EQ(compact.releasedNormals, whole.normals);
    EXPECT_EQ(compact.releasedVertexCounts, whole.releasedVertexCounts);
}

const CompactCase kCompactCases[] = {
    {"zonoid", 0.3f, 2, 300, 2, QUORVEL_OK},
    {"zonoid", 0.3f, 3, 60, 2, QUORVEL_OK},
    {"ECH", 0.2f, 4, 10, 3, QUORVEL_OK},
    {"zonoid", 0.5f, 1, 9, 1, QUORVEL_OK},
    // The single-precision walk breaks down after 889 facets and the robust
    // one takes them over; in the next one it starts again.
    {"general", 0.0f, 2, 60, 3, QUORVEL_OK_ROBUST},
    {"general", 0.0f, 3, 30, 4, QUORVEL_OK_ROBUST},
};

// Without keepOrders the vertex routines free each order once used: the
// vertices are the same, and no order is left to visit.
TEST_P(CompactOrdersTest, OrdersFreedByTheVertexRoutinesGiveTheSameVertices) {
    const CompactCase& c = GetParam();
    const Snapshot whole = Compute(c.notion, c.alpha, c.dimension, c.pointCount, c.seed, false);
    const PointList cloud = RandomCloud(c.seed, c.pointCount, c.dimension);
    std::vector<float> weights;
    if (std::string(c.notion) == "general") weights = RandomIncreasingWeights(c.seed, c.pointCount);
    ProcessAg engine(c.notion, c.alpha, c.dimension, c.pointCount, ToLibraryPoints(cloud), weights, false);
    engine.compactFacets = true;
    engine.keepOrders = false;
    engine.ComputeHyperplanes();
    if (c.dimension == 3) {
        engine.CalculateAllVertices3d();
    } else {
        engine.CalculateAllVertices();
    }
    std::vector<float> expected;
    for (const auto& corners : whole.vertices) {
        for (const auto& v : corners) expected.insert(expected.end(), v.begin(), v.end());
    }
    EXPECT_EQ(engine.finishedFacets.vertices, expected);
    EXPECT_EQ(engine.FacetCount(), whole.normals.size());
    std::size_t visited = 0;
    engine.ForEachFacetWithOrder([&](std::size_t, Facet&) { return ++visited > 0; });
    EXPECT_EQ(visited, 0u);
}

INSTANTIATE_TEST_SUITE_P(Regions, CompactOrdersTest, ::testing::ValuesIn(kCompactCases));

TEST(CompactFacets, TheMarksAreFreedAfterTheWalkAndTheNextWalkStartsAfresh) {
    const PointList cloud = RandomCloud(5, 40, 3);
    ProcessAg engine("zonoid", 0.3f, 3, 40, ToLibraryPoints(cloud), {}, false);
    engine.compactFacets = true;
    engine.ComputeHyperplanes();
    ASSERT_EQ(engine.outcome, QUORVEL_OK);
    EXPECT_TRUE(engine.hashTable.MarksReleased());
    EXPECT_EQ(engine.hashTable.seenOnce.size(), 0u);
    const std::vector<float> first = engine.finishedFacets.normals;
    engine.ComputeHyperplanes();
    EXPECT_EQ(engine.outcome, QUORVEL_OK);
    EXPECT_EQ(engine.finishedFacets.normals, first);
}

}  // namespace
}  // namespace qtest
