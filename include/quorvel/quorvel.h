/* Public C interface of the quorvel library: the file entry point, the
 * timing functions and the plain-typed exported globals. */
#ifndef QUORVEL_QUORVEL_H
#define QUORVEL_QUORVEL_H

#include <stdbool.h>
#include "quorvel/outcome.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A short English description of an outcome. */
const char* QuorvelOutcomeMessage(int outcome);

/* Reads the data file *dirPath followed by *fileName, computes the trimmed
 * region and writes the result files with the same prefix. */
int ComputeQuorvel(char** fileName, char** dirPath, int* flag);

/* Timing of the facet walk; clock readings in milliseconds. */
void StartTiming(void);
void RecordTime(void);
void ResumeCumulTime(void);
void StopCumulTime(void);

extern int starttimer;
extern int finishtimer;
extern double cumulcount;
extern int resumecount;
extern int stopcount;
extern unsigned char keys[256];
extern bool active;

#ifdef __cplusplus
}
#endif

#endif
