// A turn must choose the crossing that evaluating every critical pair in list
// order chooses, and leave the face exactly as that choice does, whatever
// shortcut it takes: large blocks of equal weight ("zonoid" puts most points
// in two of them), released tie groups, grid data with many equal
// parameters, in both precisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/walk/face_ops.h"
#include "engine/numerics/precise_face.h"
#include "engine/setup/process_ag.h"

namespace {

std::vector<Point> Cloud(std::mt19937& rng, int n, int d, int grid) {
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        Point p(d);
        for (float& c : p.coordinates) {
            c = gauss(rng);
            if (grid > 0) c = std::round(c * static_cast<float>(grid)) / static_cast<float>(grid);
        }
        points.push_back(p);
    }
    return points;
}

template <typename T>
std::vector<T> UnitVector(std::mt19937& rng, int d) {
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<T> v(static_cast<std::size_t>(d));
    double square = 0.0;
    for (T& c : v) {
        c = static_cast<T>(gauss(rng));
        square += static_cast<double>(c) * static_cast<double>(c);
    }
    for (T& c : v) c = static_cast<T>(c / std::sqrt(square));
    return v;
}

// The face: the order sorted along the normal, with one tie group of the
// given size starting at `groupStart` (none when the size is below 2).
template <typename Face>
Face MakeFace(const ProcessAg& engine, std::vector<ScalarOf<Face>> normal, int groupStart, int groupSize) {
    using T = ScalarOf<Face>;
    const int n = engine.pointCount;
    const int d = engine.dimension;
    Face f;
    f.dimension = d;
    f.removedDofCount = groupSize >= 2 ? groupSize - 1 : 0;
    f.normal.dimension = d;
    f.normal.coordinates = std::move(normal);
    std::vector<double> projection(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < d; ++k)
            projection[i] += static_cast<double>(f.normal.coordinates[k]) * engine.points[i].coordinates[k];
    f.order.resize(static_cast<std::size_t>(n));
    std::iota(f.order.begin(), f.order.end(), 0);
    std::stable_sort(f.order.begin(), f.order.end(), [&](int a, int b) { return projection[a] < projection[b]; });
    if (groupSize >= 2) {
        f.groupStarts = {groupStart};
        f.groupSizes = {groupSize};
    }
    (void)sizeof(T);
    return f;
}

// The forward choice of the turn by evaluating every critical pair in list
// order, as the walk's rule states it.
template <typename T>
Crossing EveryPair(const ProcessAg& engine, const std::vector<int>& starts, const std::vector<int>& sizes,
                   const std::vector<int>& order, const std::vector<T>& normal, const std::vector<T>& r, T threshold,
                   T infinity, int releasedFirst, int releasedEnd, T* parameter) {
    constexpr bool kPrecise = std::is_same<T, double>::value;
    const int d = engine.dimension;
    std::vector<Block> blocks;
    std::vector<T> c;
    Crossing best;
    T t1 = infinity;
    ForEachCriticalPair<T>(engine, starts, sizes, order, blocks, c,
                           [&](int x, int y, bool lowerInGroup, bool upperInGroup, const T* difference) {
                               if (releasedFirst >= 0 && x >= releasedFirst && y < releasedEnd) return;
                               const T along = ScalarProductOf(normal.data(), d, difference, d);
                               const T across = ScalarProductOf(difference, d, r.data(), d);
                               const T t = -along / across;
                               if (t > threshold && (t < t1 || (kPrecise && !best.found && t == t1))) {
                                   t1 = t;
                                   best = Crossing{x, y, lowerInGroup, upperInGroup, true};
                               }
                           });
    *parameter = t1;
    return best;
}

template <typename Face>
void CompareTurns(const std::string& notion, float alpha, int d, int n, int grid, std::uint32_t seed, int* compared) {
    using T = ScalarOf<Face>;
    std::mt19937 rng(seed);
    ProcessAg engine(notion, alpha, d, n, Cloud(rng, n, d, grid), {}, false);
    const TurnLimits<T> limits = [] {
        if constexpr (std::is_same<T, float>::value) {
            return kSingleTurn;
        } else {
            return kPreciseTurn;
        }
    }();
    FaceScratch<T> scratch;
    for (int trial = 0; trial < 40; ++trial) {
        // No group (a vertex in the plane), or a group across the weights'
        // step, released or not.
        const int kind = trial % 3;
        const int groupSize = kind == 0 ? 0 : 2 + static_cast<int>(rng() % 2);
        const int groupStart = kind == 0 ? -1 : static_cast<int>(rng() % static_cast<unsigned>(n - groupSize));
        const Face start = MakeFace<Face>(engine, UnitVector<T>(rng, d), groupStart, groupSize);
        const std::vector<T> r = UnitVector<T>(rng, d);
        const bool release = kind == 2;
        const int releasedFirst = release ? groupStart : -1;
        const int releasedEnd = release ? groupStart + groupSize : -1;
        // A released group is the ridge's former tie: it is split and no
        // longer a group of the face being turned.
        Face turned = start;
        if (release) {
            turned.groupStarts.clear();
            turned.groupSizes.clear();
        }
        Face expected = turned;

        T parameter = T(0);
        const Crossing best =
            EveryPair<T>(engine, expected.groupStarts, expected.groupSizes, expected.order, expected.normal.coordinates,
                         r, release ? T(0) : limits.forward, limits.infinity, releasedFirst, releasedEnd, &parameter);
        const bool ok = TurnToNextTie(engine, turned, r, d, limits, releasedFirst, releasedEnd, scratch);
        if (!best.found) continue;  // the backward search, which takes no shortcut
        ASSERT_TRUE(ok);
        ++*compared;
        // The face the choice gives: the same normal update and tie update.
        if constexpr (std::is_same<T, float>::value) {
            std::vector<T>& nc = expected.normal.coordinates;
            for (int i = 0; i < d; ++i) nc[i] = nc[i] + parameter * r[i];
            const T s = parameter * parameter + T(1);
            const T factor = static_cast<T>(1.0 / std::sqrt(static_cast<double>(s)));
            for (int i = 0; i < d; ++i) nc[i] = nc[i] * factor;
        } else {
            std::vector<T>& nc = expected.normal.coordinates;
            if (std::isinf(parameter)) {
                for (int i = 0; i < d; ++i) nc[i] = 0.0 * nc[i] + 1.0 * r[i];
            } else {
                const double h = std::hypot(1.0, parameter);
                for (int i = 0; i < d; ++i) nc[i] = (1.0 / h) * nc[i] + (parameter / h) * r[i];
            }
        }
        UpdateTies(expected, best, engine.weights, engine.pointCount);
        if (expected.removedDofCount < d - 1) expected.removedDofCount += 1;
        ASSERT_EQ(turned.order, expected.order) << notion << " d " << d << " n " << n << " trial " << trial;
        ASSERT_EQ(turned.groupStarts, expected.groupStarts);
        ASSERT_EQ(turned.groupSizes, expected.groupSizes);
        ASSERT_EQ(turned.normal.coordinates, expected.normal.coordinates);
    }
}

struct TurnCase {
    const char* notion;
    float alpha;
    int dimension;
    int pointCount;
    int grid;
};

class TurnReferenceTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnReferenceTest, SameChoiceAsEveryPair) {
    const TurnCase& c = GetParam();
    int compared = 0;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        CompareTurns<kFace>(c.notion, c.alpha, c.dimension, c.pointCount, c.grid, seed, &compared);
        CompareTurns<PreciseFace>(c.notion, c.alpha, c.dimension, c.pointCount, c.grid, seed, &compared);
    }
    EXPECT_GT(compared, 100) << "too few turns had a forward crossing to compare";
}

const TurnCase kTurnCases[] = {
    {"zonoid", 0.3f, 2, 300, 0},  {"zonoid", 0.3f, 2, 300, 100}, {"zonoid", 0.05f, 2, 400, 10},
    {"zonoid", 0.3f, 3, 200, 0},  {"zonoid", 0.5f, 3, 200, 20},  {"zonoid", 0.3f, 4, 150, 0},
    {"zonoid", 0.05f, 5, 120, 0}, {"ECH", 0.2f, 3, 60, 0},
};

INSTANTIATE_TEST_SUITE_P(Clouds, TurnReferenceTest, ::testing::ValuesIn(kTurnCases));

}  // namespace
