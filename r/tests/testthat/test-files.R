# Regions from R equal the library's own result files for every bundled
# example, written by the file entry point.

# The files' number formats: hyperplanes and the vertex dump with six
# significant digits, the vertex groups with three decimals.
hyperplane_lines <- function(region) {
    d <- region$d
    apply(region$facets, 1, function(row) {
        paste(c(sprintf("%g", row[seq_len(d)]), sprintf("%g", row[d + 1])), collapse = " ")
    })
}
vertex_dump_lines <- function(region) {
    corners <- do.call(rbind, region$vertices)
    if (is.null(corners)) return(character(0))
    apply(corners, 1, function(row) paste0(paste0(sprintf("%g", row), " "), collapse = ""))
}
vertex_groups <- function(region) {
    paste0(vapply(region$vertices, function(corners) {
        inner <- paste0(apply(corners, 1, function(row) paste0("(", paste0(sprintf("%.3f;", row), collapse = ""), ") ")),
                        collapse = "")
        paste0("( ", inner, " )\n\n")
    }, character(1)), collapse = "")
}

for (path in example_files()) {
    test_that(paste("the region of", basename(path), "equals the file entry point's files"), {
        example <- read_example(path)
        region <- if (example$notion == "general") {
            trimmed_region(example$points, notion = "general", weights = example$weights)
        } else {
            trimmed_region(example$points, notion = example$notion, alpha = example$alpha)
        }
        dir <- tempfile("quorvel-files-")
        dir.create(dir)
        on.exit(unlink(dir, recursive = TRUE))
        file.copy(path, dir)
        written <- compute_quorvel_file(file.path(dir, basename(path)), flag = 1L)
        expect_true(all(file.path(dir, c("TRegion.dat", "tmp_vrtheap.dat", "TRegion_vertices.dat")) %in% written))
        expect_identical(hyperplane_lines(region), readLines(file.path(dir, "TRegion.dat")))
        expect_identical(vertex_dump_lines(region), readLines(file.path(dir, "tmp_vrtheap.dat")))
        groups <- readChar(file.path(dir, "TRegion_vertices.dat"), file.size(file.path(dir, "TRegion_vertices.dat")))
        expect_identical(vertex_groups(region), groups)
        expect_gt(nrow(region$facets), 0)
    })
}

test_that("the examples are there to compare", {
    expect_gte(length(example_files()), 7)
})

test_that("compute_quorvel_file raises an error with the outcome of a refused file", {
    dir <- tempfile("quorvel-bad-")
    dir.create(dir)
    on.exit(unlink(dir, recursive = TRUE))
    bad <- file.path(dir, "bad.dat")
    writeLines(c("zonoid 0.5 2 4", "1 2", "3 x"), bad)
    condition <- tryCatch(compute_quorvel_file(bad), error = identity)
    expect_s3_class(condition, "quorvel_error")
    expect_identical(condition$outcome, 2L)
    expect_match(conditionMessage(condition), "bad.dat")
    expect_identical(list.files(dir), "bad.dat")
})

test_that("compute_quorvel_file names a missing file", {
    expect_error(compute_quorvel_file(file.path(tempdir(), "no_such.dat")), "no data file")
})
