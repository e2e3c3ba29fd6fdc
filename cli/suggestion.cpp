/*
 * Finds the known word closest to a mistyped one. NearestWord calls EditDistance for each
 * candidate, keeps the smallest distance and then applies a limit that grows with the word length.
 */
#include "suggestion.h"

#include <algorithm>
#include <cctype>

namespace quorvel_cli {

namespace {

// The casts matter because tolower is undefined for negative values, which a plain char can hold.
bool SameIgnoringCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

std::size_t EditDistance(const std::string& a, const std::string& b) {
    // Costs in halves: a case-only difference costs 1, any other edit 2.
    const std::size_t n = a.size(), m = b.size();
    // cost[i][j] is the cheapest way to turn the first i characters of `a` into the first j of
    // `b`.
    std::vector<std::vector<std::size_t>> cost(n + 1, std::vector<std::size_t>(m + 1, 0));
    for (std::size_t i = 0; i <= n; ++i) cost[i][0] = 2 * i;
    for (std::size_t j = 0; j <= m; ++j) cost[0][j] = 2 * j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : SameIgnoringCase(a[i - 1], b[j - 1]) ? 1 : 2;
            std::size_t best = std::min({cost[i - 1][j] + 2, cost[i][j - 1] + 2, cost[i - 1][j - 1] + change});
            // A swap of neighbours counts as one edit: "teh" to "the" costs 2 halves, not the 4 of
            // two substitutions.
            if (i > 1 && j > 1 && SameIgnoringCase(a[i - 1], b[j - 2]) && SameIgnoringCase(a[i - 2], b[j - 1])) {
                best = std::min(best, cost[i - 2][j - 2] + 2);
            }
            cost[i][j] = best;
        }
    }
    // Rounding up keeps a lone case difference at distance 1, since (1 + 1) / 2 = 1, so only
    // identical words have distance 0.
    return (cost[n][m] + 1) / 2;
}

std::string NearestWord(const std::string& word, const std::vector<std::string>& known) {
    std::string nearest;
    std::size_t nearestDistance = 0;
    for (const std::string& candidate : known) {
        const std::size_t distance = EditDistance(word, candidate);
        if (nearest.empty() || distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
        }
    }
    // Six letters allow 2 edits, and up to five allow 1. An exact match also returns "", as there
    // is nothing to correct.
    const std::size_t allowed = std::max<std::size_t>(1, std::max(word.size(), nearest.size()) / 3);
    if (nearest.empty() || nearestDistance == 0 || nearestDistance > allowed) return "";
    return nearest;
}

}  // namespace quorvel_cli
