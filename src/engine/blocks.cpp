#include "engine/blocks.h"

namespace {

// Free blocks covering positions [from, to): one at `from`, and one at every
// strict increase of the weight.
void AddFreeBlocks(const std::vector<float>& weights, int from, int to, std::vector<Block>& blocks) {
    if (from >= to) return;
    int start = from;
    for (int j = from + 1; j < to; ++j) {
        if (weights[j] > weights[j - 1]) {
            blocks.push_back({start, j, false});
            start = j;
        }
    }
    blocks.push_back({start, to, false});
}

}  // namespace

void CollectBlocks(const std::vector<float>& weights, const std::vector<int>& groupStarts,
                   const std::vector<int>& groupSizes, int pointCount, std::vector<Block>& blocks) {
    blocks.clear();
    int pos = 0;
    for (std::size_t g = 0; g < groupStarts.size(); ++g) {
        const int s = groupStarts[g];
        const int m = groupSizes[g];
        AddFreeBlocks(weights, pos, s, blocks);
        blocks.push_back({s, s + m, true});
        pos = s + m;
    }
    AddFreeBlocks(weights, pos, pointCount, blocks);
}
