# The depth of points in data, and their membership in one region, without
# listing the region.

# x: the query points (a matrix, a vector or a data frame), or a one-sided
# formula of the columns of `data` (~ Girth + Height): then the query points
# are the rows of `data`, or `points` (a data frame with those columns, or a
# matrix of as many columns), and `na.action` (na.omit) drops incomplete rows
# of both.
depth <- function(x, data, notion = "zonoid", alpha = NULL, weights = NULL, threads = 1L, points = NULL,
                  na.action = NULL) {
    if (inherits(x, "formula")) {
        query <- .formula_points(x, data, points, na.action)
        x <- query$points
        data <- query$data
    } else if (!is.null(points) || !is.null(na.action)) {
        stop("`points` and `na.action` are used only with a formula: depth(~ a + b, data = table, points = new)",
             call. = FALSE)
    }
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

# The columns a one-sided formula names, of `data` and of the query points.
.formula_points <- function(formula, data, points, na.action) {
    if (length(formula) != 2) stop("the formula must be one-sided: ~ column + column", call. = FALSE)
    if (missing(data) || !is.data.frame(data)) {
        stop("a formula needs `data`, the data frame that holds its columns", call. = FALSE)
    }
    columns <- function(table, action) {
        frame <- stats::model.frame(formula, data = table, na.action = action)
        as.matrix(as.data.frame(lapply(frame, as.numeric), check.names = FALSE))
    }
    action <- if (is.null(na.action)) stats::na.pass else na.action
    data <- columns(data, action)
    if (is.null(points)) return(list(points = data, data = data))
    if (is.data.frame(points)) {
        missing_columns <- setdiff(all.vars(formula), names(points))
        if (length(missing_columns) > 0) {
            stop(sprintf("`points` has no column %s", paste(missing_columns, collapse = ", ")), call. = FALSE)
        }
        points <- columns(points, action)
    } else if (is.numeric(points) && is.null(dim(points))) {
        points <- matrix(points, nrow = 1)
    }
    list(points = points, data = data)
}
