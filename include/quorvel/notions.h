/* The weight notions the library knows, and the domain of alpha for each:
 * the one table that the library's argument checks, the command line and the
 * R and Python packages read. Plain C, callable from any host; no call
 * fails or throws. */
#ifndef QUORVEL_NOTIONS_H
#define QUORVEL_NOTIONS_H

#include <stddef.h>
#include "quorvel/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The domains of alpha. */
enum QuorvelAlphaDomain {
    QUORVEL_ALPHA_UP_TO_ONE = 0,  /* 0 < alpha <= 1 */
    QUORVEL_ALPHA_BELOW_ONE = 1,  /* 0 < alpha < 1 */
    QUORVEL_ALPHA_NOT_USED = 2    /* any alpha: the weights are given ("general") */
};

/* The number of notions (5). */
QUORVEL_API size_t QuorvelNotionCount(void);

/* The keyword of notion `index`, in the order "zonoid", "ECH", "ECH*",
 * "geometrical", "general"; NULL for an index past the last. */
QUORVEL_API const char* QuorvelNotionName(size_t index);

/* The index of a keyword (compared exactly, case included), or -1 for a word
 * that is no notion and for NULL. */
QUORVEL_API int QuorvelNotionIndex(const char* notion);

/* The domain of alpha for `notion`. A word that is no notion (and NULL) has
 * the domain of "zonoid", whose weights the data file gives it. */
QUORVEL_API int QuorvelNotionAlphaDomain(const char* notion);

/* A domain as text: "0 < alpha <= 1", "0 < alpha < 1" or "any number (alpha
 * is not used)"; NULL for a value that is no domain. */
QUORVEL_API const char* QuorvelAlphaDomainText(int domain);

/* 1 when alpha lies in the domain of `notion`, else 0 (NaN lies in none but
 * that of "general"). */
QUORVEL_API int QuorvelAlphaInDomain(const char* notion, float alpha);

#ifdef __cplusplus
}
#endif

#endif
