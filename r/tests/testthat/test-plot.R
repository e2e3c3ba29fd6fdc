# Plots draw without error: the plane into a file device, space into rgl's
# null device.

test_that("the plane plot draws nested regions into a PNG file", {
    path <- tempfile(fileext = ".png")
    grDevices::png(path, width = 600, height = 500)
    regions <- trimmed_region(trees[, 1:2], alpha = c(0.1, 0.3, 0.6))
    expect_silent(plot(regions))
    expect_silent(plot(regions[[2]]))
    expect_silent(plot(trimmed_region(rbind(c(0, 0), c(1, 0), c(0, 1), c(1, 1)), alpha = 1)))
    grDevices::dev.off()
    expect_gt(file.size(path), 1000)
})

test_that("the space plot draws into rgl's null device", {
    skip_if_not_installed("rgl")
    options(rgl.useNULL = TRUE)
    regions <- trimmed_region(trees, alpha = c(0.2, 0.5))
    expect_error(plot(regions), NA)
    expect_gt(length(rgl::ids3d()$id), 2)
    rgl::close3d()
})

test_that("plot refuses regions of more than 3 dimensions", {
    set.seed(3)
    region <- trimmed_region(matrix(rnorm(40), ncol = 4), alpha = 0.5)
    expect_error(plot(region), "2 or 3 dimensions")
})
