/*
 * Checks a face against the points in double precision: its normal must be finite and its order
 * must sort the blocks upwards along that normal. The largest violation is compared with
 * checkTolerance and also kept in largestInconsistency, which this const method updates.
 */
#include <algorithm>
#include <cmath>
#include <vector>
#include "quorvel/process_ag.h"
#include "engine/blocks.h"

bool ProcessAg::FacetIsConsistent(const kFace& f) const {
    const int d = dimension;
    for (int k = 0; k < d; ++k) {
        if (!std::isfinite(f.normal.coordinates[k])) return false;
    }
    std::vector<Block> blocks;
    CollectBlocks(weights, f.groupStarts, f.groupSizes, pointCount, blocks);
    auto projection = [&](int position) {
        const std::vector<float>& p = points[f.order[position]].coordinates;
        double sum = 0.0;
        for (int k = 0; k < d; ++k) sum += static_cast<double>(f.normal.coordinates[k]) * p[k];
        return sum;
    };
    // No point of a block may lie above a point of the next block, and the
    // points of a tie group must project equally.
    double previousHighest = -INFINITY;
    double worst = 0.0;
    for (const Block& b : blocks) {
        double lowest = INFINITY;
        double highest = -INFINITY;
        for (int j = b.first; j < b.end; ++j) {
            const double x = projection(j);
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
        }
        // Blocks projecting to {1, 3} and {2, 5} overlap by 3 - 2 = 1; the first block is compared
        // with -INFINITY and so adds nothing.
        worst = std::max(worst, previousHighest - lowest);
        if (b.isGroup) worst = std::max(worst, highest - lowest);
        previousHighest = highest;
    }
    // Recorded before the verdict, so faces rejected by the tolerance count too.
    largestInconsistency = std::max(largestInconsistency, worst);
    return worst <= checkTolerance;
}
