#include <cmath>
#include "engine/setup/weights.h"
#include "quorvel/notions.h"
#include "quorvel/outcome.h"

bool IsKnownNotion(const std::string& notion) { return QuorvelNotionIndex(notion.c_str()) >= 0; }

bool AlphaInRange(const std::string& notion, float alpha) { return QuorvelAlphaInDomain(notion.c_str(), alpha) != 0; }

int WeightsRefusal(const float* weights, std::size_t count) {
    bool anyPositive = false;
    for (std::size_t i = 0; i < count; ++i) {
        const float w = weights[i];
        if (!std::isfinite(w) || w < 0.0f) return QUORVEL_BAD_WEIGHTS;
        anyPositive = anyPositive || w > 0.0f;
    }
    return anyPositive ? QUORVEL_OK : QUORVEL_BAD_WEIGHTS;
}
