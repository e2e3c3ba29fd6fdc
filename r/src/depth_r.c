/* The depth entry point for R: .Call("quorvel_depth", ...) over the C
 * interface QuorvelDepth. The rows come from R already laid out row after
 * row (the transpose's column-major order). */
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Utils.h>
#include "quorvel/quorvel_depth.h"
#include "quorvel_r.h"

static void CheckDepthInterrupt(void* unused) {
    (void)unused;
    R_CheckUserInterrupt();
}

/* As for regions: the interrupt's jump ends in its own top-level context
 * instead of crossing the library's C++ frames, and the computation is
 * cancelled. */
static int OnDepthProgress(size_t pointsDone, void* userData) {
    (void)pointsDone;
    int* interrupted = (int*)userData;
    if (!R_ToplevelExec(CheckDepthInterrupt, NULL)) *interrupted = 1;
    return *interrupted;
}

static float* Floats(SEXP values) {
    const R_xlen_t count = XLENGTH(values);
    float* out = (float*)R_alloc((size_t)(count > 0 ? count : 1), sizeof(float));
    for (R_xlen_t i = 0; i < count; ++i) out[i] = (float)REAL(values)[i];
    return out;
}

SEXP quorvel_depth(SEXP points, SEXP data, SEXP dimension, SEXP notion, SEXP alpha, SEXP weights, SEXP threads) {
    if (!Rf_isReal(points) || !Rf_isReal(data)) Rf_error("points and data must be double vectors");
    if (!Rf_isString(notion) || Rf_length(notion) != 1) Rf_error("notion must be one string");
    if (!Rf_isNull(weights) && !Rf_isReal(weights)) Rf_error("weights must be NULL or a double vector");
    const int d = Rf_asInteger(dimension);
    if (d < 1) Rf_error("the dimension must be at least 1");
    const int m = (int)(XLENGTH(points) / d);
    const int n = (int)(XLENGTH(data) / d);
    QuorvelDepthOptions options;
    QuorvelDepthOptionsInit(&options);
    const double level = Rf_asReal(alpha);
    options.membership = !ISNAN(level);
    options.alpha = options.membership ? (float)level : 0.0f;
    if (!Rf_isNull(weights)) {
        options.weights = Floats(weights);
        options.weightCount = Rf_length(weights);
    }
    options.threads = Rf_asInteger(threads);
    int interrupted = 0;
    options.progress = OnDepthProgress;
    options.userData = &interrupted;
    const char* names[] = {"outcome", "values", "upper", "interrupted", ""};
    SEXP out = PROTECT(Rf_mkNamed(VECSXP, names));
    SEXP values = PROTECT(Rf_allocVector(REALSXP, m));
    SEXP upper = PROTECT(Rf_allocVector(REALSXP, m));
    const int outcome = QuorvelDepth(Floats(points), m, Floats(data), n, d, CHAR(STRING_ELT(notion, 0)), &options,
                                     REAL(values), REAL(upper), NULL);
    SET_VECTOR_ELT(out, 0, Rf_ScalarInteger(outcome));
    SET_VECTOR_ELT(out, 1, values);
    SET_VECTOR_ELT(out, 2, upper);
    SET_VECTOR_ELT(out, 3, Rf_ScalarLogical(interrupted));
    UNPROTECT(3);
    return out;
}
