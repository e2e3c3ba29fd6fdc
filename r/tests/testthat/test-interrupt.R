# An interrupt (Ctrl-C, SIGINT) stops a long computation through the
# library's progress callback: the session survives and goes on computing.

test_that("SIGINT interrupts a long computation and the session goes on", {
    skip_on_os("windows")
    rscript <- file.path(R.home("bin"), "Rscript")
    script <- tempfile(fileext = ".R")
    output <- tempfile(fileext = ".out")
    writeLines(c(
        "library(quorvel)",
        "set.seed(1)",
        "x <- matrix(rnorm(5 * 150), ncol = 5)",  # minutes of work uninterrupted
        "result <- tryCatch({",
        "    cat('computing\\n'); flush(stdout())",
        "    trimmed_region(x, alpha = 0.1)",
        "    'finished'",
        "}, interrupt = function(condition) 'interrupted')",
        "cat(result, '\\n')",
        "cat('alive', nrow(trimmed_region(trees[, 1:2])$facets), '\\n')"), script)
    # A child of this process through a shell, without the shell's SIGINT
    # ignored for background jobs: exec makes the shell's pid R's.
    pid <- as.integer(system(sprintf("exec '%s' '%s' > '%s' 2>&1 & echo $!", rscript, script, output),
                             intern = TRUE))
    on.exit(tools::pskill(pid, tools::SIGKILL), add = TRUE)
    alive <- function() isTRUE(tools::pskill(pid, 0L))
    started <- function() file.exists(output) && any(grepl("computing", readLines(output, warn = FALSE)))
    for (i in 1:600) if (!started()) Sys.sleep(0.1)
    expect_true(started())
    Sys.sleep(1)  # well into the walk
    tools::pskill(pid, tools::SIGINT)
    for (i in 1:600) if (alive()) Sys.sleep(0.1) else break
    lines <- readLines(output, warn = FALSE)
    expect_true(any(grepl("^interrupted", lines)), info = paste(lines, collapse = "\n"))
    expect_true(any(grepl("^alive [0-9]+", lines)), info = paste(lines, collapse = "\n"))
})
