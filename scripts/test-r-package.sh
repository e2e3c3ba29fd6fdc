#!/usr/bin/env bash
# Tests the R package's installs and runs its testthat tests:
#  - `R CMD INSTALL r/` in a copy of the clone's files (as git lists them,
#    links kept), which must leave no file beside the library's sources and
#    install a library without debugging information;
#  - the package built by `R CMD build r/` (TARBALL) installed into a
#    temporary library, whose version must be the library's, and the tests
#    run against it.
#   scripts/test-r-package.sh TARBALL
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tarball="$(cd "$(dirname "${1:?usage: test-r-package.sh TARBALL}")" && pwd)/$(basename "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export MAKEFLAGS="-j${JOBS:-2}"

# The install from a clone.
mkdir -p "$work/clone" "$work/clone-library"
(cd "$root" && git ls-files -z --cached --others --exclude-standard | tar cf - --no-recursion --null -T -) |
    tar xf - -C "$work/clone"
(cd "$work/clone" && find src include -type f | LC_ALL=C sort > "$work/sources-before")
R CMD INSTALL --no-test-load --library="$work/clone-library" "$work/clone/r" > "$work/clone-install.log" 2>&1 ||
    { cat "$work/clone-install.log" >&2; exit 1; }
(cd "$work/clone" && find src include -type f | LC_ALL=C sort > "$work/sources-after")
diff "$work/sources-before" "$work/sources-after" ||
    { echo "R CMD INSTALL r/ wrote into the library's sources" >&2; exit 1; }
so="$work/clone-library/quorvel/libs/quorvel.so"
if readelf -S "$so" | grep -q '\.debug_info'; then
    echo "the installed $so carries debugging information" >&2
    exit 1
fi
echo "R CMD INSTALL r/ from a clone: $(du -k "$so" | cut -f1) KB library"

# The built package.
mkdir -p "$work/library"
R CMD INSTALL --no-test-load --library="$work/library" "$tarball" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }
expected=$(sed -n 's/^#define QUORVEL_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\).*/\2/p' "$root/include/quorvel/version.h" |
           paste -sd.)
R_LIBS="$work/library" Rscript -e "stopifnot(as.character(packageVersion('quorvel')) == '$expected')"
cd "$root/r/tests"
R_LIBS="$work/library${R_LIBS:+:$R_LIBS}" RGL_USE_NULL=TRUE Rscript -e '
    library(testthat)
    library(quorvel)
    results <- as.data.frame(test_dir("testthat", reporter = "check", stop_on_failure = FALSE))
    failed <- sum(results$failed) + sum(results$error)
    cat(sprintf("%d passed, %d failed, %d skipped\n", sum(results$passed), failed, sum(results$skipped)))
    if (failed > 0) quit(status = 1)
'
