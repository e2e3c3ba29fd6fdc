#pragma once
#include <string>
#include <vector>

namespace qtest {

// The weight vector of a notion, computed in double precision from the
// closed forms of the notions (not from the library's recurrences), followed
// by the library's clean-up: weights below 1/(100 n) become 0; if the rest
// sums to less than 0.01 the last weight becomes 1, otherwise all are divided
// by their sum. Unknown words get the "zonoid" weights; "general" starts from
// `generalWeights` (position i gets generalWeights[i]).
std::vector<double> OracleWeights(const std::string& notion, float alpha, int n,
                                  const std::vector<float>& generalWeights = {});

}  // namespace qtest
