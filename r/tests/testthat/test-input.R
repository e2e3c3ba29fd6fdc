# Input handling: data frames and matrices, and R errors that name the argument.

test_that("a data frame and a matrix give the same region", {
    from_frame <- trimmed_region(trees[, 1:2], alpha = 0.3)
    from_matrix <- trimmed_region(as.matrix(trees[, 1:2]), alpha = 0.3)
    unnamed <- trimmed_region(unname(as.matrix(trees[, 1:2])), alpha = 0.3)
    expect_identical(from_frame$facets, from_matrix$facets)
    expect_identical(from_frame$vertices, from_matrix$vertices)
    expect_identical(colnames(from_frame$facets), c("Girth", "Height", "offset"))
    expect_identical(colnames(unnamed$facets), c("x1", "x2", "offset"))
    expect_identical(unname(unnamed$facets), unname(from_frame$facets))
    integers <- data.frame(a = c(1L, 4L, 2L, 7L, 5L, 3L), b = c(2L, 1L, 6L, 3L, 5L, 4L))
    expect_identical(trimmed_region(integers, alpha = 0.4)$facets,
                     trimmed_region(as.matrix(integers) + 0, alpha = 0.4)$facets)
})

test_that("bad input gives R errors naming the argument", {
    bad <- list(
        list(quote(trimmed_region(iris)), "`x`.*'Species'"),
        list(quote(trimmed_region(matrix(letters[1:8], 4))), "`x` must be a numeric matrix"),
        list(quote(trimmed_region(airquality[, 1:2])), "`x` has missing values \\(NA\\) in 42 rows: 5, 6"),
        list(quote(trimmed_region(airquality[, 1:2])), "the first at row 5, column 'Ozone'"),
        list(quote(trimmed_region(rbind(c(1, 2), c(3, 1e300), c(3, 3)))), "`x` at row 2, column 2 is 1e\\+300, beyond single"),
        list(quote(trimmed_region(trees, notion = "general", weights = c(1, 1e300, rep(1, 29)))),
             "weight 2 is 1e\\+300, beyond single"),
        list(quote(trimmed_region(rbind(c(1, 2), c(Inf, 1), c(3, 3)))), "`x` has infinite values in row 2"),
        list(quote(trimmed_region(trees[1:3, ])), "`x` has 3 rows; a region in 3 dimensions needs at least 4"),
        list(quote(trimmed_region(trees, alpha = 1.5)), "alpha lies outside the range of its notion"),
        list(quote(trimmed_region(trees, alpha = 0)), "alpha lies outside the range of its notion"),
        list(quote(trimmed_region(trees, alpha = NA)), "`alpha` must be one or more finite numbers"),
        list(quote(trimmed_region(trees, notion = "geometrical", alpha = 1)), "alpha lies outside the range of its notion"),
        list(quote(trimmed_region(trees, weights = 1:3)), "`weights` must have one value per row of `x` \\(31\\), not 3"),
        list(quote(trimmed_region(trees, weights = c(-1, rep(1, 30)))), "`weights` must not be negative"),
        list(quote(trimmed_region(trees, weights = rep(0, 31))), "`weights` are all 0"),
        list(quote(trimmed_region(trees, notion = "general")), "needs `weights`"),
        list(quote(trimmed_region(trees, notion = "zonoid", weights = rep(1, 31))), "`weights` are used only"),
        list(quote(trimmed_region(trees, notion = "halfspace")), "`notion` must be one of")
    )
    for (case in bad) expect_error(eval(case[[1]]), case[[2]])
})

test_that("data in a lower-dimensional subspace gives an R error with the library's reason", {
    flat <- cbind(1:6, 2 * (1:6), c(3, 1, 4, 1, 5, 9))
    flat[, 2] <- flat[, 1] * 2
    condition <- tryCatch(trimmed_region(flat, alpha = 0.3), error = identity)
    expect_s3_class(condition, "quorvel_error")
    expect_identical(condition$outcome, 13L)
    expect_match(conditionMessage(condition), "no zonoid region for alpha = 0.3")
})

test_that("notions are the library's and are matched without regard to case", {
    expect_identical(quorvel_notions(), c("zonoid", "ECH", "ECH*", "geometrical", "general"))
    expect_identical(trimmed_region(trees[, 1:2], notion = "ech", alpha = 0.2)$notion, "ECH")
    expect_error(depth(trees[1, 1:2], trees[, 1:2], notion = "ech*"), "must be one of zonoid, ECH, ECH\\*")
})

test_that("print, summary and as.data.frame describe the region", {
    region <- trimmed_region(trees[, 1:2], alpha = 0.3)
    expect_output(print(region), "zonoid trimmed region, alpha = 0.3 of 31 points in 2 dimensions")
    expect_output(print(summary(region)), "volume: ")
    expect_output(print(summary(region)), "barycenter")
    table <- as.data.frame(region)
    expect_identical(names(table), c("Girth", "Height", "offset", "vertices", "polygonal"))
    expect_equal(nrow(table), nrow(region$facets))
    expect_output(print(summary(trimmed_region(trees[, 1:2], alpha = c(0.1, 0.3)))), "2 trimmed regions")
})

test_that("a region read back from a file still answers contains", {
    region <- trimmed_region(trees[, 1:2], alpha = 0.3)
    path <- tempfile(fileext = ".rds")
    saveRDS(region, path)
    again <- readRDS(path)
    points <- rbind(barycenter(region), c(0, 0))
    expect_identical(in_region(again, points), c(TRUE, FALSE))
    expect_identical(in_region(again, points), in_region(region, points))
})
