// The sorts behind the tied method's exact orders: a short run of near ties
// sorted by insertion and a nearly sorted order sorted by insertion must
// give exactly what a stable sort gives, equal keys in their first order,
// also past the lengths and move budgets where they fall back to
// std::stable_sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "engine/numerics/exact_arithmetic.h"

namespace {

struct SortCase {
    const char* name;
    int size;
    int distinctKeys;  // keys drawn from this many values: many equal keys
    int swaps;         // neighbour swaps applied to the sorted order; -1: shuffled
};

const SortCase kCases[] = {
    {"empty", 0, 1, 0},
    {"one", 1, 1, 0},
    {"pair_equal", 2, 1, 0},
    {"pair_swapped", 2, 2, 1},
    {"short_shuffled", 9, 3, -1},
    {"at_the_insertion_limit", 16, 4, -1},
    {"past_the_limit", 17, 4, -1},
    {"long_shuffled", 300, 20, -1},
    {"nearly_sorted", 2000, 900, 40},
    {"reversed", 3000, 3000, -2},
};

// Keys by point index, and a start order with the case's disorder.
void MakeCase(const SortCase& c, std::vector<double>& key, std::vector<int>& order) {
    std::mt19937 random(static_cast<unsigned>(c.size) * 7u + 1u);
    std::uniform_int_distribution<int> value(0, c.distinctKeys - 1);
    key.resize(static_cast<std::size_t>(c.size));
    for (double& k : key) k = value(random);
    order.resize(static_cast<std::size_t>(c.size));
    std::iota(order.begin(), order.end(), 0);
    if (c.swaps == -1) {
        std::shuffle(order.begin(), order.end(), random);
    } else if (c.swaps == -2) {
        std::sort(order.begin(), order.end(), [&](int a, int b) { return key[a] > key[b]; });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[a] < key[b]; });
        std::uniform_int_distribution<int> at(0, std::max(0, c.size - 2));
        for (int s = 0; s < c.swaps && c.size > 1; ++s) {
            const int i = at(random);
            std::swap(order[i], order[i + 1]);
        }
    }
}

TEST(ExactSorting, RunsAndNearlySortedOrdersSortAsAStableSort) {
    for (const SortCase& c : kCases) {
        std::vector<double> key;
        std::vector<int> start;
        MakeCase(c, key, start);
        std::vector<int> expected = start;
        const auto less = [&](int a, int b) { return key[a] < key[b]; };
        std::stable_sort(expected.begin(), expected.end(), less);

        std::vector<int> run = start;
        exact::StableSortRun(run.begin(), run.end(), less);
        EXPECT_EQ(run, expected) << c.name;

        std::vector<int> nearly = start;
        exact::SortNearlySorted(nearly, key);
        EXPECT_EQ(nearly, expected) << c.name;

        // A budget spent at the first move: the full sort takes over from
        // the order the insertion left.
        std::vector<int> spent = start;
        exact::SortNearlySorted(spent, key, 1);
        EXPECT_EQ(spent, expected) << c.name;
    }
}

// A run inside a longer order is sorted alone: nothing outside it moves.
TEST(ExactSorting, ARunLeavesTheRestOfTheOrder) {
    const std::vector<double> key = {5, 4, 3, 3, 1, 0, 9};
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    exact::StableSortRun(order.begin() + 1, order.begin() + 5, [&](int a, int b) { return key[a] < key[b]; });
    EXPECT_EQ(order, (std::vector<int>{0, 4, 2, 3, 1, 5, 6}));
}

}  // namespace
