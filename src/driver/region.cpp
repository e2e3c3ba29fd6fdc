#include "quorvel/region.h"

#include <cxxabi.h>
#include <cmath>
#include <exception>
#include <functional>
#include <iomanip>
#include <new>
#include <sstream>
#include <utility>
#include "driver/offset_hint.h"
#include "driver/region_engine.h"
#include "engine/setup/weights.h"
#include "quorvel/quorvel.h"

namespace quorvel {

namespace {

// NaN fails this test as well as either infinity; an empty range passes.
bool AllFinite(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

// Why the arguments cannot go to the engine, with what was wrong in words;
// QUORVEL_OK when they can.
struct ArgumentCheck {
    int outcome = QUORVEL_OK;
    std::string message;
};

// The general sentence comes first, then the particulars, such as "Given 0 points in 2
// dimensions."
ArgumentCheck Refusal(int outcome, std::string detail) {
    return {outcome, std::string(QuorvelOutcomeMessage(outcome)) + " " + detail};
}

// Nine significant digits tell any two floats apart, so 0.1f shows as 0.100000001 and a value just
// past a limit does not look equal to it.
std::string Text(float value) {
    std::ostringstream out;
    out << std::setprecision(9) << value;
    return out.str();
}

// The order matters: sizes and pointers are settled before any array is read. Weights and their
// count are looked at only for the general notion and ignored for the others.
ArgumentCheck CheckArguments(const float* points, int pointCount, int dimension, const std::string& notion, float alpha,
                             const float* weights, int weightCount) {
    const bool general = notion == "general";
    if (pointCount < 1 || dimension < 1) {
        return Refusal(QUORVEL_BAD_SIZE, "Given " + std::to_string(pointCount) + " points in " +
                                             std::to_string(dimension) + " dimensions.");
    }
    if (points == nullptr) return Refusal(QUORVEL_INVALID_ARGUMENT, "The points pointer is null.");
    if (!IsKnownNotion(notion)) return Refusal(QUORVEL_UNKNOWN_NOTION, "Given \"" + notion + "\".");
    if (general && weightCount != pointCount) {
        return Refusal(QUORVEL_WEIGHT_COUNT, std::to_string(weightCount) + " weights were given for " +
                                                 std::to_string(pointCount) + " points.");
    }
    if (general && weights == nullptr) return Refusal(QUORVEL_INVALID_ARGUMENT, "The weights pointer is null.");
    // Tested ahead of the range, so that a NaN alpha is reported as an invalid argument and not as
    // out of range.
    if (!std::isfinite(alpha)) return Refusal(QUORVEL_INVALID_ARGUMENT, "alpha is " + Text(alpha) + ".");
    if (!AlphaInRange(notion, alpha)) {
        return Refusal(QUORVEL_ALPHA_OUT_OF_RANGE, "Given alpha " + Text(alpha) + " for " + notion + ".");
    }
    // Widened before multiplying: 50000 points in 50000 dimensions make 2500000000 coordinates,
    // too many for a 32-bit int.
    const std::size_t coordinates = static_cast<std::size_t>(pointCount) * static_cast<std::size_t>(dimension);
    if (!AllFinite(points, coordinates)) return Refusal(QUORVEL_INVALID_ARGUMENT, "A coordinate is not finite.");
    if (general) {
        const auto count = static_cast<std::size_t>(weightCount);
        if (!AllFinite(weights, count)) return Refusal(QUORVEL_INVALID_ARGUMENT, "A weight is not finite.");
        if (WeightsRefusal(weights, count) != QUORVEL_OK) {
            // Names the first negative weight, counting from 1: weights 1 and -2 give "Weight 2 is
            // -2."
            for (std::size_t i = 0; i < count; ++i) {
                if (weights[i] < 0.0f) {
                    return Refusal(QUORVEL_BAD_WEIGHTS,
                                   "Weight " + std::to_string(i + 1) + " is " + Text(weights[i]) + ".");
                }
            }
            return Refusal(QUORVEL_BAD_WEIGHTS, "All weights are 0.");
        }
    }
    return {};
}

// What a callback of the caller threw, carried through the computation so
// that it passes out of ComputeRegion as it was, while anything else thrown
// is a fault of the library.
struct CallbackThrew {
    std::exception_ptr thrown;
};

template <typename... Arguments>
std::function<int(Arguments...)> Marked(const std::function<int(Arguments...)>& callback) {
    if (!callback) return {};
    return [callback](Arguments... arguments) {
        try {
            return callback(arguments...);
        } catch (abi::__forced_unwind&) {
            throw;  // the calling thread is being cancelled: its unwinding must pass
        } catch (...) {
            throw CallbackThrew{std::current_exception()};
        }
    };
}

RegionOptions CallbacksMarked(const RegionOptions& options) {
    RegionOptions marked = options;
    marked.progress = Marked(options.progress);
    marked.phaseProgress = Marked(options.phaseProgress);
    return marked;
}

// Only the outcome and message are set; the other members keep their defaults.
Region Refused(const ArgumentCheck& check) {
    Region region;
    region.outcome = check.outcome;
    region.message = check.message;
    return region;
}

}  // namespace

// The index is not checked, and the vertex offsets must be present. The view is built on pointers
// into the region's arrays, so it holds only while those stay in place. With d = 2 and offsets 0,
// 2, 5, facet 1 has its normal at float 2 and its 3 vertices from float 4.
FacetView Region::FacetAt(std::size_t i) const {
    const auto d = static_cast<std::size_t>(dimension);
    const std::size_t first = vertexStarts[i];
    return FacetView{normals.data() + i * d, constants[i], vertices.data() + first * d, vertexStarts[i + 1] - first,
                     polygonal[i] != 0};
}

Region ComputeRegion(const float* points, int pointCount, int dimension, const std::string& notion, float alpha,
                     const float* weights, int weightCount, const RegionOptions& options) {
    const bool general = notion == "general";
    const ArgumentCheck check = CheckArguments(points, pointCount, dimension, notion, alpha, weights, weightCount);
    if (check.outcome != QUORVEL_OK) return Refused(check);

    try {
        std::vector<float> given;
        if (general) given.assign(weights, weights + weightCount);
        Region region = detail::ComputeRegionOf(
            detail::EngineInputOf(notion, alpha, dimension, pointCount, points, std::move(given)), /*useGlobals=*/false,
            CallbacksMarked(options));
        if (!region.Computed() && region.message.empty()) region.message = QuorvelOutcomeMessage(region.outcome);
        if (region.outcome == QUORVEL_NUMERICAL_BREAKDOWN || region.outcome == QUORVEL_DEGENERATE_DATA) {
            region.message += detail::OffsetHint(points, pointCount, dimension);
        }
        return region;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const CallbackThrew& callback) {
        std::rethrow_exception(callback.thrown);
    } catch (const std::bad_alloc&) {
        return Refused({QUORVEL_OUT_OF_MEMORY, QuorvelOutcomeMessage(QUORVEL_OUT_OF_MEMORY)});
    } catch (const std::exception& fault) {
        return Refused({QUORVEL_INTERNAL_ERROR,
                        std::string(QuorvelOutcomeMessage(QUORVEL_INTERNAL_ERROR)) + " (" + fault.what() + ")"});
    } catch (...) {
        return Refused({QUORVEL_INTERNAL_ERROR, QuorvelOutcomeMessage(QUORVEL_INTERNAL_ERROR)});
    }
}

}  // namespace quorvel
