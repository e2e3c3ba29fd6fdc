# Every notion gives a region whose facets support it, checked against the
# notion's weights from their closed forms.

set.seed(20240611)
plane <- matrix(round(rnorm(2 * 25), 3), ncol = 2, dimnames = list(NULL, c("u", "v")))
space <- matrix(round(rnorm(3 * 14), 3), ncol = 3)

cases <- list(
    list(data = plane, notion = "zonoid", alpha = 0.3),
    list(data = plane, notion = "ECH", alpha = 0.2),
    list(data = plane, notion = "ECH*", alpha = 0.5),
    list(data = plane, notion = "geometrical", alpha = 0.9),
    list(data = space, notion = "zonoid", alpha = 0.25),
    list(data = space, notion = "ECH", alpha = 0.25),
    list(data = space, notion = "ECH*", alpha = 0.6),
    list(data = space, notion = "geometrical", alpha = 0.8)
)

for (case in cases) {
    test_that(sprintf("%s alpha %s in %d dimensions: facets support the region", case$notion, case$alpha,
                      ncol(case$data)), {
        region <- trimmed_region(case$data, notion = case$notion, alpha = case$alpha)
        expect_s3_class(region, "quorvel_region")
        expect_gt(nrow(region$facets), ncol(case$data))
        expect_region_supported(region, notion_weights(case$notion, nrow(case$data), case$alpha))
        expect_gt(region_volume(region), 0)
        expect_true(in_region(region, barycenter(region)))
    })
}

test_that("general weights: the facets support the region of those weights", {
    weights <- seq(1, 25) / sum(seq(1, 25))
    region <- trimmed_region(plane, weights = weights)
    expect_identical(region$notion, "general")
    expect_region_supported(region, weights)
})

test_that("the square's zonoid regions have their closed forms", {
    square <- rbind(c(0, 0), c(1, 0), c(0, 1), c(1, 1))
    # For 1/4 <= alpha <= 1/2 the region is the square with its corners cut
    # at c = 1 - 1/(4 alpha): area 1 - 2 c^2, corners (c, 0), (1 - c, 0), ...
    for (alpha in c(0.25, 0.375, 0.5)) {
        cut <- 1 - 1 / (4 * alpha)
        region <- trimmed_region(square, alpha = alpha)
        expect_equal(region_volume(region), 1 - 2 * cut^2, tolerance = 1e-6)
        expect_equal(unname(barycenter(region)), c(0.5, 0.5), tolerance = 1e-6)
        expected <- unique(rbind(c(cut, 0), c(1 - cut, 0), c(1, cut), c(1, 1 - cut), c(1 - cut, 1), c(cut, 1),
                                 c(0, 1 - cut), c(0, cut)))
        corners <- distinct_vertices(region)
        expect_equal(nrow(corners), nrow(expected))
        nearest <- apply(expected, 1, function(e) min(sqrt(colSums((t(corners) - e)^2))))
        expect_lt(max(nearest), 1e-6)
        expect_equal(region_volume(region, surface = TRUE), if (cut == 0) 4 else 4 * (1 - 2 * cut) + 4 * sqrt(2) * cut,
                     tolerance = 1e-6)
    }
    centre <- trimmed_region(square, alpha = 1)
    expect_equal(nrow(centre$facets), 0)
    expect_equal(unname(barycenter(centre)), c(0.5, 0.5))
    expect_equal(region_volume(centre), 0)
})

test_that("regions of R's own data sets compute", {
    cases <- list(list(trees[, 1:2], "zonoid", 0.1), list(trees, "zonoid", 0.3),
                  list(na.omit(airquality[, c("Ozone", "Temp")]), "ECH", 0.2),
                  list(rock[, c("area", "peri")], "geometrical", 0.9),
                  list(cars, "ECH*", 0.5))
    for (case in cases) {
        region <- trimmed_region(case[[1]], notion = case[[2]], alpha = case[[3]])
        expect_region_supported(region, notion_weights(case[[2]], nrow(case[[1]]), case[[3]]))
    }
})

test_that("several alphas give nested regions, one per alpha", {
    regions <- trimmed_region(trees[, 1:2], alpha = c(0.1, 0.3, 0.6))
    expect_s3_class(regions, "quorvel_regions")
    expect_length(regions, 3)
    expect_equal(vapply(regions, function(r) r$alpha, numeric(1)), c(0.1, 0.3, 0.6))
    areas <- region_volume(regions)
    expect_true(all(diff(areas) < 0))
    # Each inner region's corners lie in the outer one.
    expect_true(all(in_region(regions[[1]], distinct_vertices(regions[[2]]), tolerance = 1e-5)))
    expect_true(all(in_region(regions[[2]], distinct_vertices(regions[[3]]), tolerance = 1e-5)))
    table <- as.data.frame(regions)
    expect_equal(nrow(table), sum(vapply(regions, function(r) nrow(r$facets), integer(1))))
})
