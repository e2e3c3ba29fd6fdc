#!/usr/bin/env bash
# Installs the Debian packages that building, testing and checking the R
# package need (R itself, testthat, rgl for the 3D plots, BH for Boost, and
# the library's own build dependencies), when some are missing. As root it installs them;
# otherwise it prints the command to run and fails. ddalpha is the reference
# of the zonoid depth tests and benchmark, never needed to run the package.
set -euo pipefail
# shellcheck source=debian-packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"

packages=(r-base-dev r-cran-testthat r-cran-rgl r-cran-bh g++ make libqhull-dev libglpk-dev libgmp-dev r-cran-ddalpha)

missing=()
find_missing_packages "${packages[@]}"
install_missing_packages
