#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Brings the weights to a sum of 1. Weights that already sum to 1 up to
// rounding go through the single-precision steps unchanged: weights below
// 1/(100 n) become 0, the rest are divided by their sum. Other weights are
// cut at 1/(100 n) of their sum instead, so that the result depends on them
// only up to a common factor. Weights that are all 0 (a notion whose weights
// all fall below the threshold) become 0 but for the last, which becomes 1.
void CleanWeights(std::vector<float>& weights, int pointCount);

// The weights of a notion for pointCount points and alpha, before the
// clean-up, as the engine derives them; `weights` receives pointCount
// values. "general" and words that are no notion leave them as "zonoid"
// would: the caller gives "general" weights itself.
void NotionWeights(const std::string& notion, float alpha, int pointCount, std::vector<float>& weights);

// Group number of every position: 1 at position 0, one more at every strict
// increase of the weight.
void FillWeightGroups(const std::vector<float>& weights, std::vector<int>& groups);

// True for the words that name a weight notion (the table of
// quorvel/notions.h).
bool IsKnownNotion(const std::string& notion);

// True when alpha lies in the range of the notion, as quorvel/notions.h has
// it: 0 < alpha <= 1, and 0 < alpha < 1 for "geometrical"; any alpha for
// "general", which does not use it. A word that is no notion gets the
// "zonoid" weights and its range.
bool AlphaInRange(const std::string& notion, float alpha);

// QUORVEL_BAD_WEIGHTS when a weight is negative or not finite, or when all
// are 0; QUORVEL_OK otherwise. `weights` holds `count` values.
int WeightsRefusal(const float* weights, std::size_t count);
