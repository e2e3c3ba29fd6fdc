#include "quorvel/region.h"

#include <cmath>
#include <new>
#include <utility>
#include "driver/region_engine.h"

namespace quorvel {

namespace {

bool AllFinite(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

// Why the arguments cannot go to the engine; QUORVEL_OK when they can.
int CheckArguments(const float* points, int pointCount, int dimension, bool general, float alpha,
                   const float* weights, int weightCount) {
    if (pointCount < 1 || dimension < 1) return QUORVEL_BAD_SIZE;
    if (general && weightCount != pointCount) return QUORVEL_BAD_SIZE;
    if (points == nullptr || (general && weights == nullptr)) return QUORVEL_INVALID_ARGUMENT;
    if (!std::isfinite(alpha)) return QUORVEL_INVALID_ARGUMENT;
    const std::size_t coordinates = static_cast<std::size_t>(pointCount) * static_cast<std::size_t>(dimension);
    if (!AllFinite(points, coordinates)) return QUORVEL_INVALID_ARGUMENT;
    if (general && !AllFinite(weights, static_cast<std::size_t>(weightCount))) return QUORVEL_INVALID_ARGUMENT;
    return QUORVEL_OK;
}

Region Refused(int outcome) {
    Region region;
    region.outcome = outcome;
    return region;
}

}  // namespace

FacetView Region::FacetAt(std::size_t i) const {
    const auto d = static_cast<std::size_t>(dimension);
    const std::size_t first = vertexStarts[i];
    return FacetView{normals.data() + i * d, constants[i], vertices.data() + first * d, vertexStarts[i + 1] - first,
                     polygonal[i] != 0};
}

Region ComputeRegion(const float* points, int pointCount, int dimension, const std::string& notion, float alpha,
                     const float* weights, int weightCount, const RegionOptions& options) {
    const bool general = notion == "general";
    const int refusal = CheckArguments(points, pointCount, dimension, general, alpha, weights, weightCount);
    if (refusal != QUORVEL_OK) return Refused(refusal);

    try {
        detail::EngineInput input;
        input.notion = notion;
        input.alpha = alpha;
        input.dimension = dimension;
        input.pointCount = pointCount;
        input.points.reserve(static_cast<std::size_t>(pointCount));
        const float* row = points;
        for (int i = 0; i < pointCount; ++i, row += dimension) {
            Point p(dimension);
            p.coordinates.assign(row, row + dimension);
            input.points.push_back(std::move(p));
        }
        if (general) input.weights.assign(weights, weights + weightCount);
        return detail::ComputeRegionOf(std::move(input), /*useGlobals=*/false, options);
    } catch (const std::bad_alloc&) {
        return Refused(QUORVEL_OUT_OF_MEMORY);
    }
}

}  // namespace quorvel
