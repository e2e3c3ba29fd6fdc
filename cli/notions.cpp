/*
 * Checks the notion and alpha given on the command line against fixed rules. CheckNotion compares
 * with the KnownNotions list and builds the refusal, with at most one suggestion. AlphaDomain and
 * AlphaInDomain state the same ranges, one as text and one as a test, and must be changed
 * together.
 */
#include "notions.h"

#include <algorithm>
#include <cctype>
#include "exit_status.h"
#include "suggestion.h"

namespace quorvel_cli {

namespace {

std::string Lower(std::string text) {
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

const std::vector<std::string>& KnownNotions() {
    static const std::vector<std::string> notions{"zonoid", "ECH", "ECH*", "geometrical", "general"};
    return notions;
}

void CheckNotion(const std::string& notion) {
    const auto& known = KnownNotions();
    if (std::find(known.begin(), known.end(), notion) != known.end()) return;
    std::string message = "--notion \"" + notion + "\": unknown notion; the known notions are";
    for (std::size_t i = 0; i < known.size(); ++i) message += (i == 0 ? " " : ", ") + known[i];
    bool caseOnly = false;
    for (const std::string& candidate : known) {
        // Whole words are compared, so "ech*" suggests ECH* and not ECH.
        if (Lower(candidate) == Lower(notion)) {
            message += " (notions are case-sensitive: did you mean " + candidate + "?)";
            caseOnly = true;
            break;
        }
    }
    const std::string nearest = NearestWord(notion, known);
    // Skipped after a case-only match, which already named the word.
    if (!caseOnly && !nearest.empty()) message += " (did you mean " + nearest + "?)";
    throw CliError(kExitUsage, message);
}

bool UsesWeightFile(const std::string& notion) { return notion == "general"; }

std::string AlphaDomain(const std::string& notion) {
    if (notion == "geometrical") return "0 < alpha < 1";
    if (UsesWeightFile(notion)) return "any number (alpha is not used)";
    return "0 < alpha <= 1";
}

bool AlphaInDomain(const std::string& notion, float alpha) {
    if (UsesWeightFile(notion)) return true;
    if (notion == "geometrical") return alpha > 0.0f && alpha < 1.0f;
    // A NaN fails these comparisons and so is outside the domain.
    return alpha > 0.0f && alpha <= 1.0f;
}

}  // namespace quorvel_cli
