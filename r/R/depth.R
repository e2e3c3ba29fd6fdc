# The depth of points in data, and their membership in one region, without
# listing the region.

depth <- function(x, data, notion = "zonoid", alpha = NULL, weights = NULL, threads = 1L) {
    data <- .point_matrix(data)
    if (is.data.frame(x)) x <- as.matrix(x)
    if (is.numeric(x) && is.null(dim(x))) x <- matrix(x, nrow = 1)
    if (!is.matrix(x) || !is.numeric(x)) stop("`x` must be a numeric matrix, a vector or a data frame", call. = FALSE)
    if (ncol(x) != ncol(data)) {
        stop(sprintf("`x` has %d columns, but `data` has %d", ncol(x), ncol(data)), call. = FALSE)
    }
    if (nrow(x) < 1) stop("`x` has no points", call. = FALSE)
    bad <- which(rowSums(!is.finite(x)) > 0)
    if (length(bad) > 0) stop(sprintf("`x` has a missing or infinite value in row %d", bad[1]), call. = FALSE)
    if (!is.character(notion) || length(notion) != 1 || !notion %in% quorvel_notions()) {
        stop(sprintf("`notion` must be one of %s", paste(quorvel_notions(), collapse = ", ")), call. = FALSE)
    }
    if (!is.null(alpha) && (!is.numeric(alpha) || length(alpha) != 1 || !is.finite(alpha))) {
        stop("`alpha` must be NULL (depth) or one number (membership)", call. = FALSE)
    }
    if (notion == "general" && is.null(weights)) stop("`notion = \"general\"` needs `weights`", call. = FALSE)
    storage.mode(x) <- "double"
    result <- .Call(quorvel_depth, as.double(t(x)), as.double(t(data)), ncol(data), notion,
                    if (is.null(alpha)) NA_real_ else as.double(alpha),
                    if (is.null(weights)) NULL else as.double(weights), as.integer(threads))
    if (isTRUE(result$interrupted)) stop("interrupted", call. = FALSE)
    if (result$outcome == .outcome("UNCERTIFIED")) {
        warning(sprintf("%d point(s) have no certified value: NA", sum(is.na(result$values))), call. = FALSE)
    } else if (result$outcome != .outcome("OK")) {
        stop(.Call(quorvel_outcome_message, result$outcome), call. = FALSE)
    }
    values <- result$values
    values[is.nan(values)] <- NA_real_
    values
}
