#pragma once
// The one order of a facet's points that does not depend on the ridge the
// walk reached it through: the points of each tie group ascending, and the
// points outside the ties of each weight group of non-zero weight
// ascending. (Points of zero weight are not summed and keep their places,
// so that the orders of neighbouring facets still differ little.) The
// region's sums add the points in the order of the positions, so their bits
// then depend on the facet alone.
#include <utility>
#include <vector>

struct CanonicalScratch {
    std::vector<int> members;
};

// The weight groups of non-zero weight and at least two positions, as
// (first, end) pairs, for weights that do not decrease along the positions;
// `weightGroups` numbers the positions' weight groups.
std::vector<int> WeightedGroupRanges(const std::vector<float>& weights, const std::vector<int>& weightGroups);

// Puts `order` in that order, for the tie groups given (`groupCount` pairs
// of start and size from `groups`, in ascending order of start) and the
// weight groups WeightedGroupRanges gives. With `changed`, every position
// it changes is appended there with the point it had, in the order of the
// changes.
void MakeCanonicalOrder(std::vector<int>& order, const int* groups, std::size_t groupCount,
                        const std::vector<int>& weightedRanges, CanonicalScratch& scratch,
                        std::vector<std::pair<int, int>>* changed = nullptr);
