#!/usr/bin/env bash
# Installs the staged R package into a temporary library and runs its
# testthat tests against it.
#   scripts/test-r-package.sh STAGED_PACKAGE_DIR
set -euo pipefail
package="$(cd "${1:?usage: test-r-package.sh STAGED_PACKAGE_DIR}" && pwd)"
library="$(mktemp -d)"
trap 'rm -rf "$library"' EXIT
MAKEFLAGS="-j${JOBS:-$(nproc 2>/dev/null || echo 2)}" R CMD INSTALL --no-test-load --library="$library" "$package" > "$library/install.log" 2>&1 ||
    { cat "$library/install.log" >&2; exit 1; }
cd "$package/tests"
R_LIBS="$library${R_LIBS:+:$R_LIBS}" RGL_USE_NULL=TRUE Rscript -e '
    library(testthat)
    library(quorvel)
    results <- as.data.frame(test_dir("testthat", reporter = "check", stop_on_failure = FALSE))
    failed <- sum(results$failed) + sum(results$error)
    cat(sprintf("%d passed, %d failed, %d skipped\n", sum(results$passed), failed, sum(results$skipped)))
    if (failed > 0) quit(status = 1)
'
