/*
 * Rewrites an order of points into one fixed form, so that orders differing only inside tie
 * groups, or among the free positions of one non-zero weight group, come out equal. Tied positions
 * are sorted by point index and marked first; the free positions follow, skipping the marks. Free
 * positions of zero weight keep their points.
 */
#include "engine/canonical_order.h"

#include <algorithm>
#include <cstddef>

namespace {

// Sorted by insertion: an order reached from a canonical one is out of
// order in the few points the crossing moved.
void InsertionSort(std::vector<int>& values) {
    for (std::size_t a = 1; a < values.size(); ++a) {
        const int x = values[a];
        std::size_t b = a;
        for (; b > 0 && values[b - 1] > x; --b) values[b] = values[b - 1];
        values[b] = x;
    }
}

}  // namespace

// With four equal non-zero weights in one weight group and the start and size pair 1, 2 in
// `groups`, the order 3 2 0 1 first becomes 3 0 2 1, then 1 0 2 3.
void MakeCanonicalOrder(std::vector<int>& order, const int* groups, std::size_t groupCount,
                        const std::vector<float>& weights, const std::vector<int>& weightGroups,
                        CanonicalScratch& scratch, std::vector<std::pair<int, int>>* changed) {
    const int n = static_cast<int>(weights.size());
    std::vector<char>& tied = scratch.tied;
    std::vector<int>& members = scratch.members;
    // Writes the sorted members back to their positions.
    const auto put = [&](int position, int point) {
        if (order[position] == point) return;
        // Records the old point before it is overwritten, so that a caller can restore the order.
        if (changed != nullptr) changed->emplace_back(position, order[position]);
        order[position] = point;
    };
    tied.assign(static_cast<std::size_t>(n), 0);
    for (std::size_t g = 0; g < groupCount; ++g) {
        const int start = groups[2 * g];
        const int size = groups[2 * g + 1];
        members.assign(order.begin() + start, order.begin() + start + size);
        std::sort(members.begin(), members.end());
        for (int k = 0; k < size; ++k) {
            put(start + k, members[k]);
            tied[start + k] = 1;
        }
    }
    int j = 0;
    while (j < n) {
        int end = j + 1;
        while (end < n && weightGroups[end] == weightGroups[j]) ++end;
        if (weights[j] != 0.0f) {
            members.clear();
            for (int k = j; k < end; ++k) {
                if (tied[k] == 0) members.push_back(order[k]);
            }
            InsertionSort(members);
            std::size_t next = 0;
            for (int k = j; k < end; ++k) {
                if (tied[k] == 0) put(k, members[next++]);
            }
        }
        j = end;
    }
}
