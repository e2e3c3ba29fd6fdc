/* Outcomes of a computation of a trimmed region. */
#ifndef QUORVEL_OUTCOME_H
#define QUORVEL_OUTCOME_H

enum QuorvelOutcome {
    QUORVEL_OK = 0,                  /* the region was computed and written */
    QUORVEL_FILE_UNREADABLE = 1,     /* the data file is missing or cannot be read */
    QUORVEL_MALFORMED_CONTENT = 2,   /* the data file ends early or holds a token that is not a number */
    QUORVEL_BAD_SIZE = 3,            /* fewer than one point, or a dimension below 1 */
    QUORVEL_COUNT_TOO_LARGE = 4,     /* a declared count that the file cannot hold */
    QUORVEL_SINGLE_POINT = 5,        /* the region is a single point: files written, no facet */
    QUORVEL_TOO_MANY_TIES = 6,       /* 31 or more points tied on one facet */
    QUORVEL_NUMERICAL_BREAKDOWN = 7, /* the walk lost its way in floating point */
    QUORVEL_OUT_OF_MEMORY = 8,       /* memory ran out */
    QUORVEL_OUTPUT_FAILED = 9,       /* an output file could not be written */
    QUORVEL_CANCELLED = 10,          /* the caller cancelled the run */
    QUORVEL_INVALID_ARGUMENT = 11,   /* an argument of the call is invalid */
    QUORVEL_OK_ROBUST = 12,          /* computed, with the robust walk */
    QUORVEL_DEGENERATE_DATA = 13,    /* the points lie in a lower-dimensional affine subspace */
    QUORVEL_ALPHA_OUT_OF_RANGE =
        14, /* alpha outside its notion's range: 0 < alpha <= 1, or 0 < alpha < 1 for "geometrical" */
    QUORVEL_UNKNOWN_NOTION = 15, /* the in-memory interface was given a notion word it does not know */
    QUORVEL_WEIGHT_COUNT = 16,   /* "general" with a number of weights other than the number of points */
    QUORVEL_BAD_WEIGHTS = 17,    /* "general" weights that are negative, not finite, or all zero */
    QUORVEL_INTERNAL_ERROR = 18, /* a fault inside the library (a bug or a limit of its tables), not a numerical one */
    QUORVEL_UNCERTIFIED = 19     /* a depth or membership whose certificate failed its check: no value given */
};

#endif
