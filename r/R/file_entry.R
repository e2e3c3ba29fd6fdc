# The library's file entry point, as a host program calls it.

.result_files <- c("tmp_vrtheap.dat", "TRegion.dat", "TRegion_bound.dat", "TRegion_vertices.dat",
                   "TRegion_vertices_bound.dat", "tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat")

# flag 1 by default, as the command line's --flag.
compute_quorvel_file <- function(file, flag = 1L) {
    if (!is.character(file) || length(file) != 1 || is.na(file)) stop("`file` must be one path", call. = FALSE)
    if (!file.exists(file)) stop(sprintf("`file`: no data file '%s'", file), call. = FALSE)
    if (!is.numeric(flag) || length(flag) != 1 || is.na(flag)) stop("`flag` must be one integer", call. = FALSE)
    dir <- paste0(normalizePath(dirname(file)), .Platform$file.sep)
    outputs <- file.path(dirname(file), .result_files)
    before <- file.info(outputs)$mtime
    # The entry point takes the file name, the directory with its trailing
    # separator and the selection flag; its outcome says what it did.
    outcome <- .Call(quorvel_compute_file, basename(file), dir, as.integer(flag))
    if (!outcome %in% c(.outcome("OK"), .outcome("SINGLE_POINT"), .outcome("OK_ROBUST"))) {
        stop(structure(class = c("quorvel_error", "error", "condition"),
                       list(message = sprintf("data file '%s': %s", file, .outcome_message(outcome)),
                            call = NULL, outcome = outcome)))
    }
    after <- file.info(outputs)$mtime
    written <- !is.na(after) & (is.na(before) | after != before)
    invisible(outputs[written])
}
