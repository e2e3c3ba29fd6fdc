/* The version of the library: the one place it is written. The build files,
 * the R and Python packages, the viewer and the command read it from here
 * (scripts/set-version.sh writes it into the packages' metadata). */
#ifndef QUORVEL_VERSION_H
#define QUORVEL_VERSION_H

#include "quorvel/export.h"

#define QUORVEL_VERSION_MAJOR 0
#define QUORVEL_VERSION_MINOR 1
#define QUORVEL_VERSION_PATCH 0

#define QUORVEL_VERSION_TEXT_(x) #x
#define QUORVEL_VERSION_TEXT(x) QUORVEL_VERSION_TEXT_(x)
/* "MAJOR.MINOR.PATCH" of this header. */
#define QUORVEL_VERSION_STRING                  \
    QUORVEL_VERSION_TEXT(QUORVEL_VERSION_MAJOR) \
    "." QUORVEL_VERSION_TEXT(QUORVEL_VERSION_MINOR) "." QUORVEL_VERSION_TEXT(QUORVEL_VERSION_PATCH)

#ifdef __cplusplus
extern "C" {
#endif

/* "MAJOR.MINOR.PATCH" of the library as built, which may differ from the
 * header a host was compiled with. */
QUORVEL_API const char* QuorvelVersion(void);

#ifdef __cplusplus
}
#endif

#endif
