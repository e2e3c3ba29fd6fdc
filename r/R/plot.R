# Plots: the data points and the regions, in the plane with base graphics and
# in space with rgl.

# The corners of a convex polygon (rows of a 2-column matrix), each once, in
# order around it.
.polygon_corners <- function(corners) {
    corners <- unique(corners)
    if (nrow(corners) < 3) return(corners)
    centre <- colMeans(corners)
    corners[order(atan2(corners[, 2] - centre[2], corners[, 1] - centre[1])), , drop = FALSE]
}

# The corners of one planar facet in space in order around it.
.facet_corners_3d <- function(corners, normal) {
    corners <- unique(corners)
    if (nrow(corners) < 3) return(corners)
    centre <- colMeans(corners)
    # Two axes of the facet's plane.
    helper <- if (abs(normal[1]) < 0.9) c(1, 0, 0) else c(0, 1, 0)
    e1 <- helper - sum(helper * normal) * normal
    e1 <- e1 / sqrt(sum(e1^2))
    e2 <- c(normal[2] * e1[3] - normal[3] * e1[2], normal[3] * e1[1] - normal[1] * e1[3],
            normal[1] * e1[2] - normal[2] * e1[1])
    offsets <- sweep(corners, 2, centre)
    corners[order(atan2(offsets %*% e2, offsets %*% e1)), , drop = FALSE]
}

.region_colours <- function(count) {
    if (count == 1) return("#2166AC")
    grDevices::hcl.colors(count + 1, "Blues 3", rev = TRUE)[-1]
}

.region_label <- function(region) {
    if (is.na(region$alpha)) "general weights" else sprintf("alpha = %s", format(region$alpha))
}

# Larger regions first, so that the nested ones inside are drawn over them.
.outer_first <- function(regions) order(vapply(regions, function(region) region$volume, numeric(1)), decreasing = TRUE)

plot.quorvel_region <- function(x, ...) {
    plot(structure(list(x), class = "quorvel_regions"), ...)
}

plot.quorvel_regions <- function(x, points = TRUE, col = NULL, legend = TRUE, main = NULL, equal_scales = NULL,
                                 ...) {
    regions <- unclass(x)
    d <- regions[[1]]$d
    if (is.null(col)) col <- .region_colours(length(regions))
    col <- rep_len(col, length(regions))
    if (d == 2) return(invisible(.plot_plane(regions, points, col, legend, main, ...)))
    if (d == 3) return(invisible(.plot_space(regions, points, col, main, equal_scales, ...)))
    stop(sprintf("plot draws regions in 2 or 3 dimensions; this one has %d", d), call. = FALSE)
}

.plot_plane <- function(regions, points, col, legend, main, xlab = NULL, ylab = NULL, ...) {
    data <- regions[[1]]$data
    names <- colnames(data)
    if (is.null(main)) {
        main <- sprintf("%s trimmed region%s", regions[[1]]$notion, if (length(regions) > 1) "s" else "")
    }
    graphics::plot(data[, 1], data[, 2], type = "n", xlab = if (is.null(xlab)) names[1] else xlab,
                   ylab = if (is.null(ylab)) names[2] else ylab, main = main, asp = NA, ...)
    for (i in .outer_first(regions)) {
        region <- regions[[i]]
        if (nrow(region$facets) == 0) {
            graphics::points(region$mean[1], region$mean[2], pch = 4, cex = 1.4, lwd = 2, col = col[i])
            next
        }
        corners <- .polygon_corners(region$distinct_vertices)
        graphics::polygon(corners[, 1], corners[, 2], col = grDevices::adjustcolor(col[i], alpha.f = 0.3),
                          border = col[i], lwd = 2)
    }
    if (points) graphics::points(data[, 1], data[, 2], pch = 19, cex = 0.6, col = "grey20")
    if (legend) {
        graphics::legend("topleft", legend = vapply(regions, .region_label, character(1)), fill =
                             grDevices::adjustcolor(col, alpha.f = 0.3), border = col, bty = "n",
                         inset = 0.01, cex = 0.9)
    }
    regions
}

# In space each axis is scaled to its data (a cube), unless equal_scales is
# TRUE or the data's ranges differ by at most four times.
.plot_space <- function(regions, points, col, main, equal_scales = NULL, ...) {
    if (!requireNamespace("rgl", quietly = TRUE)) {
        stop("plots of regions in 3 dimensions need the rgl package (Debian: r-cran-rgl)", call. = FALSE)
    }
    data <- regions[[1]]$data
    names <- colnames(data)
    if (points) rgl::points3d(data[, 1], data[, 2], data[, 3], color = "grey30", size = 4)
    opacity <- if (length(regions) == 1) 0.7 else 0.25
    for (i in .outer_first(regions)) {
        region <- regions[[i]]
        if (nrow(region$facets) == 0) {
            rgl::points3d(region$mean[1], region$mean[2], region$mean[3], color = col[i], size = 8)
            next
        }
        polygons <- lapply(seq_along(region$vertices), function(f) {
            .facet_corners_3d(region$vertices[[f]], region$facets[f, 1:3])
        })
        polygons <- polygons[vapply(polygons, nrow, integer(1)) >= 3]
        # Each facet as a fan of triangles from its first corner.
        triangles <- do.call(rbind, lapply(polygons, function(corners) {
            fan <- cbind(1, seq_len(nrow(corners) - 2) + 1, seq_len(nrow(corners) - 2) + 2)
            corners[as.vector(t(fan)), , drop = FALSE]
        }))
        rgl::triangles3d(triangles, color = col[i], alpha = opacity, lit = TRUE)
        # The facets' edges, each as a pair of corners.
        edges <- do.call(rbind, lapply(polygons, function(corners) {
            next_corner <- c(seq_len(nrow(corners))[-1], 1)
            corners[as.vector(rbind(seq_len(nrow(corners)), next_corner)), , drop = FALSE]
        }))
        rgl::segments3d(edges, color = col[i], alpha = min(1, 2 * opacity))
    }
    ranges <- apply(data, 2, function(column) diff(range(column)))
    if (is.null(equal_scales)) equal_scales <- min(ranges) > 0 && max(ranges) <= 4 * min(ranges)
    rgl::decorate3d(xlab = names[1], ylab = names[2], zlab = names[3],
                    main = if (is.null(main)) "" else main, box = TRUE, axes = TRUE,
                    aspect = if (isTRUE(equal_scales)) "iso" else c(1, 1, 1))
    regions
}
