#pragma once
// The weights of a notion's region at a level, in double, ascending (the
// largest on the last position), for the search over alpha; and the
// weights of one region exactly as the region computation uses them.
#include <string>
#include <vector>

namespace quorvel::depth {

enum class Notion { kZonoid, kEch, kEchStar, kGeometrical, kGeneral };

// The notion of a keyword; false for a word that names none.
bool NotionOf(const std::string& word, Notion& notion);

// Divides the weights by their sum, so that they sum to 1 to double rounding.
void NormaliseWeights(std::vector<double>& weights);

// "zonoid", "ECH*" and "geometrical" at alpha in [0, 1]: alpha 0 gives the
// convex hull (all weight on the last position), alpha 1 the mean (1/n each).
// All weight vectors here are divided by their sum in double.
void WeightsAt(Notion notion, double alpha, int n, std::vector<double>& weights);

// "ECH" for m points drawn without replacement, 1 <= m <= n: weight i is
// C(i, m-1) / C(n, m), by the recurrence from the last position down.
void EchWeightsOf(int m, int n, std::vector<double>& weights);

// The weights of the region of `alpha` as ComputeRegion derives and cleans
// them in single precision (for "general": the given ones, sorted), widened
// to double: `exact` as they are, `weights` divided by their sum.
struct RegionLevel {
    std::vector<double> exact;
    std::vector<double> weights;
};
RegionLevel RegionWeights(const std::string& notion, float alpha, int n, const std::vector<float>& general);

}  // namespace quorvel::depth
