/* In-memory C interface: compute a trimmed region from an array of points
 * and read it through an opaque handle. Plain C types only, so that foreign
 * callers (ctypes, .Call, any C host) can use it; no call lets an exception
 * escape. A computation touches no process-wide state, so several threads may
 * compute regions at the same time. A handle is used by one thread at a time,
 * or read by several at once. */
#ifndef QUORVEL_QUORVEL_REGION_H
#define QUORVEL_QUORVEL_REGION_H

#include <stddef.h>
#include "quorvel/outcome.h"
#include "quorvel/quorvel.h" /* QuorvelOutcomeMessage */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QuorvelRegion QuorvelRegion;

/* Called on the computing thread with the number of facets found so far; a
 * non-zero return cancels the computation (outcome QUORVEL_CANCELLED). */
typedef int (*QuorvelProgressCallback)(size_t facetsFound, void* userData);

/* Computes the trimmed region of pointCount points of `dimension`
 * coordinates each, stored row after row in `points`. `notion` is "zonoid",
 * "ECH", "ECH*", "geometrical" or "general"; for "general", `weights` holds
 * weightCount == pointCount weights, otherwise weights and weightCount are
 * ignored. `progress` (may be NULL) is called with userData every
 * progressInterval facets (0: every 1024).
 *
 * Returns the outcome. For QUORVEL_OK, QUORVEL_OK_ROBUST and
 * QUORVEL_SINGLE_POINT (a region without facets), *region receives a new
 * handle, to be released with QuorvelReleaseRegion; for every other outcome
 * *region is set to NULL. Argument checks, in this order:
 * QUORVEL_INVALID_ARGUMENT for a NULL region or notion; QUORVEL_BAD_SIZE for
 * pointCount < 1 or dimension < 1; QUORVEL_INVALID_ARGUMENT for NULL points;
 * QUORVEL_UNKNOWN_NOTION for a word that is no notion (quorvel/notions.h);
 * QUORVEL_WEIGHT_COUNT for a "general" weight count other than pointCount;
 * QUORVEL_INVALID_ARGUMENT for NULL "general" weights or an alpha that is
 * not finite; QUORVEL_ALPHA_OUT_OF_RANGE for an alpha outside its notion's
 * domain; QUORVEL_INVALID_ARGUMENT for a coordinate or weight that is not
 * finite; QUORVEL_BAD_WEIGHTS for negative or all-zero weights.
 * QuorvelOutcomeMessage describes every outcome. */
QUORVEL_API int QuorvelComputeRegion(const float* points, int pointCount, int dimension, const char* notion,
                                     float alpha, const float* weights, int weightCount,
                                     QuorvelProgressCallback progress, void* userData, size_t progressInterval,
                                     QuorvelRegion** region);

/* The phases reported to a QuorvelPhaseProgressCallback, in their order:
 * building the engine, the walk from facet to facet (redone when a walk
 * fails), the checks, the vertices of every facet; for data not in general
 * position then the tied method's walk of pieces of facets and their merging
 * into facets (RegionPhase in quorvel/region.h says more). */
#define QUORVEL_PHASE_SET_UP 0
#define QUORVEL_PHASE_WALK 1
#define QUORVEL_PHASE_VERTICES 2
#define QUORVEL_PHASE_CHECKS 3
#define QUORVEL_PHASE_TIED_WALK 4
#define QUORVEL_PHASE_TIED_MERGE 5

/* Called on the computing thread in every phase: as each phase starts
 * (set-up with 0, the walk with the facets found so far, the vertices with
 * the number of facets found), during the walk with
 * the facets found so far (a count that never goes back, also when a walk is
 * redone), and during the vertices with the number of facets whose vertices
 * are done. A non-zero return cancels in any phase (QUORVEL_CANCELLED). */
typedef int (*QuorvelPhaseProgressCallback)(int phase, size_t count, void* userData);

/* QuorvelComputeRegion with a progress callback that names the phase; it is
 * called every progressInterval facets of the walk and of the vertices (0:
 * every 1024), and at least every 65,536 vertices. */
QUORVEL_API int QuorvelComputeRegionWithPhases(const float* points, int pointCount, int dimension, const char* notion,
                                               float alpha, const float* weights, int weightCount,
                                               QuorvelPhaseProgressCallback progress, void* userData,
                                               size_t progressInterval, QuorvelRegion** region);

/* QuorvelComputeRegionWithPhases with the memory limit and the threads of
 * the walk: memoryLimit bytes the computation may add to the process's
 * resident memory (0: nine tenths of the memory available as it starts,
 * SIZE_MAX: none; past it QUORVEL_OUT_OF_MEMORY), threads 0 for the
 * sequential walks, 1 to 256 for the double-precision walk on that many
 * threads first (the region is the same for any number). `message`, when
 * not NULL, receives for a region that was not computed what the library
 * says of it (what was given, how far it came, a hint to subtract an offset
 * from data too fine for single precision), cut to messageSize - 1 bytes
 * and NUL-terminated; "" otherwise. */
int QuorvelComputeRegionWithOptions(const float* points, int pointCount, int dimension, const char* notion,
                                    float alpha, const float* weights, int weightCount,
                                    QuorvelPhaseProgressCallback progress, void* userData, size_t progressInterval,
                                    size_t memoryLimit, int threads, char* message, size_t messageSize,
                                    QuorvelRegion** region);

/* Releases a handle; NULL is ignored. */
QUORVEL_API void QuorvelReleaseRegion(QuorvelRegion* region);

/* The accessors return 0 or NULL for a NULL handle or a facet index out of
 * range. Arrays stay valid until the handle is released; an array whose
 * count is 0 may be NULL. */
QUORVEL_API int QuorvelRegionOutcome(const QuorvelRegion* region);
QUORVEL_API int QuorvelRegionDimension(const QuorvelRegion* region);

/* Facets, in the order of the walk. Facet i has the unit normal
 * normals[i*d .. i*d+d-1], pointing out of the region, and the hyperplane
 * normal . x + constants[i] = 0: constants[i] is the offset of scipy's
 * halfspaces, normal . x + offset <= 0 inside, the convention of every front
 * end (R's and Python's `offset`, the command line's `offset` column).
 * polygonal[i] is 1 for a four- or
 * six-cornered facet of a three-dimensional region. */
QUORVEL_API size_t QuorvelRegionFacetCount(const QuorvelRegion* region);
QUORVEL_API const float* QuorvelRegionNormals(const QuorvelRegion* region);
QUORVEL_API const float* QuorvelRegionConstants(const QuorvelRegion* region);
QUORVEL_API const unsigned char* QuorvelRegionPolygonal(const QuorvelRegion* region);

/* Vertices, facet after facet, d coordinates each: facet i owns the vertices
 * vertexStarts[i] to vertexStarts[i+1] - 1 (facetCount + 1 entries). */
QUORVEL_API size_t QuorvelRegionVertexCount(const QuorvelRegion* region);
QUORVEL_API const size_t* QuorvelRegionVertexStarts(const QuorvelRegion* region);
QUORVEL_API const float* QuorvelRegionVertices(const QuorvelRegion* region);
/* The same for one facet: its vertex count and its first vertex. */
QUORVEL_API size_t QuorvelRegionFacetVertexCount(const QuorvelRegion* region, size_t facet);
QUORVEL_API const float* QuorvelRegionFacetVertices(const QuorvelRegion* region, size_t facet);

/* The points sorted by ascending coordinate sum (pointCount rows of d), and
 * their mean (d coordinates). */
QUORVEL_API size_t QuorvelRegionPointCount(const QuorvelRegion* region);
QUORVEL_API const float* QuorvelRegionSortedPoints(const QuorvelRegion* region);
QUORVEL_API const float* QuorvelRegionMean(const QuorvelRegion* region);

/* Seconds from the start of the walk to its first facet, and to its end. */
QUORVEL_API double QuorvelRegionFirstFacetSeconds(const QuorvelRegion* region);
QUORVEL_API double QuorvelRegionWalkSeconds(const QuorvelRegion* region);

/* Writes the region's result files under the prefix dirPath, as the file
 * entry point does; flag selects the facets of the bound files. The files
 * appear together or not at all. QUORVEL_OK, QUORVEL_OUTPUT_FAILED (no file
 * of the call left), QUORVEL_OUT_OF_MEMORY, or QUORVEL_INVALID_ARGUMENT for a
 * NULL handle or directory. */
QUORVEL_API int QuorvelWriteRegionFiles(const QuorvelRegion* region, const char* dirPath, int flag);

/* Measures of the region, computed once when the handle is created.
 * volume (d-dimensional) and surface (sum of the facet (d-1)-volumes) may be
 * NULL; barycenter (of the region as a solid) is NULL or has room for d
 * doubles. A single-point region has volume 0, surface 0 and the point as
 * barycenter. QUORVEL_OK, or QUORVEL_INVALID_ARGUMENT for a NULL handle. */
QUORVEL_API int QuorvelRegionMeasures(const QuorvelRegion* region, double* volume, double* surface, double* barycenter);

/* The distinct vertices of the region, each corner once (count rows of d
 * coordinates), and for each vertex entry (as QuorvelRegionVertices lists
 * them, facet after facet) the index of its distinct vertex: facet i's
 * corners are indices[vertexStarts[i] .. vertexStarts[i+1]-1]. */
QUORVEL_API size_t QuorvelRegionDistinctVertexCount(const QuorvelRegion* region);
QUORVEL_API const float* QuorvelRegionDistinctVertices(const QuorvelRegion* region);
QUORVEL_API const size_t* QuorvelRegionVertexIndices(const QuorvelRegion* region);

/* For each of `count` points (row after row, d coordinates), inside[i] = 1
 * when the point satisfies every facet, normal . p + constant <= tolerance *
 * scale (scale: the largest coordinate range of the points the region was
 * computed from, 1 when that is 0), 0 otherwise. QUORVEL_OK, or
 * QUORVEL_INVALID_ARGUMENT for a NULL handle, points or inside, or a
 * tolerance that is negative or not finite (then inside is untouched). */
QUORVEL_API int QuorvelRegionContains(const QuorvelRegion* region, const float* points, size_t count, double tolerance,
                                      unsigned char* inside);

#ifdef __cplusplus
}
#endif

#endif
