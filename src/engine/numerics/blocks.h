#pragma once
#include <vector>

// A block of a face's order (see the glossary at the top of
// engine/walk/facet_walk.h).
struct Block {
    int first;     // first position
    int end;       // one past the last position
    bool isGroup;  // the block is a tie group
};

// The blocks of a face with the given tie groups, in ascending order of position.
void CollectBlocks(const std::vector<float>& weights, const std::vector<int>& groupStarts,
                   const std::vector<int>& groupSizes, int pointCount, std::vector<Block>& blocks);

// The positions j > 0 where the weight strictly increases (w[j] > w[j-1]):
// the free blocks' boundaries, which depend on the weights only.
std::vector<int> WeightIncreases(const std::vector<float>& weights, int pointCount);

// The same blocks as CollectBlocks, from the weights' increases.
void CollectBlocksAt(const std::vector<int>& increases, const std::vector<int>& groupStarts,
                     const std::vector<int>& groupSizes, int pointCount, std::vector<Block>& blocks);
