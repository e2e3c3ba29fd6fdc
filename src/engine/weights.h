#pragma once
#include <vector>

// Sets weights below 1/(100 n) to 0, then divides by their sum, or, when the
// sum is below 0.01, sets the last weight to 1.
void CleanWeights(std::vector<float>& weights, int pointCount);

// Group number of every position: 1 at position 0, one more at every strict
// increase of the weight.
void FillWeightGroups(const std::vector<float>& weights, std::vector<int>& groups);
