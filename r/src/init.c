/* Registers the package's native routines: the .Call interface and the
 * library's file entry point for .C. */
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>
#include "quorvel/quorvel.h"
#include "quorvel_r.h"

static R_NativePrimitiveArgType computeQuorvelTypes[] = {STRSXP, STRSXP, INTSXP};

/* .C ignores the routine's result; a cast of the int-returning entry point. */
static const R_CMethodDef cMethods[] = {{"ComputeQuorvel", (DL_FUNC)&ComputeQuorvel, 3, computeQuorvelTypes},
                                        {NULL, NULL, 0, NULL}};

static const R_CallMethodDef callMethods[] = {{"quorvel_compute", (DL_FUNC)&quorvel_compute, 8},
                                              {"quorvel_compute_file", (DL_FUNC)&quorvel_compute_file, 3},
                                              {"quorvel_outcome_codes", (DL_FUNC)&quorvel_outcome_codes, 0},
                                              {"quorvel_notion_names", (DL_FUNC)&quorvel_notion_names, 0},
                                              {"quorvel_region_arrays", (DL_FUNC)&quorvel_region_arrays, 1},
                                              {"quorvel_contains", (DL_FUNC)&quorvel_contains, 3},
                                              {"quorvel_outcome_message", (DL_FUNC)&quorvel_outcome_message, 1},
                                              {"quorvel_write_files", (DL_FUNC)&quorvel_write_files, 3},
                                              {"quorvel_handle_valid", (DL_FUNC)&quorvel_handle_valid, 1},
                                              {"quorvel_depth", (DL_FUNC)&quorvel_depth, 7},
                                              {NULL, NULL, 0}};

void R_init_quorvel(DllInfo* dll) {
    R_registerRoutines(dll, cMethods, callMethods, NULL, NULL);
    R_useDynamicSymbols(dll, FALSE);
}
