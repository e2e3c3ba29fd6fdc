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
