# Computing trimmed regions: argument checks, the call into the library and
# the region object.

# The weight notions the library knows, from its table.
quorvel_notions <- function() .Call(quorvel_notion_names)

# The library's outcome codes (quorvel/outcome.h), by name: OK, CANCELLED, ...
quorvel_outcomes <- function() .Call(quorvel_outcome_codes)
.outcome <- function(name) quorvel_outcomes()[[name]]

# x as a finite double matrix with column names, or an R error naming `x`.
.point_matrix <- function(x) {
    if (is.data.frame(x)) {
        numeric_column <- vapply(x, function(column) is.numeric(column) && !is.object(column), logical(1))
        if (!all(numeric_column)) {
            stop(sprintf("`x` must have numeric columns only; column %s is %s",
                         paste0("'", names(x)[!numeric_column][1], "'"),
                         class(x[[which(!numeric_column)[1]]])[1]), call. = FALSE)
        }
        x <- as.matrix(x)
    }
    if (is.numeric(x) && is.null(dim(x))) x <- matrix(x, ncol = 1)
    if (!is.matrix(x) || !is.numeric(x)) {
        stop(sprintf("`x` must be a numeric matrix or a data frame of numeric columns, not %s",
                     if (is.matrix(x)) paste("a", typeof(x), "matrix") else class(x)[1]), call. = FALSE)
    }
    if (ncol(x) < 1) stop("`x` has no columns", call. = FALSE)
    missing_rows <- which(!stats::complete.cases(x))
    if (length(missing_rows) > 0) {
        stop(sprintf("`x` has missing values (NA) in %d row%s: %s (the first at %s); remove them first, e.g. with na.omit(x)",
                     length(missing_rows), if (length(missing_rows) > 1) "s" else "",
                     .some(missing_rows), .first_cell(x, is.na(x))), call. = FALSE)
    }
    infinite_rows <- which(rowSums(!is.finite(x)) > 0)
    if (length(infinite_rows) > 0) {
        stop(sprintf("`x` has infinite values in row%s %s (the first at %s)", if (length(infinite_rows) > 1) "s" else "",
                     .some(infinite_rows), .first_cell(x, !is.finite(x))), call. = FALSE)
    }
    # The library computes in single precision.
    beyond <- abs(x) > .largest_float
    if (any(beyond)) {
        stop(sprintf("`x` at %s is %s, beyond single precision (at most %g in size)",
                     .first_cell(x, beyond), format(x[beyond][1]), .largest_float), call. = FALSE)
    }
    if (nrow(x) < ncol(x) + 1) {
        stop(sprintf("`x` has %d row%s; a region in %d dimension%s needs at least %d points (rows)",
                     nrow(x), if (nrow(x) == 1) "" else "s", ncol(x), if (ncol(x) == 1) "" else "s",
                     ncol(x) + 1), call. = FALSE)
    }
    names <- colnames(x)
    if (is.null(names)) names <- paste0("x", seq_len(ncol(x)))
    names[is.na(names) | names == ""] <- paste0("x", which(is.na(names) | names == ""))
    storage.mode(x) <- "double"
    dimnames(x) <- list(NULL, names)
    x
}

# The largest finite single-precision number.
.largest_float <- 3.4028234663852886e38

# "row 3, column 'Ozone'": the first cell of `x` (by row) where `mask` is TRUE.
.first_cell <- function(x, mask) {
    cells <- which(mask, arr.ind = TRUE)
    cell <- cells[order(cells[, 1], cells[, 2])[1], ]
    name <- colnames(x)[cell[2]]
    column <- if (is.null(name) || is.na(name) || name == "") as.character(cell[2]) else sprintf("'%s'", name)
    sprintf("row %d, column %s", cell[1], column)
}

.some <- function(values, shown = 5) {
    text <- paste(utils::head(values, shown), collapse = ", ")
    if (length(values) > shown) text <- paste0(text, ", ...")
    text
}

.match_notion <- function(notion) {
    if (!is.character(notion) || length(notion) != 1 || is.na(notion)) {
        stop("`notion` must be one of ", paste0('"', quorvel_notions(), '"', collapse = ", "), call. = FALSE)
    }
    found <- match(tolower(notion), tolower(quorvel_notions()))
    if (is.na(found)) {
        stop(sprintf('`notion` must be one of %s, not "%s"',
                     paste0('"', quorvel_notions(), '"', collapse = ", "), notion), call. = FALSE)
    }
    quorvel_notions()[found]
}

# The domain of alpha is the library's: an alpha outside it is refused by the
# computation, with the library's words.
.check_alpha <- function(alpha, notion) {
    if (!is.numeric(alpha) || length(alpha) < 1 || anyNA(alpha) || any(!is.finite(alpha))) {
        stop("`alpha` must be one or more finite numbers", call. = FALSE)
    }
    as.double(alpha)
}

.check_weights <- function(weights, n) {
    if (!is.numeric(weights) || anyNA(weights) || any(!is.finite(weights))) {
        bad <- if (is.numeric(weights)) which(is.na(weights) | !is.finite(weights)) else integer(0)
        stop(sprintf("`weights` must be finite numbers%s", if (length(bad) > 0)
            sprintf("; weight %d is %s", bad[1], format(weights[bad[1]])) else ""), call. = FALSE)
    }
    if (any(abs(weights) > .largest_float)) {
        first <- which(abs(weights) > .largest_float)[1]
        stop(sprintf("`weights`: weight %d is %s, beyond single precision", first, format(weights[first])),
             call. = FALSE)
    }
    if (length(weights) != n) {
        stop(sprintf("`weights` must have one value per row of `x` (%d), not %d", n, length(weights)),
             call. = FALSE)
    }
    if (any(weights < 0)) stop(sprintf("`weights` must not be negative; weight %d is %s",
                                       which(weights < 0)[1], format(weights[weights < 0][1])), call. = FALSE)
    if (all(weights == 0)) stop("`weights` are all 0", call. = FALSE)
    as.double(weights)
}

# Trimmed regions of multivariate data; x a matrix, a data frame or a
# one-sided formula of the columns of `data` (~ Girth + Height).
trimmed_region <- function(x, notion = "zonoid", alpha = 0.2, weights = NULL, data = NULL, na.action = NULL,
                           progress = FALSE, memory_limit = NULL, threads = 0L) {
    if (inherits(x, "formula")) {
        if (length(x) != 2) stop("the formula must be one-sided: ~ column + column", call. = FALSE)
        if (is.null(data)) stop("a formula needs `data`, the data frame that holds its columns", call. = FALSE)
        frame <- stats::model.frame(x, data = data, na.action = if (is.null(na.action)) stats::na.pass else na.action)
        x <- as.data.frame(lapply(frame, as.numeric), check.names = FALSE)
        names(x) <- names(frame)
    } else if (!is.null(data)) {
        stop("`data` is used only with a formula: trimmed_region(~ a + b, data = table)", call. = FALSE)
    }
    if (!is.null(na.action)) {
        x <- if (is.data.frame(x)) x else as.data.frame(x)
        x <- match.fun(na.action)(x)
    }
    points <- .point_matrix(x)
    options <- list(progress = .check_flag(progress, "progress"), memory_limit = .memory_limit(memory_limit),
                    threads = .check_threads(threads))
    if (!is.null(weights) && missing(notion)) notion <- "general"
    notion <- .match_notion(notion)
    if (notion == "general") {
        if (is.null(weights)) stop('notion "general" needs `weights`, one per row of `x`', call. = FALSE)
        weights <- .check_weights(weights, nrow(points))
        if (!missing(alpha)) warning('`alpha` is not used by notion "general"', call. = FALSE)
        return(.compute_region(points, notion, NA_real_, weights, options))
    }
    if (!is.null(weights)) stop('`weights` are used only with notion = "general"', call. = FALSE)
    alpha <- .check_alpha(alpha, notion)
    if (length(alpha) == 1) return(.compute_region(points, notion, alpha, NULL, options))
    regions <- lapply(alpha, function(a) .compute_region(points, notion, a, NULL, options))
    structure(regions, class = "quorvel_regions")
}

# Interval, in facets, between the walk's checks for an interrupt.
.progress_interval <- 256

.check_flag <- function(value, name) {
    if (!is.logical(value) || length(value) != 1 || is.na(value)) stop(sprintf("`%s` must be TRUE or FALSE", name),
                                                                        call. = FALSE)
    value
}

# Bytes for the library: 0 for its default (nine tenths of the memory
# available), Inf or "none" for no limit, a number of bytes or a size such
# as "500M" or "8G" (units K, M, G, T of 1000, as the command line's).
.memory_limit <- function(limit) {
    if (is.null(limit)) return(0)
    if (is.character(limit) && length(limit) == 1 && !is.na(limit)) {
        if (tolower(limit) == "none") return(Inf)
        parts <- regmatches(limit, regexec("^([0-9]+\\.?[0-9]*|\\.[0-9]+)([KkMmGgTt]?)$", limit))[[1]]
        if (length(parts) != 3) {
            stop(sprintf('`memory_limit` "%s" is not a size; expected bytes or a size such as "500M" or "8G"', limit),
                 call. = FALSE)
        }
        unit <- c(K = 1e3, M = 1e6, G = 1e9, T = 1e12)[toupper(parts[3])]
        limit <- as.numeric(parts[2]) * (if (parts[3] == "") 1 else unit)
    }
    if (!is.numeric(limit) || length(limit) != 1 || is.na(limit) || limit < 1) {
        stop('`memory_limit` must be a positive number of bytes, a size such as "500M", "none" or NULL',
             call. = FALSE)
    }
    as.double(limit)
}

.check_threads <- function(threads) {
    if (!is.numeric(threads) || length(threads) != 1 || is.na(threads) || threads < 0 || threads > 256 ||
        threads != round(threads)) {
        stop("`threads` must be a whole number from 0 (the sequential walks) to 256", call. = FALSE)
    }
    as.integer(threads)
}

.compute_region <- function(points, notion, alpha, weights, options = list(progress = FALSE, memory_limit = 0,
                                                                              threads = 0L)) {
    result <- .Call(quorvel_compute, points, notion, if (is.na(alpha)) 1 else alpha, weights,
                    .progress_interval, options$progress, options$memory_limit, options$threads)
    if (isTRUE(result$interrupted) || result$outcome == .outcome("CANCELLED")) .interrupt()
    if (!result$outcome %in% c(.outcome("OK"), .outcome("SINGLE_POINT"), .outcome("OK_ROBUST"))) {
        stop(structure(class = c("quorvel_error", "error", "condition"),
                       list(message = sprintf("no %s region%s: %s", notion,
                                              if (is.na(alpha)) "" else sprintf(" for alpha = %s", format(alpha)),
                                              if (nzchar(result$message)) result$message
                                              else .outcome_message(result$outcome)),
                            call = NULL, outcome = result$outcome)))
    }
    region <- .region_object(result$handle, points, notion, alpha, weights)
    region$options <- options
    region
}

# The library's words for an outcome; those of a computed region speak of
# its result files, which a region in memory does not write.
.outcome_message <- function(outcome) {
    if (outcome == .outcome("OK")) return("computed")
    if (outcome == .outcome("SINGLE_POINT")) return("computed: the region is a single point")
    if (outcome == .outcome("OK_ROBUST")) {
        return("computed by the robust walk (double precision or the tied method) and checked")
    }
    .Call(quorvel_outcome_message, as.integer(outcome))
}

# The user interrupted the walk: the library stopped it, and R is told as a
# Ctrl-C at the prompt would tell it.
.interrupt <- function() {
    signalCondition(structure(class = c("interrupt", "condition"), list(message = "", call = NULL)))
    invokeRestart("abort")
}

.region_object <- function(handle, points, notion, alpha, weights) {
    arrays <- .Call(quorvel_region_arrays, handle)
    names <- colnames(points)
    d <- ncol(points)
    # scipy's halfspaces: normal . x + offset <= 0 inside.
    facets <- cbind(arrays$normals, arrays$constants)
    colnames(facets) <- c(names, "offset")
    starts <- arrays$vertex_starts
    vertices <- lapply(seq_len(nrow(facets)), function(i) {
        rows <- if (starts[i + 1] > starts[i]) seq.int(starts[i] + 1, starts[i + 1]) else integer(0)
        corner <- arrays$vertices[rows, , drop = FALSE]
        colnames(corner) <- names
        corner
    })
    mean <- arrays$mean
    names(mean) <- names
    barycenter <- arrays$barycenter
    names(barycenter) <- names
    distinct <- arrays$distinct_vertices
    colnames(distinct) <- names
    index <- arrays$vertex_index
    corner_index <- lapply(seq_len(nrow(facets)), function(i) {
        if (starts[i + 1] > starts[i]) index[seq.int(starts[i] + 1, starts[i + 1])] else integer(0)
    })
    structure(list(
        facets = facets,
        vertices = vertices,
        polygonal = arrays$polygonal,
        distinct_vertices = distinct,
        facet_corners = corner_index,
        volume = arrays$volume,
        surface = arrays$surface,
        barycenter = barycenter,
        outcome = arrays$outcome,
        outcome_message = .outcome_message(arrays$outcome),
        notion = notion,
        alpha = alpha,
        weights = weights,
        n = nrow(points),
        d = d,
        mean = mean,
        walk_seconds = arrays$walk_seconds,
        first_facet_seconds = arrays$first_facet_seconds,
        data = points,
        handle = handle
    ), class = "quorvel_region")
}

# @export
`[.quorvel_regions` <- function(x, i) structure(unclass(x)[i], class = "quorvel_regions")
