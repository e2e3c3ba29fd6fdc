#pragma once
// The nearest known word to a mistyped one, for "did you mean ...?" hints.
#include <string>
#include <vector>

namespace quorvel_cli {

// The number of single-character insertions, deletions, substitutions and
// swaps of neighbours that turn `a` into `b`; letters compare ignoring case
// at half the cost of a substitution, rounded up in the total.
std::size_t EditDistance(const std::string& a, const std::string& b);

// The known word nearest to `word`, or "" when none is near enough to be a
// likely typo (at most a third of the word's length, and at least 1 apart
// from nothing). Ties go to the earlier word of `known`.
std::string NearestWord(const std::string& word, const std::vector<std::string>& known);

}  // namespace quorvel_cli
