/* Public C interface of the quorvel library: the file entry point, the
 * timing functions and the plain-typed exported globals. */
#ifndef QUORVEL_QUORVEL_H
#define QUORVEL_QUORVEL_H

#include <stdbool.h>
#include "quorvel/export.h"
#include "quorvel/outcome.h"
#include "quorvel/version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A short English description of an outcome. */
QUORVEL_API const char* QuorvelOutcomeMessage(int outcome);

/* Reads the data file *dirPath followed by *fileName, computes the trimmed
 * region and writes the result files with the same prefix. */
QUORVEL_API int ComputeQuorvel(char** fileName, char** dirPath, int* flag);

/* Timing of the facet walk; clock readings in milliseconds. */
QUORVEL_API void StartTiming(void);
QUORVEL_API void RecordTime(void);
QUORVEL_API void ResumeCumulTime(void);
QUORVEL_API void StopCumulTime(void);

QUORVEL_API extern int starttimer;
QUORVEL_API extern int finishtimer;
QUORVEL_API extern double cumulcount;
QUORVEL_API extern int resumecount;
QUORVEL_API extern int stopcount;
QUORVEL_API extern unsigned char keys[256];
QUORVEL_API extern bool active;

#ifdef __cplusplus
}
#endif

#endif
