// The exact normal a facet of the perturbed walk snaps to: the 128-bit
// cross product of small differences must give what the arbitrary-precision
// elimination gives (empty 64-bit points force that path), for independent
// differences, for dependent ones (a repeated point: no normal), and for
// differences too large for the machine integers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/numerics/exact_arithmetic.h"
#include "engine/tied/tied_snap.h"

namespace {

struct SnapCase {
    const char* name;
    int dimension;
    long long range;  // coordinates drawn from [-range, range]
    bool repeated;    // the group's last point a copy of its first
};

const SnapCase kCases[] = {
    {"plane_small", 2, 1000, false},
    {"space_small", 3, 1000, false},
    {"d4_small", 4, 1000, false},
    {"d4_near_the_bound", 4, (1LL << 39) - 1, false},
    {"d4_past_the_bound", 4, 1LL << 45, false},
    {"space_repeated", 3, 50, true},
    {"d4_repeated", 4, 50, true},
    {"plane_tiny", 2, 1, false},
};

TEST(TiedSnap, SmallIntegersGiveTheExactNormal) {
    for (const SnapCase& c : kCases) {
        std::mt19937_64 random(static_cast<unsigned>(c.dimension) * 31u + static_cast<unsigned>(c.range % 1000));
        std::uniform_int_distribution<long long> coordinate(-c.range, c.range);
        const int d = c.dimension;
        for (int trial = 0; trial < 50; ++trial) {
            // d points, in one group or in two.
            std::vector<exact::Row> points(static_cast<std::size_t>(d), exact::Row(static_cast<std::size_t>(d)));
            for (auto& p : points)
                for (auto& x : p) x = coordinate(random);
            if (c.repeated) points.back() = points.front();
            std::vector<int> order(static_cast<std::size_t>(d));
            for (int i = 0; i < d; ++i) order[i] = i;
            const bool twoGroups = trial % 2 == 1 && d >= 4;
            const std::vector<int> starts = twoGroups ? std::vector<int>{0, 2} : std::vector<int>{0};
            const std::vector<int> sizes = twoGroups ? std::vector<int>{2, d - 2} : std::vector<int>{d};
            std::vector<double> orientation(static_cast<std::size_t>(d));
            for (auto& x : orientation) x = static_cast<double>(coordinate(random)) + 0.5;

            const std::vector<long long> small = exact::PointsInSixtyFourBits(points);
            exact::Row fast;
            exact::Row reference;
            const bool fastFound = SnappedNormal(points, small, order, starts, sizes, orientation, d, fast);
            const bool referenceFound = SnappedNormal(points, {}, order, starts, sizes, orientation, d, reference);
            ASSERT_EQ(fastFound, referenceFound) << c.name << " trial " << trial;
            if (c.repeated && !twoGroups) {
                EXPECT_FALSE(fastFound) << c.name;
            }
            if (fastFound) {
                EXPECT_EQ(fast, reference) << c.name << " trial " << trial;
            }
        }
    }
}

}  // namespace
