#include <new>
#include <vector>
#include "quorvel/stage_region.h"
#include "quorvel/region.h"
#include "output/result_ag.h"

namespace quorvel {

namespace {

// Whether the region's arrays fit together, so the writers read only what is there.
bool Consistent(const Region& region) {
    if (region.dimension < 0) return false;
    const auto d = static_cast<std::size_t>(region.dimension);
    const std::size_t facets = region.FacetCount();
    if (region.normals.size() != facets * d || region.polygonal.size() != facets) return false;
    if (d == 0 ? !region.sortedPoints.empty() : region.sortedPoints.size() % d != 0) return false;
    if (facets == 0) return region.vertexStarts.empty() || region.vertexStarts.size() == 1;
    if (region.vertexStarts.size() != facets + 1 || region.vertexStarts.front() != 0) return false;
    for (std::size_t i = 0; i < facets; ++i) {
        if (region.vertexStarts[i + 1] < region.vertexStarts[i]) return false;
    }
    return region.vertexStarts.back() * d == region.vertices.size();
}

// Facet i of the region as the writers read it, in `facet`, whose vertices
// reuse the room of those it held before.
void FacetOf(const Region& region, std::size_t i, Facet& facet) {
    const int d = region.dimension;
    const auto du = static_cast<std::size_t>(d);
    const FacetView view = region.FacetAt(i);
    facet.dimension = d;
    facet.normal.dimension = d;
    facet.normal.coordinates.assign(view.normal, view.normal + d);
    facet.absoluteMember = view.constant;
    facet.polygonal = view.polygonal;
    if (facet.vertices.size() > view.vertexCount) facet.vertices.resize(view.vertexCount);
    for (std::size_t k = 0; k < view.vertexCount; ++k) {
        const float* v = view.vertices + k * du;
        if (k < facet.vertices.size()) {
            facet.vertices[k].dimension = d;
            facet.vertices[k].coordinates.assign(v, v + d);
        } else {
            facet.vertices.emplace_back(d, std::vector<float>(v, v + d));
        }
    }
}

// The result record the writers read: the region's facets one at a time as
// they are written, its sorted points and its mean.
ResultAg ToResultRecord(const Region& region, int threads) {
    const int d = region.dimension;
    ResultAg result;
    result.sourceCount = region.FacetCount();
    result.loadFacet = [&region](std::size_t i, Facet& facet) { FacetOf(region, i, facet); };
    result.points.reserve(region.PointCount());
    for (std::size_t i = 0; i < region.PointCount(); ++i) {
        const float* p = region.sortedPoints.data() + i * static_cast<std::size_t>(d);
        Point point(d);
        point.coordinates.assign(p, p + d);
        result.points.push_back(std::move(point));
    }
    result.centre = Point(d);
    result.centre.coordinates = region.mean;
    result.threads = threads;
    return result;
}

}  // namespace

int detail::StageRegionFiles(const Region& region, const std::string& dirPath, int flag, int threads,
                             quorvel::detail::StagedFiles& staged) {
    if (!Consistent(region)) return QUORVEL_INVALID_ARGUMENT;
    ResultAg result = ToResultRecord(region, threads);
    result.redirect = [&staged](const std::string& path) { return staged.Stage(path); };
    const char* const dir = dirPath.c_str();
    result.PrintResultsHyperplanes(dir, flag);
    result.PrintResults(dir, flag);
    result.GLSceneToExport(dir, flag);
    return result.outputFailed ? QUORVEL_OUTPUT_FAILED : QUORVEL_OK;
}

int WriteRegionFiles(const Region& region, const std::string& dirPath, int flag) {
    return WriteRegionFiles(region, dirPath, flag, 0);
}

int WriteRegionFiles(const Region& region, const std::string& dirPath, int flag, int threads) {
    try {
        // All the files or none: each is written under a temporary name, and
        // only when every one is written and on the disk are they given their
        // names. On any failure the temporaries go and the earlier files of
        // these names stay as they were.
        quorvel::detail::StagedFiles staged;
        const int written = detail::StageRegionFiles(region, dirPath, flag, threads, staged);
        if (written != QUORVEL_OK) return written;
        return staged.Commit() ? QUORVEL_OK : QUORVEL_OUTPUT_FAILED;
    } catch (const std::bad_alloc&) {
        return QUORVEL_OUT_OF_MEMORY;
    }
}

}  // namespace quorvel
