#pragma once
#include <string>
#include <vector>

namespace qtest {

// The weight vector of a notion, computed in double precision from the
// closed forms of the notions (not from the library's recurrences), followed
// by the library's clean-up: weights below 1/(100 n) of their sum become 0
// and the rest are divided by their sum; weights that are all 0 give the last
// position the weight 1. Unknown words get the "zonoid" weights; "general"
// starts from `generalWeights`, sorted ascending.
std::vector<double> OracleWeights(const std::string& notion, float alpha, int n,
                                  const std::vector<float>& generalWeights = {});

}  // namespace qtest
