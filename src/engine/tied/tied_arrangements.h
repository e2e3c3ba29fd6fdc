#pragma once
#include <vector>

// Calls visit(order) for every distinct rearrangement of a facet's tie
// groups: the points of each group (K, L) over its positions in every way,
// where an exchange of points between positions of equal weight counts
// once. The order passed is a working copy; the facet's own comes first.
// False, with nothing visited, for a group of more than `largestGroup`
// positions.
template <typename Visit>
bool ForEachArrangement(const std::vector<int>& order, const std::vector<int>& groupStarts,
                        const std::vector<int>& groupSizes, const std::vector<float>& weights, int largestGroup,
                        Visit&& visit);

#include "engine/tied/tied_arrangements_impl.h"
