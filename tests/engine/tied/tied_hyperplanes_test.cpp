// The table of exact normals the tied method numbers its hyperplanes by:
// each normal gets one number, the next one when first met, whether its
// components fit in 64 bits or not, and gives its normal back; normals that
// differ only beyond 64 bits, or only in sign, are told apart.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/numerics/exact_arithmetic.h"
#include "engine/tied/tied_merge.h"

namespace {

using exact::Integer;
using exact::Row;

TEST(TiedHyperplanes, EachNormalHasOneNumberAndComesBack) {
    const Integer big = Integer(1) << 70;
    const Integer largest = Integer(0x7FFFFFFFFFFFFFFFLL);
    const std::vector<Row> distinct = {
        {1, 0, 0},
        {-1, 0, 0},
        {0, 0, 1},
        {largest, -largest, 1},
        {largest + 1, 0, 1},  // one past 64 bits
        {-largest - 1, 0, 1},
        {big, 1, 0},
        {big + 1, 1, 0},                   // differs from the one before in the lowest bits
        {big + (Integer(1) << 64), 1, 0},  // the same lowest 64 bits as {big, 1, 0}
        {-big, 1, 0},
    };
    Hyperplanes table(3);
    for (std::size_t h = 0; h < distinct.size(); ++h) EXPECT_EQ(table.IndexOf(distinct[h]), h) << h;
    // Enough random normals to grow the table several times.
    std::mt19937_64 random(5);
    std::uniform_int_distribution<long long> component(-40, 40);
    std::vector<Row> more;
    for (int i = 0; i < 5000; ++i) more.push_back({component(random), component(random), component(random)});
    std::vector<std::uint32_t> numbers;
    for (const Row& r : more) numbers.push_back(table.IndexOf(r));
    for (std::size_t i = 0; i < more.size(); ++i) {
        // The same normal met again keeps its number; a new one gets the next.
        EXPECT_EQ(table.IndexOf(more[i]), numbers[i]);
        EXPECT_EQ(table.Normal(numbers[i]), more[i]);
        for (std::size_t j = 0; j < i && j < 50; ++j) EXPECT_EQ(more[i] == more[j], numbers[i] == numbers[j]);
    }
    for (std::size_t h = 0; h < distinct.size(); ++h) {
        EXPECT_EQ(table.IndexOf(distinct[h]), h) << h;
        EXPECT_EQ(table.Normal(h), distinct[h]) << h;
    }
    std::uint32_t next = static_cast<std::uint32_t>(distinct.size());
    for (std::uint32_t n : numbers) {
        EXPECT_LE(n, next);
        if (n == next) ++next;
    }
    EXPECT_EQ(table.Count(), next);
}

}  // namespace
