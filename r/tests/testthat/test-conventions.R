# The front ends' convention (offset as scipy's: normal . x + offset <= 0),
# the formula interface with na.action, names no common package masks, and
# the options of a computation.

test_that("facets carry scipy's offset: the negated support function", {
    region <- trimmed_region(trees[, 1:2], alpha = 0.3)
    expect_identical(colnames(region$facets), c("Girth", "Height", "offset"))
    h <- support(region$data, notion_weights("zonoid", 31, 0.3), region$facets[, 1:2])
    expect_lt(max(abs(region$facets[, 3] + h)), 1e-4)
    inside <- region$distinct_vertices %*% t(region$facets[, 1:2]) +
        matrix(region$facets[, 3], nrow(region$distinct_vertices), nrow(region$facets), byrow = TRUE)
    expect_lt(max(inside), 1e-4)
    expect_output(print(region), "volume: .*surface: ")
    expect_equal(region_volume(region), region$volume)
    expect_equal(region_volume(region, surface = TRUE), region$surface)
})

test_that("a formula with data and na.action picks and cleans the columns", {
    by_formula <- trimmed_region(~ Girth + Height, data = trees, alpha = 0.3)
    by_frame <- trimmed_region(trees[, c("Girth", "Height")], alpha = 0.3)
    expect_identical(by_formula$facets, by_frame$facets)
    clean <- trimmed_region(~ Ozone + Temp, data = airquality, na.action = na.omit, alpha = 0.3)
    expect_identical(clean$n, sum(complete.cases(airquality[, c("Ozone", "Temp")])))
    expect_identical(clean$facets, trimmed_region(na.omit(airquality[, c("Ozone", "Temp")]), alpha = 0.3)$facets)
    expect_error(trimmed_region(~ Ozone + Temp, data = airquality, alpha = 0.3), "missing values")
    expect_identical(trimmed_region(airquality[, 1:2], na.action = na.omit, alpha = 0.3)$n, 111L)
    expect_error(trimmed_region(~ Girth, alpha = 0.3), "needs `data`")
    expect_error(trimmed_region(Volume ~ Girth, data = trees), "one-sided")
})

test_that("in_region is not masked by dplyr's or tidyselect's contains", {
    region <- trimmed_region(trees[, 1:2], alpha = 0.3)
    expect_false("contains" %in% getNamespaceExports("quorvel"))
    expect_false("volume" %in% getNamespaceExports("quorvel"))
    expect_identical(in_region(region, rbind(colMeans(trees[, 1:2]), c(0, 0))), c(TRUE, FALSE))
})

test_that("memory_limit takes sizes, threads give one region for any number, progress draws", {
    space <- as.matrix(trees)
    expect_gt(nrow(trimmed_region(space, alpha = 0.3, memory_limit = "100M")$facets), 0)
    expect_gt(nrow(trimmed_region(space, alpha = 0.3, memory_limit = 1e9)$facets), 0)
    expect_error(trimmed_region(space, memory_limit = "8GB"), "is not a size")
    expect_error(trimmed_region(space, threads = -1), "`threads`")
    expect_identical(trimmed_region(space, alpha = 0.3, threads = 1)$facets,
                     trimmed_region(space, alpha = 0.3, threads = 3)$facets)
    expect_silent(trimmed_region(space, alpha = 0.3, progress = TRUE))  # under a second: nothing drawn
})

test_that("errors carry the library's message: the alpha given, a hint to subtract an offset", {
    expect_error(trimmed_region(trees, notion = "ECH", alpha = 1.5), "Given alpha 1.5 for ECH")
    epoch <- cbind(t = 1.7e9 + c(0, 3, 7, 11, 20, 24, 31, 42, 50, 63) * 1000,
                   y = c(0.3, 1.2, -0.4, 0.8, 0.1, -1.1, 0.6, 1.4, -0.2, 0.9))
    expect_error(trimmed_region(epoch, alpha = 0.4), "Column 1 holds values near 1.7e\\+09.*subtract an offset")
    expect_gt(nrow(trimmed_region(sweep(epoch, 2, apply(epoch, 2, min)), alpha = 0.4)$facets), 0)
})

test_that("outcome codes come from the library, and the file entry's default flag is the command line's", {
    codes <- quorvel_outcomes()
    expect_identical(codes[c("OK", "CANCELLED", "OK_ROBUST", "BAD_WEIGHTS")],
                     c(OK = 0L, CANCELLED = 10L, OK_ROBUST = 12L, BAD_WEIGHTS = 17L))
    expect_identical(formals(compute_quorvel_file)$flag, 1L)
})

test_that("the command line gives the same offsets, volume and surface", {
    command <- Sys.getenv("QUORVEL_BIN")
    skip_if(command == "" || !file.exists(command), "no quorvel command (QUORVEL_BIN)")
    dir <- tempfile("conventions")
    dir.create(dir)
    on.exit(unlink(dir, recursive = TRUE))
    write.csv(trees, file.path(dir, "trees.csv"), row.names = FALSE)
    for (case in list(list("zonoid", 0.3, c("Girth", "Height")), list("ECH", 0.25, c("Girth", "Height", "Volume")))) {
        region <- trimmed_region(trees[, case[[3]]], notion = case[[1]], alpha = case[[2]])
        out <- file.path(dir, case[[1]])
        status <- system2(command, c("region", file.path(dir, "trees.csv"), "--notion", case[[1]], "--alpha", case[[2]],
                                     "--columns", paste(case[[3]], collapse = ","), "--format", "csv", "--out", out,
                                     "-q"))
        expect_identical(status, 0L)
        facets <- read.csv(file.path(out, "region_facets.csv"))
        expect_identical(names(facets)[ncol(facets)], "offset")
        # The same floats: R holds them as doubles, the table as their shortest decimals.
        expect_equal(facets$offset, unname(region$facets[, "offset"]), tolerance = 1e-7)
        measures <- read.csv(file.path(out, "region_measures.csv"))
        expect_equal(c(measures$volume, measures$surface), c(region$volume, region$surface), tolerance = 1e-12)
    }
})
