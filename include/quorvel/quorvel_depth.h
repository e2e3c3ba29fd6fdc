/* The depth of points in data, and their membership in one trimmed region,
 * without listing the region (C interface of quorvel/depth.h, where the
 * method and its certificates are described). No call lets an exception
 * escape; computations touch no process-wide state. */
#ifndef QUORVEL_QUORVEL_DEPTH_H
#define QUORVEL_QUORVEL_DEPTH_H

#include <stddef.h>
#include "quorvel/export.h"
#include "quorvel/outcome.h"
#include "quorvel/quorvel.h" /* QuorvelOutcomeMessage */

#ifdef __cplusplus
extern "C" {
#endif

/* Called on the calling thread with the number of points done, every tenth
 * of a second and at the end; a non-zero return cancels
 * (QUORVEL_CANCELLED). */
typedef int (*QuorvelDepthProgressCallback)(size_t pointsDone, void* userData);

typedef struct QuorvelDepthOptions {
    int membership;       /* non-zero: membership in the region of alpha instead of depth */
    float alpha;          /* membership only */
    const float* weights; /* "general": weightCount == dataCount weights */
    int weightCount;
    int threads;        /* 0 or 1: one thread; at most 256 */
    size_t memoryLimit; /* bytes, as for regions: 0 nine tenths of what is available, SIZE_MAX none */
    QuorvelDepthProgressCallback progress; /* may be NULL */
    void* userData;
} QuorvelDepthOptions;

/* Sets the defaults: depth, one thread, the default memory limit, no
 * progress. */
QUORVEL_API void QuorvelDepthOptionsInit(QuorvelDepthOptions* options);

/* The depth (or, with membership or for "general", 1 inside and 0 outside)
 * of pointCount query points in dataCount data points, both of `dimension`
 * coordinates row after row, into values[0 .. pointCount-1]. `upper` (may be
 * NULL) receives each depth's certified upper bound, `status` (may be NULL)
 * QUORVEL_OK or QUORVEL_UNCERTIFIED per point; an uncertified point's value
 * is NaN. `options` may be NULL for the defaults. Returns QUORVEL_OK,
 * QUORVEL_UNCERTIFIED when some point has no value, or why nothing was
 * computed (then the arrays are untouched); the C++ Depth describes the
 * argument checks. */
QUORVEL_API int QuorvelDepth(const float* points, int pointCount, const float* data, int dataCount, int dimension,
                             const char* notion, const QuorvelDepthOptions* options, double* values, double* upper,
                             int* status);

#ifdef __cplusplus
}
#endif

#endif
