#pragma once
// The weight notions the command line accepts, and the domain of alpha for
// each, as the library's table (quorvel/notions.h) has them.
#include <string>
#include <vector>

namespace quorvel_cli {

// "zonoid", "ECH", "ECH*", "geometrical", "general", in the library's order.
const std::vector<std::string>& KnownNotions();

// Throws a usage error for a word that is not a known notion. The library
// gives unknown words the "zonoid" weights; on the command line such a word
// is far more likely a typo, so it is refused with the list of known ones.
void CheckNotion(const std::string& notion);

// True when the notion reads its weights from a file and does not use alpha.
bool UsesWeightFile(const std::string& notion);

// The domain of alpha, as text ("0 < alpha <= 1").
std::string AlphaDomain(const std::string& notion);

// True when alpha lies in the notion's domain.
bool AlphaInDomain(const std::string& notion, float alpha);

}  // namespace quorvel_cli
