// The narrowed-down evaluation of two large blocks must choose the same
// critical pair, with the same parameter, as evaluating every pair in list
// order; grid data make many pairs share a parameter, so the first of them
// in list order must win.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "engine/walk/face_ops.h"
#include "quorvel/point.h"

namespace {

struct Choice {
    bool found = false;
    int x = -1;
    int y = -1;
    float t = 0.0f;
};

struct Scene {
    std::vector<Point> points;
    std::vector<int> order;
    std::vector<float> normal;
    std::vector<float> rotation;
    BlockPairRange range{};
};

// Points sorted along the normal, the lower `lowerCount` forming one block
// and the rest the next. `grid` > 0 rounds coordinates to multiples of 1/grid.
Scene MakeScene(std::mt19937& rng, int dimension, int lowerCount, int upperCount, int grid) {
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    Scene s;
    const int n = lowerCount + upperCount;
    for (int i = 0; i < n; ++i) {
        Point p(dimension);
        for (float& c : p.coordinates) {
            c = gauss(rng);
            if (grid > 0) c = std::round(c * static_cast<float>(grid)) / static_cast<float>(grid);
        }
        s.points.push_back(p);
    }
    auto unit = [&] {
        std::vector<float> v(static_cast<std::size_t>(dimension));
        float square = 0.0f;
        for (float& c : v) {
            c = gauss(rng);
            square += c * c;
        }
        for (float& c : v) c /= std::sqrt(square);
        return v;
    };
    s.normal = unit();
    s.rotation = unit();
    std::vector<double> projection(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < dimension; ++k)
            projection[i] += static_cast<double>(s.normal[k]) * s.points[i].coordinates[k];
    s.order.resize(static_cast<std::size_t>(n));
    std::iota(s.order.begin(), s.order.end(), 0);
    std::stable_sort(s.order.begin(), s.order.end(), [&](int a, int b) { return projection[a] < projection[b]; });
    s.range = {0, lowerCount, lowerCount, n};
    return s;
}

float Parameter(const Scene& s, int x, int y) {
    const int d = static_cast<int>(s.normal.size());
    std::vector<float> c(static_cast<std::size_t>(d));
    return CrossingParameter(s.normal.data(), d, s.rotation.data(), d, s.points[s.order[x]].coordinates.data(),
                             s.points[s.order[y]].coordinates.data(), d, c.data());
}

// The walk's rule: the first pair in list order with the smallest parameter
// above the threshold.
template <typename Pairs>
Choice Smallest(const Scene& s, float threshold, Pairs&& forEach) {
    Choice best;
    float t1 = kSingleInfinity;
    forEach([&](int x, int y) {
        const float t = Parameter(s, x, y);
        if (t > threshold && t < t1) {
            t1 = t;
            best = {true, x, y, t};
        }
    });
    return best;
}

// Every pair whose parameter lies in (threshold, bound] must be selected.
void ExpectComplete(const Scene& s, float threshold, float bound, const CandidateScratch& scratch) {
    std::vector<std::pair<int, int>> selected = scratch.pairs;
    std::sort(selected.begin(), selected.end());
    int missing = 0;
    for (int x = s.range.lowerFirst; x < s.range.lowerEnd; ++x)
        for (int y = s.range.upperFirst; y < s.range.upperEnd; ++y) {
            const float t = Parameter(s, x, y);
            if (t > threshold && t <= bound &&
                !std::binary_search(selected.begin(), selected.end(), std::make_pair(x, y)))
                ++missing;
        }
    EXPECT_EQ(missing, 0) << "pairs within the bound left out";
}

TEST(CandidatePairs, ChooseWhatEveryPairChooses) {
    std::mt19937 rng(77);
    int settled = 0;
    int trials = 0;
    for (int dimension : {2, 3, 4}) {
        for (int grid : {0, 2, 10, 1000}) {
            for (int trial = 0; trial < 60; ++trial, ++trials) {
                const int lowerCount = 20 + static_cast<int>(rng() % 200);
                const int upperCount = 20 + static_cast<int>(rng() % 200);
                const Scene s = MakeScene(rng, dimension, lowerCount, upperCount, grid);
                const float threshold = trial % 2 == 0 ? kSingleForward : 0.0f;
                const Choice all = Smallest(s, threshold, [&](auto&& visit) {
                    for (int x = s.range.lowerFirst; x < s.range.lowerEnd; ++x)
                        for (int y = s.range.upperFirst; y < s.range.upperEnd; ++y) visit(x, y);
                });

                CandidateScratch scratch;
                float bound = 0.0f;
                auto parameter = [&](int x, int y) { return Parameter(s, x, y); };
                auto usable = [&](int, int, float t) { return t > threshold && t < kSingleInfinity; };
                const bool selected = SelectCandidatePairs<float>(s.points, s.order, s.range, s.normal.data(),
                                                                  dimension, s.rotation.data(), dimension, dimension,
                                                                  false, 0.0f, parameter, usable, bound, scratch);
                if (!selected) continue;
                const Choice some = Smallest(s, threshold, [&](auto&& visit) {
                    for (const auto& [x, y] : scratch.pairs) visit(x, y);
                });
                ASSERT_TRUE(some.found) << "the pair that crosses first must be among the selected ones";
                ASSERT_LE(some.t, bound);
                ExpectComplete(s, threshold, bound, scratch);
                ++settled;
                EXPECT_TRUE(all.found);
                EXPECT_EQ(all.x, some.x) << "d " << dimension << " grid " << grid << " trial " << trial;
                EXPECT_EQ(all.y, some.y) << "d " << dimension << " grid " << grid << " trial " << trial;
                EXPECT_EQ(all.t, some.t);
                EXPECT_LT(scratch.pairs.size(), static_cast<std::size_t>(lowerCount) * upperCount / 4);
            }
        }
    }
    // The selection must settle most of these cases, or it saves nothing.
    EXPECT_GT(settled, trials / 2);
}

// A known best from an earlier block pair caps the bound; every pair up to
// it is still selected.
TEST(CandidatePairs, KnownBestBoundsTheSelection) {
    std::mt19937 rng(5);
    for (int grid : {0, 10}) {
        const Scene s = MakeScene(rng, 3, 150, 150, grid);
        auto parameter = [&](int x, int y) { return Parameter(s, x, y); };
        auto usable = [&](int, int, float t) { return t > kSingleForward && t < kSingleInfinity; };
        std::vector<float> positive;
        for (int x = 0; x < 150; ++x)
            for (int y = 150; y < 300; ++y)
                if (parameter(x, y) > kSingleForward) positive.push_back(parameter(x, y));
        std::sort(positive.begin(), positive.end());
        ASSERT_GT(positive.size(), 20u);
        // The fifth smallest positive parameter: a cap above the first crossing
        // leaves the first crossing's bound; one below replaces it.
        for (float known : {positive[4], positive[0] * 0.5f}) {
            CandidateScratch scratch;
            float bound = 0.0f;
            ASSERT_TRUE(SelectCandidatePairs<float>(s.points, s.order, s.range, s.normal.data(), 3, s.rotation.data(),
                                                    3, 3, true, known, parameter, usable, bound, scratch));
            if (known < positive[0]) {
                EXPECT_EQ(bound, known);
            } else {
                EXPECT_GE(bound, positive[0]);
                EXPECT_LE(bound, known);
            }
            ExpectComplete(s, kSingleForward, bound, scratch);
        }
    }
}

// Large blocks, as at a vertex of a zonoid region of many points: the
// selection looks only at the members near the other block, and still
// chooses what every pair chooses, also when the two nearest members move
// apart and the first crossing comes from members farther away.
TEST(CandidatePairs, LargeBlocksAreNarrowedToTheMembersNearTheOtherBlock) {
    std::mt19937 rng(2024);
    int narrowed = 0;
    int trials = 0;
    for (int dimension : {2, 3}) {
        for (int grid : {0, 100}) {
            for (int trial = 0; trial < 4; ++trial, ++trials) {
                Scene s = MakeScene(rng, dimension, 1500, 1000, grid);
                // A rotation orthogonal to the normal, as the walk turns it.
                float along = 0.0f;
                for (int k = 0; k < dimension; ++k) along += s.rotation[k] * s.normal[k];
                float square = 0.0f;
                for (int k = 0; k < dimension; ++k) {
                    s.rotation[k] -= along * s.normal[k];
                    square += s.rotation[k] * s.rotation[k];
                }
                for (float& c : s.rotation) c /= std::sqrt(square);
                // In odd trials the pair at the blocks' boundary is released,
                // as when a ridge is crossed.
                const float threshold = 1e-7f;
                const int releasedX = trial % 2 == 1 ? s.range.lowerEnd - 1 : -1;
                const int releasedY = trial % 2 == 1 ? s.range.upperFirst : -1;
                auto isReleased = [&](int x, int y) { return x == releasedX && y == releasedY; };
                const Choice all = Smallest(s, threshold, [&](auto&& visit) {
                    for (int x = s.range.lowerFirst; x < s.range.lowerEnd; ++x)
                        for (int y = s.range.upperFirst; y < s.range.upperEnd; ++y)
                            if (!isReleased(x, y)) visit(x, y);
                });
                ASSERT_TRUE(all.found);
                CandidateScratch scratch;
                float bound = 0.0f;
                auto parameter = [&](int x, int y) { return Parameter(s, x, y); };
                auto usable = [&](int x, int y, float t) {
                    return !isReleased(x, y) && t > threshold && t < 1000001.0f;
                };
                ASSERT_TRUE(SelectCandidatePairs<float>(s.points, s.order, s.range, s.normal.data(), dimension,
                                                        s.rotation.data(), dimension, dimension, false, 0.0f, parameter,
                                                        usable, bound, scratch));
                const Choice some = Smallest(s, threshold, [&](auto&& visit) {
                    for (const auto& [x, y] : scratch.pairs)
                        if (!isReleased(x, y)) visit(x, y);
                });
                ASSERT_TRUE(some.found) << "d " << dimension << " grid " << grid << " trial " << trial;
                EXPECT_EQ(all.x, some.x) << "d " << dimension << " grid " << grid << " trial " << trial;
                EXPECT_EQ(all.y, some.y) << "d " << dimension << " grid " << grid << " trial " << trial;
                EXPECT_EQ(all.t, some.t);
                ExpectComplete(s, threshold, bound, scratch);
                if (scratch.window.size() < 250u) ++narrowed;
            }
        }
    }
    // Most of these block pairs are settled from a tenth of their members or fewer.
    EXPECT_GT(narrowed, trials / 2) << narrowed << " of " << trials;
}

}  // namespace
