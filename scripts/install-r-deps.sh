#!/usr/bin/env bash
# Installs the Debian packages that building, testing and checking the R
# package need (R itself, testthat, rgl for the 3D plots, and the library's
# own build dependencies), when some are missing. As root it installs them;
# otherwise it prints the command to run and fails.
set -euo pipefail

packages=(r-base-dev r-cran-testthat r-cran-rgl g++ make libboost-dev libqhull-dev)

if ! command -v dpkg >/dev/null 2>&1; then
    echo "install-r-deps: dpkg not found; install these packages by hand: ${packages[*]}" >&2
    exit 1
fi

installed() {
    dpkg -s "$1" 2>/dev/null | grep -q '^Status: install ok installed$'
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "install-r-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
else
    echo "install-r-deps: missing packages: ${missing[*]}" >&2
    echo "install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
