/*
 * Lists the difference vectors between points of neighbouring blocks of an order.
 * CollectCriticalVectors has the order split into blocks from the weights and tie groups, then
 * pairs each block with the next. GetCriticalVectors runs it on a facet's own order and groups, so
 * the facet's order must be filled when it is called.
 */
#include "engine/critical_vectors.h"

#include "engine/blocks.h"

void CollectCriticalVectors(const ProcessAg& engine, const std::vector<int>& groupStarts,
                            const std::vector<int>& groupSizes, const std::vector<int>& order,
                            std::vector<DataVector>& out) {
    out.clear();
    std::vector<Block> blocks;
    CollectBlocks(engine.weights, groupStarts, groupSizes, engine.pointCount, blocks);
    const int d = engine.dimension;
    // Testing i + 1 < size keeps an empty list from wrapping an unsigned bound. Blocks at
    // positions 0-1 and 2-4 without ties give 2 * 3 = 6 vectors; were the second a tie group, 2 *
    // 1 = 2.
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        const Block& lower = blocks[i];
        const Block& upper = blocks[i + 1];
        // A tie group is represented by its first position only.
        const int lowerEnd = lower.isGroup ? lower.first + 1 : lower.end;
        const int upperEnd = upper.isGroup ? upper.first + 1 : upper.end;
        for (int x = lower.first; x < lowerEnd; ++x) {
            const std::vector<float>& px = engine.points[order[x]].coordinates;
            for (int y = upper.first; y < upperEnd; ++y) {
                const std::vector<float>& py = engine.points[order[y]].coordinates;
                DataVector c;
                c.dimension = d;
                c.coordinates.resize(static_cast<std::size_t>(d));
                for (int k = 0; k < d; ++k) c.coordinates[k] = py[k] - px[k];
                c.lowerPosition = x;
                c.upperPosition = y;
                c.lowerInGroup = lower.isGroup;
                c.upperInGroup = upper.isGroup;
                out.push_back(std::move(c));
            }
        }
    }
}

std::vector<DataVector> ProcessAg::GetCriticalVectors(const Facet& f) const {
    std::vector<DataVector> out;
    CollectCriticalVectors(*this, f.groupStarts, f.groupSizes, f.order, out);
    return out;
}
