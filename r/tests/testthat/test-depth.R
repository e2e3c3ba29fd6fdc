test_that("depth has its closed forms", {
    set.seed(1)
    data <- matrix(rnorm(40), ncol = 2)
    data <- rbind(data, -data)  # mean exactly 0
    for (notion in c("zonoid", "ECH", "ECH*", "geometrical")) {
        values <- depth(rbind(c(0, 0), c(100, 0)), data, notion)
        expect_equal(values[1], 1, tolerance = 1e-9)
        expect_identical(values[2], 0)
    }
    vertex <- data[which.max(data[, 1]), ]
    expect_equal(depth(vertex, data), 1 / 40, tolerance = 1e-12)
})

test_that("membership agrees with the region's contains and with depth", {
    data <- as.matrix(trees[, 1:2])
    r <- trimmed_region(data, notion = "ECH", alpha = 0.2)
    set.seed(2)
    query <- rbind(data, cbind(runif(50, 8, 21), runif(50, 63, 87)))
    inside <- depth(query, data, "ECH", alpha = 0.2)
    values <- depth(query, data, "ECH")
    expect_identical(as.logical(inside), values >= 0.2)
    expect_identical(as.logical(inside), as.logical(in_region(r, query)))
})

test_that("zonoid depths equal ddalpha's", {
    skip_if_not_installed("ddalpha")
    # The library computes in single precision: ddalpha gets the same floats.
    as_float <- function(x) {
        matrix(readBin(writeBin(as.vector(x), raw(), size = 4), "double", size = 4, n = length(x)), ncol = ncol(x))
    }
    for (table in list(trees, stackloss, as.matrix(trees[, 1:2]))) {
        x <- as_float(as.matrix(table))
        expect_equal(depth(x, x), ddalpha::depth.zonoid(x, x), tolerance = 1e-9)
    }
})

test_that("bad arguments are named", {
    expect_error(depth(c(1, 2, 3), trees[, 1:2]), "3 columns")
    expect_error(depth(c(NA, 2), trees[, 1:2]), "row 1")
    expect_error(depth(c(1, 2), trees[, 1:2], "Zonoid"), "notion")
})

test_that("the formula interface takes the formula's columns of data and of the points", {
    by_formula <- depth(~ Girth + Height, data = trees, notion = "ECH")
    expect_identical(by_formula, depth(trees[, 1:2], trees[, 1:2], "ECH"))
    new <- data.frame(Height = c(76, 90), Girth = c(13, 13), Volume = 0)
    expect_identical(depth(~ Girth + Height, data = trees, points = new),
                     depth(as.matrix(new[, c("Girth", "Height")]), trees[, 1:2]))
    expect_identical(depth(~ Girth + Height, data = trees, points = cbind(13, 76)),
                     depth(c(13, 76), trees[, 1:2]))
    expect_identical(depth(~ Girth + Height, data = trees, alpha = 0.2), depth(trees[, 1:2], trees[, 1:2], alpha = 0.2))
    complete <- airquality[complete.cases(airquality[, c("Ozone", "Temp")]), c("Ozone", "Temp")]
    expect_identical(depth(~ Ozone + Temp, data = airquality, na.action = na.omit), depth(complete, complete))
    expect_error(depth(~ Ozone + Temp, data = airquality), "row 5")
    expect_error(depth(~ Girth + Height, data = trees, points = data.frame(Girth = 1)), "no column Height")
    expect_error(depth(Volume ~ Girth, data = trees), "one-sided")
    expect_error(depth(~ Girth + Height, data = as.matrix(trees)), "needs `data`")
    expect_error(depth(trees[, 1:2], trees[, 1:2], points = trees[, 1:2]), "only with a formula")
})
