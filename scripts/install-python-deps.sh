#!/usr/bin/env bash
# Installs the Debian packages that building, testing and using the Python
# package need, when some are missing: Debian's Python with numpy, pybind11,
# matplotlib, scipy (qhull for the tests), pytest, and dask with distributed
# for running many regions on a cluster. As root it installs them; otherwise
# it prints the command to run and fails. Nothing comes from a Python index.
set -euo pipefail

packages=(python3 python3-dev python3-pip python3-setuptools python3-numpy python3-pybind11 pybind11-dev
          python3-matplotlib python3-scipy python3-pytest python3-dask python3-distributed)

if ! command -v dpkg >/dev/null 2>&1; then
    echo "install-python-deps: dpkg not found; install these packages by hand: ${packages[*]}" >&2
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
    echo "install-python-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
else
    echo "install-python-deps: missing packages: ${missing[*]}" >&2
    echo "install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
