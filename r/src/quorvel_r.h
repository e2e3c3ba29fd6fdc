/* The .Call entry points of the R package. */
#ifndef QUORVEL_R_H
#define QUORVEL_R_H
#include <Rinternals.h>

SEXP quorvel_compute(SEXP x, SEXP notion, SEXP alpha, SEXP weights, SEXP interval, SEXP progress, SEXP memoryLimit,
                     SEXP threads);
SEXP quorvel_compute_file(SEXP name, SEXP dir, SEXP flag);
SEXP quorvel_outcome_codes(void);
SEXP quorvel_notion_names(void);
SEXP quorvel_region_arrays(SEXP pointer);
SEXP quorvel_contains(SEXP pointer, SEXP points, SEXP tolerance);
SEXP quorvel_outcome_message(SEXP outcome);
SEXP quorvel_write_files(SEXP pointer, SEXP prefix, SEXP flag);
SEXP quorvel_handle_valid(SEXP pointer);
SEXP quorvel_depth(SEXP points, SEXP data, SEXP dimension, SEXP notion, SEXP alpha, SEXP weights, SEXP threads);

#endif
