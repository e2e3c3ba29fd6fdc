/*
 * Cuts the positions from 0 to pointCount into consecutive blocks: one per tie group, and free
 * blocks between them that also end wherever the weight rises. The rises do not depend on the
 * groups, so one result of WeightIncreases can serve CollectBlocksAt for many faces with the same
 * weights.
 */
#include "engine/numerics/blocks.h"

#include <algorithm>

namespace {

// Free blocks covering positions [from, to): one at `from`, and one at every
// increase of the weight inside, found by binary search.
void AddFreeBlocksAt(const std::vector<int>& increases, int from, int to, std::vector<Block>& blocks) {
    if (from >= to) return;
    int start = from;
    for (auto j = std::upper_bound(increases.begin(), increases.end(), from); j != increases.end() && *j < to; ++j) {
        blocks.push_back({start, *j, false});
        start = *j;
    }
    blocks.push_back({start, to, false});
}

}  // namespace

std::vector<int> WeightIncreases(const std::vector<float>& weights, int pointCount) {
    std::vector<int> increases;
    const int n = std::min(pointCount, static_cast<int>(weights.size()));
    for (int j = 1; j < n; ++j) {
        if (weights[j] > weights[j - 1]) increases.push_back(j);
    }
    return increases;
}

void CollectBlocksAt(const std::vector<int>& increases, const std::vector<int>& groupStarts,
                     const std::vector<int>& groupSizes, int pointCount, std::vector<Block>& blocks) {
    blocks.clear();
    int pos = 0;
    for (std::size_t g = 0; g < groupStarts.size(); ++g) {
        const int s = groupStarts[g];
        const int m = groupSizes[g];
        // Groups must come in ascending order without overlap, since pos only moves forward. With
        // increases {2, 5}, 8 points and a group at 3 of size 2, the blocks are [0, 2), [2, 3),
        // the group [3, 5) and [5, 8); upper_bound skips the increase at 5, which would otherwise
        // add an empty block.
        AddFreeBlocksAt(increases, pos, s, blocks);
        blocks.push_back({s, s + m, true});
        pos = s + m;
    }
    AddFreeBlocksAt(increases, pos, pointCount, blocks);
}

void CollectBlocks(const std::vector<float>& weights, const std::vector<int>& groupStarts,
                   const std::vector<int>& groupSizes, int pointCount, std::vector<Block>& blocks) {
    CollectBlocksAt(WeightIncreases(weights, pointCount), groupStarts, groupSizes, pointCount, blocks);
}
