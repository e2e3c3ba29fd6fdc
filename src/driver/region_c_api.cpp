#include "quorvel/quorvel_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include "quorvel/region.h"
#include "quorvel/region_measures.h"
#include "geometry/region_contains.h"

// The handle behind the C interface. Its measures and distinct vertices are
// computed when it is made, so that threads reading it need no lock.
struct QuorvelRegion {
    quorvel::Region region;
    quorvel::RegionMeasures measures;
    quorvel::DistinctVertexTable distinctVertices;
};

namespace {

template <typename T>
const T* DataOrNull(const std::vector<T>& values) {
    // An empty vector's data() need not be null, so null is returned explicitly and a C caller can
    // test for it.
    return values.empty() ? nullptr : values.data();
}

// Valid facets are 0 to FacetCount() - 1. The index is unsigned, so a negative number passed from
// C becomes a huge one and is refused here too.
bool HasFacet(const QuorvelRegion* handle, size_t facet) {
    return handle != nullptr && facet < handle->region.FacetCount();
}

}  // namespace

namespace {

int ComputeHandle(const float* points, int pointCount, int dimension, const char* notion, float alpha,
                  const float* weights, int weightCount, const quorvel::RegionOptions& options,
                  QuorvelRegion** region, std::string* message = nullptr) {
    if (region == nullptr) return QUORVEL_INVALID_ARGUMENT;
    *region = nullptr;
    if (notion == nullptr) return QUORVEL_INVALID_ARGUMENT;
    // Nothing may unwind into a C caller.
    try {
        auto handle = std::make_unique<QuorvelRegion>();
        handle->region =
            quorvel::ComputeRegion(points, pointCount, dimension, notion, alpha, weights, weightCount, options);
        const int outcome = handle->region.outcome;
        if (handle->region.Computed()) {
            // The measures take the facets' shapes from the same table in
            // four or more dimensions, so it is built once.
            handle->distinctVertices = quorvel::DistinctVertices(handle->region);
            handle->measures = quorvel::MeasureRegion(handle->region, handle->distinctVertices);
            *region = handle.release();
        } else if (message != nullptr) {
            *message = handle->region.message;
        }
        return outcome;
    } catch (const std::bad_alloc&) {
        return QUORVEL_OUT_OF_MEMORY;
    } catch (...) {
        // A fault of the library, as for the file entry point.
        return QUORVEL_INTERNAL_ERROR;
    }
}

}  // namespace

extern "C" int QuorvelComputeRegion(const float* points, int pointCount, int dimension, const char* notion, float alpha,
                                    const float* weights, int weightCount, QuorvelProgressCallback progress,
                                    void* userData, size_t progressInterval, QuorvelRegion** region) {
    try {
        quorvel::RegionOptions options;
        if (progress != nullptr) {
            // The callback and its user data are captured by value and handed back unchanged, so
            // what userData points to must outlive this call. A non-zero return cancels the run.
            options.progress = [progress, userData](std::size_t found) { return progress(found, userData); };
            options.progressInterval = progressInterval;
        }
        return ComputeHandle(points, pointCount, dimension, notion, alpha, weights, weightCount, options, region);
    } catch (...) {
        // ComputeHandle clears the pointer itself, but a throw before it is reached would leave
        // the caller's old value in place.
        if (region != nullptr) *region = nullptr;
        return QUORVEL_OUT_OF_MEMORY;
    }
}

extern "C" int QuorvelComputeRegionWithOptions(const float* points, int pointCount, int dimension, const char* notion,
                                               float alpha, const float* weights, int weightCount,
                                               QuorvelPhaseProgressCallback progress, void* userData,
                                               size_t progressInterval, size_t memoryLimit, int threads,
                                               char* message, size_t messageSize, QuorvelRegion** region) {
    if (message != nullptr && messageSize > 0) message[0] = '\0';
    try {
        quorvel::RegionOptions options;
        if (progress != nullptr) {
            options.phaseProgress = [progress, userData](quorvel::RegionPhase phase, std::size_t count) {
                return progress(static_cast<int>(phase), count, userData);
            };
            options.progressInterval = progressInterval;
        }
        options.memoryLimit = memoryLimit;
        options.threads = threads;
        std::string why;
        const int outcome =
            ComputeHandle(points, pointCount, dimension, notion, alpha, weights, weightCount, options, region, &why);
        if (message != nullptr && messageSize > 0) {
            const std::size_t length = std::min(why.size(), messageSize - 1);
            std::memcpy(message, why.data(), length);
            message[length] = '\0';
        }
        return outcome;
    } catch (...) {
        if (region != nullptr) *region = nullptr;
        return QUORVEL_OUT_OF_MEMORY;
    }
}

extern "C" int QuorvelComputeRegionWithPhases(const float* points, int pointCount, int dimension, const char* notion,
                                              float alpha, const float* weights, int weightCount,
                                              QuorvelPhaseProgressCallback progress, void* userData,
                                              size_t progressInterval, QuorvelRegion** region) {
    return QuorvelComputeRegionWithOptions(points, pointCount, dimension, notion, alpha, weights, weightCount,
                                           progress, userData, progressInterval, 0, 0, nullptr, 0, region);
}

// The temporary owner deletes the handle as it goes out of scope; null is accepted and does
// nothing. A handle may be released only once, and all array pointers obtained from it die with
// it.
extern "C" void QuorvelReleaseRegion(QuorvelRegion* region) { std::unique_ptr<QuorvelRegion> owned(region); }

extern "C" int QuorvelRegionOutcome(const QuorvelRegion* region) {
    return region != nullptr ? region->region.outcome : 0;
}

extern "C" int QuorvelRegionDimension(const QuorvelRegion* region) {
    return region != nullptr ? region->region.dimension : 0;
}

extern "C" size_t QuorvelRegionFacetCount(const QuorvelRegion* region) {
    return region != nullptr ? region->region.FacetCount() : 0;
}

extern "C" const float* QuorvelRegionNormals(const QuorvelRegion* region) {
    return region != nullptr ? DataOrNull(region->region.normals) : nullptr;
}

extern "C" const float* QuorvelRegionConstants(const QuorvelRegion* region) {
    return region != nullptr ? DataOrNull(region->region.constants) : nullptr;
}

extern "C" const unsigned char* QuorvelRegionPolygonal(const QuorvelRegion* region) {
    return region != nullptr ? DataOrNull(region->region.polygonal) : nullptr;
}

extern "C" size_t QuorvelRegionVertexCount(const QuorvelRegion* region) {
    return region != nullptr ? region->region.VertexCount() : 0;
}

// Holds one entry more than there are facets, counted in vertices and not in floats. Two facets
// with 3 and 4 vertices give 0, 3, 7: the second facet's coordinates begin at float 3 * dimension,
// and the last entry is the total.
extern "C" const size_t* QuorvelRegionVertexStarts(const QuorvelRegion* region) {
    return region != nullptr ? DataOrNull(region->region.vertexStarts) : nullptr;
}

extern "C" const float* QuorvelRegionVertices(const QuorvelRegion* region) {
    return region != nullptr ? DataOrNull(region->region.vertices) : nullptr;
}

extern "C" size_t QuorvelRegionFacetVertexCount(const QuorvelRegion* region, size_t facet) {
    return HasFacet(region, facet) ? region->region.FacetAt(facet).vertexCount : 0;
}

extern "C" const float* QuorvelRegionFacetVertices(const QuorvelRegion* region, size_t facet) {
    if (!HasFacet(region, facet)) return nullptr;
    const quorvel::FacetView view = region->region.FacetAt(facet);
    // A facet without vertices yields null, since its start would otherwise point at the next
    // facet's vertices or past the end of the array.
    return view.vertexCount > 0 ? view.vertices : nullptr;
}

extern "C" size_t QuorvelRegionPointCount(const QuorvelRegion* region) {
    return region != nullptr ? region->region.PointCount() : 0;
}

extern "C" const float* QuorvelRegionSortedPoints(const QuorvelRegion* region) {
    return region != nullptr ? DataOrNull(region->region.sortedPoints) : nullptr;
}

extern "C" const float* QuorvelRegionMean(const QuorvelRegion* region) {
    return region != nullptr ? DataOrNull(region->region.mean) : nullptr;
}

extern "C" double QuorvelRegionFirstFacetSeconds(const QuorvelRegion* region) {
    return region != nullptr ? region->region.firstFacetSeconds : 0.0;
}

extern "C" double QuorvelRegionWalkSeconds(const QuorvelRegion* region) {
    return region != nullptr ? region->region.walkSeconds : 0.0;
}

extern "C" int QuorvelWriteRegionFiles(const QuorvelRegion* region, const char* dirPath, int flag) {
    if (region == nullptr || dirPath == nullptr) return QUORVEL_INVALID_ARGUMENT;
    try {
        return quorvel::WriteRegionFiles(region->region, dirPath, flag);
    } catch (...) {
        // Only the directory string's copy can throw here.
        return QUORVEL_OUT_OF_MEMORY;
    }
}

// Copies values computed when the handle was made, so calling it repeatedly costs little. Each
// output may be null when it is not wanted.
extern "C" int QuorvelRegionMeasures(const QuorvelRegion* region, double* volume, double* surface, double* barycenter) {
    if (region == nullptr) return QUORVEL_INVALID_ARGUMENT;
    if (volume != nullptr) *volume = region->measures.volume;
    if (surface != nullptr) *surface = region->measures.surface;
    if (barycenter != nullptr) {
        const std::vector<double>& b = region->measures.barycenter;
        // Writes as many doubles as the stored barycenter has, so the caller's array needs that
        // much room; an empty one leaves the array untouched.
        for (std::size_t j = 0; j < b.size(); ++j) barycenter[j] = b[j];
    }
    return QUORVEL_OK;
}

extern "C" size_t QuorvelRegionDistinctVertexCount(const QuorvelRegion* region) {
    return region != nullptr ? region->distinctVertices.Count() : 0;
}

extern "C" const float* QuorvelRegionDistinctVertices(const QuorvelRegion* region) {
    return region != nullptr ? DataOrNull(region->distinctVertices.coordinates) : nullptr;
}

extern "C" const size_t* QuorvelRegionVertexIndices(const QuorvelRegion* region) {
    return region != nullptr ? DataOrNull(region->distinctVertices.entryIndex) : nullptr;
}

extern "C" int QuorvelRegionContains(const QuorvelRegion* region, const float* points, size_t count, double tolerance,
                                     unsigned char* inside) {
    if (region == nullptr || points == nullptr || inside == nullptr) return QUORVEL_INVALID_ARGUMENT;
    // NaN compares false with everything and would pass the sign test alone, hence the separate
    // finiteness test. Zero is allowed.
    if (!std::isfinite(tolerance) || tolerance < 0.0) return QUORVEL_INVALID_ARGUMENT;
    quorvel::detail::ContainsInto(region->region, points, count, tolerance, inside);
    return QUORVEL_OK;
}
