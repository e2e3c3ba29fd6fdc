/* The R interface: .Call entry points over the in-memory C interface of the
 * library. Only C frames lie between R and the library's C entry points, so
 * an R error here unwinds nothing but plain C; the region handle lives in an
 * external pointer with a finalizer from the moment it exists, so no R
 * error or interrupt can leak it. */
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Utils.h>
#include <stdint.h>
#include <string.h>
#include <time.h>
#include "quorvel/notions.h"
#include "quorvel/quorvel.h"
#include "quorvel/quorvel_region.h"
#include "quorvel_r.h"

/* The progress callback's state: set when the user asked to interrupt; with
 * `show`, the phase and count are drawn on one line of the console about
 * once a second. */
typedef struct {
    int interrupted;
    int show;
    time_t last;
    int drawn;
} ProgressState;

static void CheckInterrupt(void* unused) {
    (void)unused;
    R_CheckUserInterrupt();
}

/* R_CheckUserInterrupt jumps when an interrupt is pending; run in its own
 * top-level context, the jump ends there instead of crossing the library's
 * C++ frames, and the walk is cancelled. */
static int OnProgress(int phase, size_t count, void* userData) {
    ProgressState* state = (ProgressState*)userData;
    if (!R_ToplevelExec(CheckInterrupt, NULL)) state->interrupted = 1;
    if (state->show && !state->interrupted) {
        const time_t now = time(NULL);
        if (now != state->last) {
            state->last = now;
            state->drawn = 1;
            if (phase == QUORVEL_PHASE_SET_UP) {
                REprintf("\rquorvel: set-up\033[K");
            } else if (phase == QUORVEL_PHASE_WALK) {
                REprintf("\rquorvel: walk, %lu facets\033[K", (unsigned long)count);
            } else if (phase == QUORVEL_PHASE_VERTICES) {
                REprintf("\rquorvel: vertices, %lu facets done\033[K", (unsigned long)count);
            } else if (phase == QUORVEL_PHASE_CHECKS) {
                REprintf("\rquorvel: checks, %lu facets done\033[K", (unsigned long)count);
            } else if (phase == QUORVEL_PHASE_TIED_WALK) {
                REprintf("\rquorvel: tied method, walk, %lu pieces of facets\033[K", (unsigned long)count);
            } else {
                REprintf("\rquorvel: tied method, merging, %lu pieces done\033[K", (unsigned long)count);
            }
        }
    }
    return state->interrupted;
}

static void ReleaseHandle(SEXP pointer) {
    QuorvelRegion* region = (QuorvelRegion*)R_ExternalPtrAddr(pointer);
    if (region != NULL) {
        QuorvelReleaseRegion(region);
        R_ClearExternalPtr(pointer);
    }
}

static const QuorvelRegion* HandleOf(SEXP pointer) {
    if (TYPEOF(pointer) != EXTPTRSXP || R_ExternalPtrTag(pointer) != Rf_install("quorvel_region")) {
        Rf_error("not a quorvel region handle");
    }
    return (const QuorvelRegion*)R_ExternalPtrAddr(pointer); /* NULL once released or after readRDS */
}

/* An R double matrix (rows x cols, column-major) as floats row after row. */
static float* RowMajorFloats(SEXP matrix, int rows, int cols) {
    const double* values = REAL(matrix);
    float* out = (float*)R_alloc((size_t)rows * (size_t)cols > 0 ? (size_t)rows * (size_t)cols : 1, sizeof(float));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) out[(size_t)i * cols + j] = (float)values[i + (size_t)j * rows];
    }
    return out;
}

/* Floats row after row (rows x cols) as an R double matrix. */
static SEXP FloatMatrix(const float* values, size_t rows, int cols) {
    SEXP out = PROTECT(Rf_allocMatrix(REALSXP, (int)rows, cols));
    double* target = REAL(out);
    for (size_t i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) target[i + (size_t)j * rows] = values[i * (size_t)cols + j];
    }
    UNPROTECT(1);
    return out;
}

static SEXP FloatVector(const float* values, size_t count) {
    SEXP out = PROTECT(Rf_allocVector(REALSXP, (R_xlen_t)count));
    for (size_t i = 0; i < count; ++i) REAL(out)[i] = values[i];
    UNPROTECT(1);
    return out;
}

static int MatrixDims(SEXP matrix, const char* what, int* rows, int* cols) {
    if (!Rf_isReal(matrix) || !Rf_isMatrix(matrix)) Rf_error("%s must be a double matrix", what);
    SEXP dims = Rf_getAttrib(matrix, R_DimSymbol);
    *rows = INTEGER(dims)[0];
    *cols = INTEGER(dims)[1];
    return 0;
}

SEXP quorvel_compute(SEXP x, SEXP notion, SEXP alpha, SEXP weights, SEXP interval, SEXP progress, SEXP memoryLimit,
                     SEXP threads) {
    int n = 0, d = 0;
    MatrixDims(x, "x", &n, &d);
    if (!Rf_isString(notion) || Rf_length(notion) != 1) Rf_error("notion must be one string");
    if (!Rf_isReal(alpha) || Rf_length(alpha) != 1) Rf_error("alpha must be one number");
    if (!Rf_isNull(weights) && !Rf_isReal(weights)) Rf_error("weights must be NULL or a double vector");
    const float* points = RowMajorFloats(x, n, d);
    const int weightCount = Rf_isNull(weights) ? 0 : Rf_length(weights);
    float* w = NULL;
    if (weightCount > 0) {
        w = (float*)R_alloc((size_t)weightCount, sizeof(float));
        for (int i = 0; i < weightCount; ++i) w[i] = (float)REAL(weights)[i];
    }
    const double every = Rf_asReal(interval);
    ProgressState state = {0, Rf_asLogical(progress) == TRUE, time(NULL), 0};
    const double limit = Rf_asReal(memoryLimit);
    const size_t bytes = !(limit >= 1) ? 0 : limit >= 1.8e19 ? SIZE_MAX : (size_t)limit;
    QuorvelRegion* region = NULL;
    char message[1024];
    const int outcome = QuorvelComputeRegionWithOptions(points, n, d, CHAR(STRING_ELT(notion, 0)), (float)REAL(alpha)[0],
                                                        w, weightCount, OnProgress, &state,
                                                        every >= 1 ? (size_t)every : 0, bytes, Rf_asInteger(threads),
                                                        message, sizeof message, &region);
    if (state.drawn) REprintf("\r\033[K");

    SEXP handle = PROTECT(R_MakeExternalPtr(region, Rf_install("quorvel_region"), R_NilValue));
    if (region != NULL) R_RegisterCFinalizerEx(handle, ReleaseHandle, TRUE);
    const char* names[] = {"handle", "outcome", "interrupted", "message", ""};
    SEXP out = PROTECT(Rf_mkNamed(VECSXP, names));
    SET_VECTOR_ELT(out, 0, handle);
    SET_VECTOR_ELT(out, 1, Rf_ScalarInteger(outcome));
    SET_VECTOR_ELT(out, 2, Rf_ScalarLogical(state.interrupted));
    SET_VECTOR_ELT(out, 3, Rf_mkString(message));
    UNPROTECT(2);
    return out;
}

/* The file entry point on the data file dir + name; its outcome. */
SEXP quorvel_compute_file(SEXP name, SEXP dir, SEXP flag) {
    const char* nameText = CHAR(STRING_ELT(name, 0));
    const char* dirText = CHAR(STRING_ELT(dir, 0));
    char* namePointer = strcpy(R_alloc(strlen(nameText) + 1, 1), nameText);
    char* dirPointer = strcpy(R_alloc(strlen(dirText) + 1, 1), dirText);
    int selection = Rf_asInteger(flag);
    return Rf_ScalarInteger(ComputeQuorvel(&namePointer, &dirPointer, &selection));
}

SEXP quorvel_region_arrays(SEXP pointer) {
    const QuorvelRegion* region = HandleOf(pointer);
    if (region == NULL) Rf_error("the region's handle was released");
    const int d = QuorvelRegionDimension(region);
    const size_t facets = QuorvelRegionFacetCount(region);
    const size_t vertices = QuorvelRegionVertexCount(region);
    const size_t points = QuorvelRegionPointCount(region);
    const char* names[] = {"outcome",  "normals",       "constants",  "polygonal",           "vertex_starts",
                           "vertices", "sorted_points", "mean",       "first_facet_seconds", "walk_seconds",
                           "volume",   "surface",       "barycenter", "distinct_vertices",   "vertex_index",
                           ""};
    SEXP out = PROTECT(Rf_mkNamed(VECSXP, names));
    SET_VECTOR_ELT(out, 0, Rf_ScalarInteger(QuorvelRegionOutcome(region)));
    SET_VECTOR_ELT(out, 1, FloatMatrix(QuorvelRegionNormals(region), facets, d));
    SET_VECTOR_ELT(out, 2, FloatVector(QuorvelRegionConstants(region), facets));
    SEXP polygonal = PROTECT(Rf_allocVector(LGLSXP, (R_xlen_t)facets));
    const unsigned char* flags = QuorvelRegionPolygonal(region);
    for (size_t i = 0; i < facets; ++i) LOGICAL(polygonal)[i] = flags != NULL && flags[i] != 0;
    SET_VECTOR_ELT(out, 3, polygonal);
    const size_t* starts = QuorvelRegionVertexStarts(region);
    SEXP first = PROTECT(Rf_allocVector(REALSXP, (R_xlen_t)(facets > 0 ? facets + 1 : 0)));
    for (size_t i = 0; facets > 0 && i <= facets; ++i) REAL(first)[i] = (double)starts[i];
    SET_VECTOR_ELT(out, 4, first);
    SET_VECTOR_ELT(out, 5, FloatMatrix(QuorvelRegionVertices(region), vertices, d));
    SET_VECTOR_ELT(out, 6, FloatMatrix(QuorvelRegionSortedPoints(region), points, d));
    SET_VECTOR_ELT(out, 7, FloatVector(QuorvelRegionMean(region), (size_t)d));
    SET_VECTOR_ELT(out, 8, Rf_ScalarReal(QuorvelRegionFirstFacetSeconds(region)));
    SET_VECTOR_ELT(out, 9, Rf_ScalarReal(QuorvelRegionWalkSeconds(region)));
    double volume = 0, surface = 0;
    SEXP barycenter = PROTECT(Rf_allocVector(REALSXP, d));
    if (QuorvelRegionMeasures(region, &volume, &surface, REAL(barycenter)) != QUORVEL_OK) {
        Rf_error("the library gave no measures for the region");
    }
    SET_VECTOR_ELT(out, 10, Rf_ScalarReal(volume));
    SET_VECTOR_ELT(out, 11, Rf_ScalarReal(surface));
    SET_VECTOR_ELT(out, 12, barycenter);
    SET_VECTOR_ELT(out, 13,
                   FloatMatrix(QuorvelRegionDistinctVertices(region), QuorvelRegionDistinctVertexCount(region), d));
    /* One-based, as R indexes. */
    SEXP index = PROTECT(Rf_allocVector(REALSXP, (R_xlen_t)vertices));
    const size_t* indices = QuorvelRegionVertexIndices(region);
    for (size_t i = 0; i < vertices; ++i) REAL(index)[i] = (double)indices[i] + 1;
    SET_VECTOR_ELT(out, 14, index);
    UNPROTECT(5);
    return out;
}

/* Which of the rows of `points` (a double matrix of d columns) the region
 * holds, within tolerance times the data's spread. */
SEXP quorvel_contains(SEXP pointer, SEXP points, SEXP tolerance) {
    const QuorvelRegion* region = HandleOf(pointer);
    if (region == NULL) Rf_error("the region's handle was released");
    int rows = 0, cols = 0;
    MatrixDims(points, "points", &rows, &cols);
    if (cols != QuorvelRegionDimension(region)) {
        Rf_error("points must have %d columns, not %d", QuorvelRegionDimension(region), cols);
    }
    const float* values = RowMajorFloats(points, rows, cols);
    unsigned char* inside = (unsigned char*)R_alloc(rows > 0 ? (size_t)rows : 1, 1);
    if (QuorvelRegionContains(region, values, (size_t)rows, Rf_asReal(tolerance), inside) != QUORVEL_OK) {
        Rf_error("tolerance must be a finite number >= 0");
    }
    SEXP out = PROTECT(Rf_allocVector(LGLSXP, rows));
    for (int i = 0; i < rows; ++i) LOGICAL(out)[i] = inside[i] != 0;
    UNPROTECT(1);
    return out;
}

/* The library's outcome codes, named as in quorvel/outcome.h without the prefix. */
SEXP quorvel_outcome_codes(void) {
    static const struct {
        const char* name;
        int code;
    } codes[] = {{"OK", QUORVEL_OK},
                 {"FILE_UNREADABLE", QUORVEL_FILE_UNREADABLE},
                 {"MALFORMED_CONTENT", QUORVEL_MALFORMED_CONTENT},
                 {"BAD_SIZE", QUORVEL_BAD_SIZE},
                 {"COUNT_TOO_LARGE", QUORVEL_COUNT_TOO_LARGE},
                 {"SINGLE_POINT", QUORVEL_SINGLE_POINT},
                 {"TOO_MANY_TIES", QUORVEL_TOO_MANY_TIES},
                 {"NUMERICAL_BREAKDOWN", QUORVEL_NUMERICAL_BREAKDOWN},
                 {"OUT_OF_MEMORY", QUORVEL_OUT_OF_MEMORY},
                 {"OUTPUT_FAILED", QUORVEL_OUTPUT_FAILED},
                 {"CANCELLED", QUORVEL_CANCELLED},
                 {"INVALID_ARGUMENT", QUORVEL_INVALID_ARGUMENT},
                 {"OK_ROBUST", QUORVEL_OK_ROBUST},
                 {"DEGENERATE_DATA", QUORVEL_DEGENERATE_DATA},
                 {"ALPHA_OUT_OF_RANGE", QUORVEL_ALPHA_OUT_OF_RANGE},
                 {"UNKNOWN_NOTION", QUORVEL_UNKNOWN_NOTION},
                 {"WEIGHT_COUNT", QUORVEL_WEIGHT_COUNT},
                 {"BAD_WEIGHTS", QUORVEL_BAD_WEIGHTS},
                 {"UNCERTIFIED", QUORVEL_UNCERTIFIED}};
    const int count = (int)(sizeof codes / sizeof codes[0]);
    SEXP out = PROTECT(Rf_allocVector(INTSXP, count));
    SEXP names = PROTECT(Rf_allocVector(STRSXP, count));
    for (int i = 0; i < count; ++i) {
        INTEGER(out)[i] = codes[i].code;
        SET_STRING_ELT(names, i, Rf_mkChar(codes[i].name));
    }
    Rf_setAttrib(out, R_NamesSymbol, names);
    UNPROTECT(2);
    return out;
}

/* The library's weight notions, in its order. */
SEXP quorvel_notion_names(void) {
    const int count = (int)QuorvelNotionCount();
    SEXP out = PROTECT(Rf_allocVector(STRSXP, count));
    for (int i = 0; i < count; ++i) SET_STRING_ELT(out, i, Rf_mkChar(QuorvelNotionName((size_t)i)));
    UNPROTECT(1);
    return out;
}

SEXP quorvel_outcome_message(SEXP outcome) { return Rf_mkString(QuorvelOutcomeMessage(Rf_asInteger(outcome))); }

/* Writes the region's result files under the prefix `prefix`. */
SEXP quorvel_write_files(SEXP pointer, SEXP prefix, SEXP flag) {
    const QuorvelRegion* region = HandleOf(pointer);
    if (region == NULL) Rf_error("the region's handle was released");
    if (!Rf_isString(prefix) || Rf_length(prefix) != 1) Rf_error("prefix must be one string");
    return Rf_ScalarInteger(
        QuorvelWriteRegionFiles(region, Rf_translateChar(STRING_ELT(prefix, 0)), Rf_asInteger(flag)));
}

SEXP quorvel_handle_valid(SEXP pointer) {
    return Rf_ScalarLogical(TYPEOF(pointer) == EXTPTRSXP && R_ExternalPtrAddr(pointer) != NULL);
}
