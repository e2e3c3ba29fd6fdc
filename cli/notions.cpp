#include "notions.h"

#include <algorithm>
#include <cctype>
#include "exit_status.h"
#include "quorvel/notions.h"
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
    static const std::vector<std::string> notions = [] {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < QuorvelNotionCount(); ++i) names.emplace_back(QuorvelNotionName(i));
        return names;
    }();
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

bool UsesWeightFile(const std::string& notion) {
    return QuorvelNotionAlphaDomain(notion.c_str()) == QUORVEL_ALPHA_NOT_USED;
}

std::string AlphaDomain(const std::string& notion) {
    return QuorvelAlphaDomainText(QuorvelNotionAlphaDomain(notion.c_str()));
}

bool AlphaInDomain(const std::string& notion, float alpha) { return QuorvelAlphaInDomain(notion.c_str(), alpha) != 0; }

}  // namespace quorvel_cli
