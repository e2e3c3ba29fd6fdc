#pragma once
#include <vector>
#include "quorvel/data_vector.h"
#include "quorvel/process_ag.h"
#include "engine/blocks.h"

// Calls visit(x, y, lowerInGroup, upperInGroup, c) for every critical pair of
// a face, in list order: every member of a block with every member of the
// next block, c being the point at position y minus the point at position x.
// A tie group is represented by its first position only.
template <typename Visit>
void ForEachCriticalPair(const ProcessAg& engine, const std::vector<int>& groupStarts,
                         const std::vector<int>& groupSizes, const std::vector<int>& order,
                         std::vector<Block>& blocks, std::vector<float>& c, Visit&& visit) {
    CollectBlocks(engine.weights, groupStarts, groupSizes, engine.pointCount, blocks);
    const int d = engine.dimension;
    c.resize(static_cast<std::size_t>(d));
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        const Block& lower = blocks[i];
        const Block& upper = blocks[i + 1];
        const int lowerEnd = lower.isGroup ? lower.first + 1 : lower.end;
        const int upperEnd = upper.isGroup ? upper.first + 1 : upper.end;
        for (int x = lower.first; x < lowerEnd; ++x) {
            const float* px = engine.points[order[x]].coordinates.data();
            for (int y = upper.first; y < upperEnd; ++y) {
                const float* py = engine.points[order[y]].coordinates.data();
                for (int k = 0; k < d; ++k) c[k] = py[k] - px[k];
                visit(x, y, lower.isGroup, upper.isGroup, c.data());
            }
        }
    }
}
