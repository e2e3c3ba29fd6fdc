# in_region() agrees with the support function on points just inside and just
# outside each facet.

check_contains <- function(region, weights) {
    d <- region$d
    scale <- spread(region$data)
    centre <- barycenter(region)
    normals <- region$facets[, seq_len(d), drop = FALSE]
    h <- support(region$data, weights, normals)
    step <- 1e-3 * scale
    mids <- t(vapply(region$vertices, colMeans, numeric(d)))
    # Beyond each facet: farther in its normal's direction than the support
    # function allows, so outside whatever the other facets say.
    outside <- mids + step * normals
    expect_true(all(rowSums(outside * normals) > h))
    # Towards the barycenter: inside by convexity.
    inside <- mids + 1e-3 * (matrix(centre, nrow(mids), d, byrow = TRUE) - mids)
    expect_identical(in_region(region, outside), rep(FALSE, nrow(mids)))
    expect_identical(in_region(region, inside), rep(TRUE, nrow(mids)))
}

test_that("contains agrees with the support function in the plane and in space", {
    set.seed(7)
    plane <- matrix(rnorm(40), ncol = 2)
    check_contains(trimmed_region(plane, alpha = 0.3), notion_weights("zonoid", 20, 0.3))
    space <- as.matrix(trees)
    check_contains(trimmed_region(space, notion = "ECH", alpha = 0.25), notion_weights("ECH", 31, 0.25))
})

test_that("contains takes vectors, data frames and nested regions, and checks its arguments", {
    regions <- trimmed_region(trees[, 1:2], alpha = c(0.1, 0.6))
    centre <- barycenter(regions[[2]])
    inside <- in_region(regions, rbind(centre, c(0, 0)))
    expect_identical(dim(inside), c(2L, 2L))
    expect_identical(unname(inside[1, ]), c(TRUE, TRUE))
    expect_identical(unname(inside[2, ]), c(FALSE, FALSE))
    expect_identical(in_region(regions[[1]], unname(centre)), TRUE)
    expect_identical(in_region(regions[[1]], data.frame(Girth = 13, Height = 76)), TRUE)
    expect_error(in_region(regions[[1]], c(1, 2, 3)), "`points` must have 2 coordinates per point")
    expect_error(in_region(regions[[1]], matrix(1, 2, 3)), "`points` must have 2 columns")
    expect_error(in_region(regions[[1]], c(NA, 1)), "`points` must be finite")
    expect_error(in_region(regions[[1]], centre, tolerance = -1), "`tolerance`")
})
