#include "quorvel/notions.h"

#include <cstring>
#include <iterator>

namespace {

struct NotionRow {
    const char* name;
    QuorvelAlphaDomain domain;
};

constexpr NotionRow kNotions[] = {{"zonoid", QUORVEL_ALPHA_UP_TO_ONE},
                                  {"ECH", QUORVEL_ALPHA_UP_TO_ONE},
                                  {"ECH*", QUORVEL_ALPHA_UP_TO_ONE},
                                  {"geometrical", QUORVEL_ALPHA_BELOW_ONE},
                                  {"general", QUORVEL_ALPHA_NOT_USED}};

constexpr std::size_t kNotionCount = std::size(kNotions);

}  // namespace

extern "C" {

size_t QuorvelNotionCount(void) { return kNotionCount; }

const char* QuorvelNotionName(size_t index) { return index < kNotionCount ? kNotions[index].name : nullptr; }

int QuorvelNotionIndex(const char* notion) {
    if (notion == nullptr) return -1;
    for (std::size_t i = 0; i < kNotionCount; ++i) {
        if (std::strcmp(notion, kNotions[i].name) == 0) return static_cast<int>(i);
    }
    return -1;
}

int QuorvelNotionAlphaDomain(const char* notion) {
    const int index = QuorvelNotionIndex(notion);
    return index < 0 ? kNotions[0].domain : kNotions[index].domain;
}

const char* QuorvelAlphaDomainText(int domain) {
    switch (domain) {
        case QUORVEL_ALPHA_UP_TO_ONE:
            return "0 < alpha <= 1";
        case QUORVEL_ALPHA_BELOW_ONE:
            return "0 < alpha < 1";
        case QUORVEL_ALPHA_NOT_USED:
            return "any number (alpha is not used)";
        default:
            return nullptr;
    }
}

int QuorvelAlphaInDomain(const char* notion, float alpha) {
    switch (QuorvelNotionAlphaDomain(notion)) {
        case QUORVEL_ALPHA_BELOW_ONE:
            return alpha > 0.0f && alpha < 1.0f ? 1 : 0;
        case QUORVEL_ALPHA_NOT_USED:
            return 1;
        default:
            return alpha > 0.0f && alpha <= 1.0f ? 1 : 0;
    }
}

}  // extern "C"
