#pragma once
// The in-memory C++ interface: compute the trimmed region of points held in
// memory, and write a region into the result files.
//
// A computation reads and writes no process-wide state (neither
// `stat_direction` nor the timing globals), so threads may compute different
// regions at the same time; each gets the same result it gets alone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "quorvel/export.h"
#include "quorvel/outcome.h"

namespace quorvel {

// One facet of a region: pointers into the region's arrays, valid while the
// region lives and is not changed.
struct FacetView {
    const float* normal;    // `dimension` coordinates, unit length, pointing out of the region
    float constant;         // the facet's hyperplane is normal . x + constant = 0
    const float* vertices;  // vertexCount vertices of `dimension` coordinates each
    std::size_t vertexCount;
    bool polygonal;  // d = 3: a four- or six-cornered facet, corners in order around it
};

// The result of one computation. The facets are kept in the order the walk
// stored them, in parallel flat arrays, so that foreign callers can take them
// without copying.
class QUORVEL_API Region {
public:
    // QUORVEL_OK, QUORVEL_OK_ROBUST or QUORVEL_SINGLE_POINT when the region
    // was computed (a single point has no facet); otherwise why not.
    int outcome = QUORVEL_INVALID_ARGUMENT;
    // For a region that was not computed: the outcome's message, and for a
    // refused argument what was given ("3 weights were given for 5 points.").
    std::string message;
    int dimension = 0;

    std::vector<float> normals;            // FacetCount() * dimension
    std::vector<float> constants;          // FacetCount()
    std::vector<unsigned char> polygonal;  // FacetCount(); 1 for a polygonal facet
    // Facet i owns the vertices [vertexStarts[i], vertexStarts[i + 1]);
    // FacetCount() + 1 entries, or none when there is no facet.
    std::vector<std::size_t> vertexStarts;
    std::vector<float> vertices;  // VertexCount() * dimension, facet after facet
    // One per vertex entry when the computation knows them (else empty): a
    // hash of which weight each point carries in the sum that gave the
    // vertex (for the tied method in space, of the vertex's exact
    // coordinates). Entries of one corner, computed from different facets,
    // have one key whatever their rounding; DistinctVertices identifies
    // corners by it. 0 for an entry of unknown arrangement.
    std::vector<std::uint64_t> vertexKeys;
    // In four or more dimensions, where each facet's vertices come from (empty
    // when the computation does not record it, as for tied data): facet i
    // has the records ties[tieStarts[i], tieStarts[i + 1]), one per tie group
    // whose rearrangements give its vertices: the group's first position in
    // the facet's order of the points (its weights are weights[position,
    // position + size)), its size, and its points (rows of sortedPoints).
    // Its vertices are the weighted sums of every rearrangement of every
    // group, the first group varying slowest. FacetCount() + 1 starts, or none.
    std::vector<std::size_t> tieStarts;
    std::vector<int> ties;

    std::vector<float> sortedPoints;  // PointCount() * dimension, ascending coordinate sum
    std::vector<float> mean;          // dimension coordinates
    // The weights as the computation used them, one per position of a
    // facet's order of the points: sorted ascending, weights below 1/(100 n)
    // of their sum set to 0 and the rest rescaled to sum to 1.
    std::vector<float> weights;

    // Seconds from the start of the walk to its first facet, and to its end.
    double firstFacetSeconds = 0.0;
    double walkSeconds = 0.0;

    bool Computed() const {
        return outcome == QUORVEL_OK || outcome == QUORVEL_OK_ROBUST || outcome == QUORVEL_SINGLE_POINT;
    }
    std::size_t FacetCount() const { return constants.size(); }
    std::size_t VertexCount() const {
        return dimension > 0 ? vertices.size() / static_cast<std::size_t>(dimension) : 0;
    }
    std::size_t PointCount() const {
        return dimension > 0 ? sortedPoints.size() / static_cast<std::size_t>(dimension) : 0;
    }
    // Facet i, for i < FacetCount().
    FacetView FacetAt(std::size_t i) const;
};

// The phases of a computation, in the order they come: building the engine
// (sorting the points, the weights), the walk from facet to facet (redone
// in double precision when a walk fails), the checks of its facets, the
// vertices of every facet and their checks. Data not in general position
// go on to the tied method: its walk of the pieces of facets of perturbed
// points, the merging of the pieces into the region's facets, and the checks.
enum class RegionPhase { kSetUp = 0, kWalk = 1, kVertices = 2, kChecks = 3, kTiedWalk = 4, kTiedMerge = 5 };

struct RegionOptions {
    // Called on the computing thread with the number of facets found so far,
    // each time another `progressInterval` facets are done (0 means 1024). A
    // non-zero return stops the walk: the region then has the outcome
    // QUORVEL_CANCELLED and no facet. An exception thrown by it passes out
    // of ComputeRegion. The count never goes back: when a walk is redone, it
    // stays at the largest count reported until the new walk passes it.
    std::function<int(std::size_t facetsFound)> progress;
    std::size_t progressInterval = 1024;
    // Called as `progress` is, and besides it, in every phase: once as each
    // phase starts (kSetUp with 0, kWalk and kTiedWalk with 0, kVertices,
    // kChecks and kTiedMerge with the facets, or pieces, found), during the
    // walk with the facets found so far (the count of `progress`), during the
    // tied method's walk with the pieces walked, during the vertices with
    // the number of facets whose vertices are done, every `progressInterval`
    // facets and at least every 65,536 vertices, and during the checks and
    // the merging with the facets or pieces done every 4096. A non-zero
    // return cancels in any phase, with the same outcome.
    std::function<int(RegionPhase phase, std::size_t count)> phaseProgress;
    // 0 (or less): the sequential walks. 1 or more: the double-precision
    // walk on that many threads (at most 256) first; the sequential walks
    // follow when its region fails the checks. Its facets come in one order,
    // with the same bits for any number of threads. The callbacks are still
    // called from the computing thread alone.
    int threads = 0;
    // The bytes the computation may add to the process's resident memory.
    // Past them it stops with QUORVEL_OUT_OF_MEMORY, and the region's
    // `message` says how far it came. 0: nine tenths of the memory the
    // system has available as it starts (within a control group's limit),
    // so that a region too large for the machine fails cleanly instead of
    // getting the process killed. SIZE_MAX: no limit. Watched on Linux, as
    // the progress is reported.
    std::size_t memoryLimit = 0;
};

// The trimmed region of pointCount points of `dimension` coordinates each,
// stored row after row in `points`, for the weight notion `notion` ("zonoid",
// "ECH", "ECH*", "geometrical", or "general" with weightCount == pointCount
// weights in `weights`, used in ascending order) and the trimming parameter
// alpha. The arguments are checked first, in this order:
//   QUORVEL_BAD_SIZE           pointCount < 1 or dimension < 1;
//   QUORVEL_INVALID_ARGUMENT   null points;
//   QUORVEL_UNKNOWN_NOTION     a notion word other than those five;
//   QUORVEL_WEIGHT_COUNT       for "general", a weight count other than pointCount;
//   QUORVEL_INVALID_ARGUMENT   for "general", null weights; an alpha that is not finite;
//   QUORVEL_ALPHA_OUT_OF_RANGE alpha outside 0 < alpha <= 1 ("zonoid", "ECH",
//                              "ECH*") or 0 < alpha < 1 ("geometrical");
//   QUORVEL_INVALID_ARGUMENT   a coordinate or weight that is not finite;
//   QUORVEL_BAD_WEIGHTS        a negative weight, or all weights 0.
// The region's `message` then says what was given.
// Running out of memory gives QUORVEL_OUT_OF_MEMORY, and a fault inside the
// library QUORVEL_INTERNAL_ERROR with the fault's description in `message`;
// nothing is thrown except what a progress callback throws.
QUORVEL_API Region ComputeRegion(const float* points, int pointCount, int dimension, const std::string& notion,
                                 float alpha, const float* weights = nullptr, int weightCount = 0,
                                 const RegionOptions& options = {});

// Writes the region's result files under the prefix dirPath (a directory with
// its trailing separator, or any path prefix): "tmp_vrtheap.dat",
// "TRegion.dat", "TRegion_bound.dat", "TRegion_vertices.dat",
// "TRegion_vertices_bound.dat" and, for d = 3, the scene files
// "tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat". `flag` selects the
// facets of the bound files (1: no negative coordinate among the first three
// of the normal, -1: no positive one). They are the files the file entry
// point writes for the same data. The files appear together or not at all:
// each is written under a temporary name beside its own and renamed once all
// are written. QUORVEL_OK, QUORVEL_OUTPUT_FAILED when a file could not be
// written (then no file of the run is left, and earlier files of these names
// are as they were), QUORVEL_OUT_OF_MEMORY, or QUORVEL_INVALID_ARGUMENT
// (nothing written) for a region whose arrays do not fit together.
QUORVEL_API int WriteRegionFiles(const Region& region, const std::string& dirPath, int flag);
// The same with the files' text formatted on `threads` threads (0 or 1: the
// calling thread alone): the files are the same for any number.
QUORVEL_API int WriteRegionFiles(const Region& region, const std::string& dirPath, int flag, int threads);

}  // namespace quorvel
