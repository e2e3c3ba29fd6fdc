# The region's measures, all computed by the library: volume, surface,
# barycenter, distinct vertices and the test of points against the facets.

# Named so that no common package masks them (dplyr's contains, spatstat's
# volume).
region_volume <- function(region, ...) UseMethod("region_volume")
barycenter <- function(region, ...) UseMethod("barycenter")
in_region <- function(region, points, ...) UseMethod("in_region")
distinct_vertices <- function(region, ...) UseMethod("distinct_vertices")

# The d-dimensional volume of the region (the area in the plane); with
# surface = TRUE the sum of its facets' (d-1)-volumes (the perimeter in the
# plane) instead, as scipy's volume and area.
region_volume.quorvel_region <- function(region, surface = FALSE, ...) {
    if (isTRUE(surface)) region$surface else region$volume
}

region_volume.quorvel_regions <- function(region, surface = FALSE, ...) {
    stats::setNames(vapply(region, region_volume, numeric(1), surface = surface), .alpha_names(region))
}

barycenter.quorvel_region <- function(region, ...) region$barycenter

barycenter.quorvel_regions <- function(region, ...) {
    centres <- do.call(rbind, lapply(region, barycenter))
    rownames(centres) <- .alpha_names(region)
    centres
}

distinct_vertices.quorvel_region <- function(region, ...) region$distinct_vertices

.alpha_names <- function(regions) vapply(regions, .region_label, character(1))

# points as a double matrix of the region's columns.
.query_points <- function(points, region) {
    d <- region$d
    if (is.data.frame(points)) {
        if (!all(vapply(points, is.numeric, logical(1)))) stop("`points` must have numeric columns only", call. = FALSE)
        points <- as.matrix(points)
    }
    if (is.numeric(points) && is.null(dim(points))) {
        if (length(points) %% d != 0) {
            stop(sprintf("`points` must have %d coordinates per point; %d values were given", d, length(points)),
                 call. = FALSE)
        }
        points <- matrix(points, ncol = d, byrow = TRUE)
    }
    if (!is.matrix(points) || !is.numeric(points)) stop("`points` must be a numeric matrix or data frame", call. = FALSE)
    if (ncol(points) != d) {
        stop(sprintf("`points` must have %d columns, as the region's data; it has %d", d, ncol(points)), call. = FALSE)
    }
    if (anyNA(points) || any(!is.finite(points))) stop("`points` must be finite numbers, without NA", call. = FALSE)
    storage.mode(points) <- "double"
    points
}

# The handle of a region computed in this session; a region read back from a
# file (saveRDS/readRDS) has lost it, and is computed again from its data.
.live_handle <- function(region) {
    if (.Call(quorvel_handle_valid, region$handle)) return(region$handle)
    again <- .compute_region(region$data, region$notion, region$alpha, region$weights,
                             if (is.null(region$options)) list(progress = FALSE, memory_limit = 0, threads = 0L)
                             else region$options)
    again$handle
}

# TRUE for each point that satisfies every facet, normal . p + offset <= 0,
# within tolerance times the data's spread (its largest coordinate range).
in_region.quorvel_region <- function(region, points, tolerance = 1e-6, ...) {
    points <- .query_points(points, region)
    if (!is.numeric(tolerance) || length(tolerance) != 1 || !is.finite(tolerance) || tolerance < 0) {
        stop("`tolerance` must be one finite number >= 0", call. = FALSE)
    }
    .Call(quorvel_contains, .live_handle(region), points, as.double(tolerance))
}

in_region.quorvel_regions <- function(region, points, tolerance = 1e-6, ...) {
    inside <- vapply(region, in_region, logical(nrow(.query_points(points, region[[1]]))), points = points,
                     tolerance = tolerance)
    inside <- matrix(inside, ncol = length(region))
    colnames(inside) <- .alpha_names(region)
    inside
}
