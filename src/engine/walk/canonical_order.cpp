#include "engine/walk/canonical_order.h"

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

std::vector<int> WeightedGroupRanges(const std::vector<float>& weights, const std::vector<int>& weightGroups) {
    std::vector<int> ranges;
    const int n = static_cast<int>(weights.size());
    int j = 0;
    while (j < n) {
        int end = j + 1;
        while (end < n && weightGroups[end] == weightGroups[j]) ++end;
        // Weights 0,0,1,1,2 in groups 0,0,1,1,2 give the single range (2, 4): the zeros are
        // skipped, and a lone position has nothing to sort.
        if (weights[j] != 0.0f && end - j > 1) {
            ranges.push_back(j);
            ranges.push_back(end);
        }
        j = end;
    }
    return ranges;
}

void MakeCanonicalOrder(std::vector<int>& order, const int* groups, std::size_t groupCount,
                        const std::vector<int>& weightedRanges, CanonicalScratch& scratch,
                        std::vector<std::pair<int, int>>* changed) {
    std::vector<int>& members = scratch.members;
    // Writes the sorted members back to their positions.
    const auto put = [&](int position, int point) {
        if (order[position] == point) return;
        if (changed != nullptr) changed->emplace_back(position, order[position]);
        order[position] = point;
    };
    for (std::size_t g = 0; g < groupCount; ++g) {
        const int start = groups[2 * g];
        const int size = groups[2 * g + 1];
        members.assign(order.begin() + start, order.begin() + start + size);
        std::sort(members.begin(), members.end());
        for (int k = 0; k < size; ++k) put(start + k, members[k]);
    }
    // Calls at(first, end) for the runs of positions of [begin, end) outside
    // the tie groups, which are in ascending order of start.
    const auto untied = [&](int begin, int end, auto&& at) {
        std::size_t g = 0;
        for (int k = begin; k < end;) {
            while (g < groupCount && groups[2 * g] + groups[2 * g + 1] <= k) ++g;
            if (g < groupCount && groups[2 * g] <= k) {
                k = groups[2 * g] + groups[2 * g + 1];
                continue;
            }
            const int stop = g < groupCount ? std::min(end, groups[2 * g]) : end;
            at(k, stop);
            k = stop;
        }
    };
    for (std::size_t r = 0; r + 1 < weightedRanges.size(); r += 2) {
        const int begin = weightedRanges[r];
        const int end = weightedRanges[r + 1];
        members.clear();
        untied(begin, end, [&](int first, int stop) {
            members.insert(members.end(), order.begin() + first, order.begin() + stop);
        });
        // Members in order already stay where they are.
        if (members.size() < 2 || std::is_sorted(members.begin(), members.end())) continue;
        InsertionSort(members);
        std::size_t next = 0;
        untied(begin, end, [&](int first, int stop) {
            for (int k = first; k < stop; ++k) put(k, members[next++]);
        });
    }
}
