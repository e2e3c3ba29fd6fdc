#include "quorvel/quorvel_depth.h"

#include <algorithm>
#include <cstring>
#include <new>
#include "quorvel/depth.h"

extern "C" void QuorvelDepthOptionsInit(QuorvelDepthOptions* options) {
    if (options != nullptr) std::memset(options, 0, sizeof *options);
}

extern "C" int QuorvelDepth(const float* points, int pointCount, const float* data, int dataCount, int dimension,
                            const char* notion, const QuorvelDepthOptions* options, double* values, double* upper,
                            int* status) {
    if (notion == nullptr || values == nullptr) return QUORVEL_INVALID_ARGUMENT;
    // Nothing may unwind into a C caller.
    try {
        quorvel::DepthOptions given;
        if (options != nullptr) {
            given.membership = options->membership != 0;
            given.alpha = options->alpha;
            if (options->weights != nullptr && options->weightCount > 0) {
                given.weights.assign(options->weights, options->weights + options->weightCount);
            } else if (options->weightCount != 0) {
                return QUORVEL_INVALID_ARGUMENT;
            }
            given.threads = options->threads;
            given.memoryLimit = options->memoryLimit;
            if (options->progress != nullptr) {
                given.progress = [progress = options->progress, userData = options->userData](std::size_t done) {
                    return progress(done, userData);
                };
            }
        }
        const quorvel::DepthResult result =
            quorvel::Depth(points, pointCount, data, dataCount, dimension, notion, given);
        if (!result.Computed()) return result.outcome;
        std::copy(result.values.begin(), result.values.end(), values);
        if (upper != nullptr) {
            if (result.upper.empty()) {
                std::copy(result.values.begin(), result.values.end(), upper);
            } else {
                std::copy(result.upper.begin(), result.upper.end(), upper);
            }
        }
        if (status != nullptr) std::copy(result.status.begin(), result.status.end(), status);
        return result.outcome;
    } catch (const std::bad_alloc&) {
        return QUORVEL_OUT_OF_MEMORY;
    } catch (...) {
        return QUORVEL_INTERNAL_ERROR;
    }
}
