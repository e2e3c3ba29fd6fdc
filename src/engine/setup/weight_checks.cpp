#include <cmath>
#include "engine/setup/weights.h"
#include "quorvel/outcome.h"

bool IsKnownNotion(const std::string& notion) {
    return notion == "zonoid" || notion == "ECH" || notion == "ECH*" || notion == "geometrical" || notion == "general";
}

bool AlphaInRange(const std::string& notion, float alpha) {
    if (notion == "general") return true;
    if (notion == "geometrical") return alpha > 0.0f && alpha < 1.0f;
    return alpha > 0.0f && alpha <= 1.0f;
}

int WeightsRefusal(const float* weights, std::size_t count) {
    bool anyPositive = false;
    for (std::size_t i = 0; i < count; ++i) {
        const float w = weights[i];
        if (!std::isfinite(w) || w < 0.0f) return QUORVEL_BAD_WEIGHTS;
        anyPositive = anyPositive || w > 0.0f;
    }
    return anyPositive ? QUORVEL_OK : QUORVEL_BAD_WEIGHTS;
}
