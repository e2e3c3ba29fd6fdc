#include "quorvel/quorvel.h"

extern "C" const char* QuorvelOutcomeMessage(int outcome) {
    switch (outcome) {
        case QUORVEL_OK: return "The trimmed region was computed and its files were written.";
        case QUORVEL_FILE_UNREADABLE: return "The data file is missing or cannot be read.";
        case QUORVEL_MALFORMED_CONTENT:
            return "The data file ends before all declared values, or holds a token that is not a valid number.";
        case QUORVEL_BAD_SIZE: return "The data declare fewer than one point or a dimension below 1.";
        case QUORVEL_COUNT_TOO_LARGE: return "The data file declares more values than it can possibly hold.";
        case QUORVEL_SINGLE_POINT:
            return "The trimmed region is a single point; its files were written without facets.";
        case QUORVEL_TOO_MANY_TIES:
            return "A tie group is too large to be listed, for every walk and for the tied method; no result was "
                   "written.";
        case QUORVEL_NUMERICAL_BREAKDOWN:
            return "No walk gave a region that passes its checks, so no result was written rather than one that may "
                   "be wrong. Another notion or alpha may go through; otherwise these data are beyond what the "
                   "library can compute exactly.";
        case QUORVEL_OUT_OF_MEMORY:
            return "Memory ran out during the computation. The depth of given points, and whether they lie in the "
                   "region, need no listing of the region: quorvel depth (quorvel::Depth, QuorvelDepth).";
        case QUORVEL_OUTPUT_FAILED: return "An output file could not be created or written.";
        case QUORVEL_CANCELLED: return "The run was cancelled by the caller.";
        case QUORVEL_INVALID_ARGUMENT:
            return "An argument of the call, a coordinate or a weight is invalid (missing, or not a finite number).";
        case QUORVEL_OK_ROBUST:
            return "The trimmed region was computed by the double-precision walk or the tied method, checked, and its "
                   "files were written.";
        case QUORVEL_DEGENERATE_DATA:
            return "The points lie in a lower-dimensional affine subspace, so the region has no facets of full "
                   "dimension.";
        case QUORVEL_ALPHA_OUT_OF_RANGE:
            return "alpha lies outside the range of its notion: 0 < alpha <= 1 for zonoid, ECH and ECH*, "
                   "0 < alpha < 1 for geometrical.";
        case QUORVEL_UNKNOWN_NOTION:
            return "The notion is not one of zonoid, ECH, ECH*, geometrical and general (spelt exactly).";
        case QUORVEL_WEIGHT_COUNT:
            return "The number of weights differs from the number of points: general needs one weight per point.";
        case QUORVEL_BAD_WEIGHTS:
            return "The general weights are refused: every weight must be a finite number of at least 0, "
                   "and at least one must be above 0.";
        case QUORVEL_INTERNAL_ERROR:
            return "The computation stopped on a fault inside the library, not a numerical limit; no result was "
                   "written. Please report it with the data.";
        case QUORVEL_UNCERTIFIED:
            return "The certificate of a depth or of a membership failed its independent check, so no value was "
                   "given for that point.";
        default: return "Unknown outcome code.";
    }
}
