# Printing, summaries and tables of regions.

.region_title <- function(region) {
    what <- if (region$notion == "general") "general-weight" else region$notion
    alpha <- if (is.na(region$alpha)) "" else sprintf(", alpha = %s", format(region$alpha))
    sprintf("%s trimmed region%s of %d points in %d dimension%s", what, alpha, region$n, region$d,
            if (region$d == 1) "" else "s")
}

.vertex_count <- function(region) sum(vapply(region$vertices, nrow, integer(1)))

print.quorvel_region <- function(x, ...) {
    cat(.region_title(x), "\n", sep = "")
    if (nrow(x$facets) == 0) {
        cat("  a single point: ", paste(format(x$mean), collapse = " "), "\n", sep = "")
    } else {
        cat(sprintf("  %d facets, %d vertices\n", nrow(x$facets), nrow(x$distinct_vertices)))
        cat(sprintf("  volume: %s, surface: %s\n", format(x$volume), format(x$surface)))
    }
    cat(sprintf("  outcome: %s\n", x$outcome_message))
    cat(sprintf("  walk: %.3g s\n", x$walk_seconds))
    invisible(x)
}

print.quorvel_regions <- function(x, ...) {
    cat(sprintf("%d nested trimmed regions\n", length(x)))
    for (region in x) {
        cat("* ")
        print(region, ...)
    }
    invisible(x)
}

summary.quorvel_region <- function(object, ...) {
    structure(list(
        title = .region_title(object),
        facets = nrow(object$facets),
        vertices = nrow(object$distinct_vertices),
        corners = .vertex_count(object),
        volume = object$volume,
        surface = object$surface,
        barycenter = object$barycenter,
        d = object$d,
        outcome = object$outcome_message,
        walk_seconds = object$walk_seconds
    ), class = "summary.quorvel_region")
}

print.summary.quorvel_region <- function(x, ...) {
    cat(x$title, "\n", sep = "")
    cat(sprintf("  facets:   %d\n", x$facets))
    cat(sprintf("  vertices: %d (%d facet corners)\n", x$vertices, x$corners))
    cat(sprintf("  volume:   %s (the %d-volume%s)\n", format(x$volume), x$d,
                if (x$d == 2) ", the area in the plane" else ""))
    cat(sprintf("  surface:  %s (the facets' (d-1)-volumes%s)\n", format(x$surface),
                if (x$d == 2) ", the perimeter in the plane" else ""))
    cat("  barycenter:\n")
    print(x$barycenter)
    cat(sprintf("  outcome:  %s\n", x$outcome))
    invisible(x)
}

summary.quorvel_regions <- function(object, ...) {
    rows <- lapply(object, function(region) data.frame(
        notion = region$notion,
        alpha = region$alpha,
        facets = nrow(region$facets),
        vertices = nrow(region$distinct_vertices),
        volume = region$volume,
        t(region$barycenter),
        walk_seconds = region$walk_seconds,
        check.names = FALSE
    ))
    structure(list(table = do.call(rbind, rows), n = object[[1]]$n, d = object[[1]]$d),
              class = "summary.quorvel_regions")
}

print.summary.quorvel_regions <- function(x, ...) {
    cat(sprintf("%d trimmed regions of %d points in %d dimensions\n", nrow(x$table), x$n, x$d))
    print(x$table, row.names = FALSE, ...)
    invisible(x)
}

# One row per facet: the normal, the offset (normal . x + offset <= 0), the
# number of vertices and whether the facet's corners are in order around it.
as.data.frame.quorvel_region <- function(x, row.names = NULL, optional = FALSE, ...) {
    table <- as.data.frame(x$facets, row.names = row.names, optional = optional)
    table$vertices <- vapply(x$vertices, nrow, integer(1))
    table$polygonal <- x$polygonal
    table
}

as.data.frame.quorvel_regions <- function(x, row.names = NULL, optional = FALSE, ...) {
    tables <- lapply(x, function(region) {
        table <- as.data.frame(region, optional = optional)
        cbind(alpha = rep(region$alpha, nrow(table)), table)
    })
    table <- do.call(rbind, tables)
    if (!is.null(row.names)) rownames(table) <- row.names
    table
}

