#!/usr/bin/env bash
# Installs the Debian packages that building, testing and using the Python
# package need, when some are missing: Debian's Python with meson-python (and
# python3-build and venv for the sdist's test), numpy, pybind11,
# matplotlib, scipy (qhull for the tests), pytest, and dask with distributed
# for running many regions on a cluster. As root it installs them; otherwise
# it prints the command to run and fails. Nothing comes from a Python index.
set -euo pipefail
# shellcheck source=debian-packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"

packages=(python3 python3-dev python3-pip python3-venv python3-mesonpy python3-build meson ninja-build
          python3-numpy python3-pybind11 pybind11-dev libglpk-dev libgmp-dev
          python3-matplotlib python3-scipy python3-pytest python3-dask python3-distributed python3-pandas)

missing=()
find_missing_packages "${packages[@]}"
install_missing_packages
