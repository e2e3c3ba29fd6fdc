#!/usr/bin/env bash
# Installs the Debian packages that building and testing the library need,
# when some are missing. As root it installs them; otherwise it prints the
# command to run and fails.
set -euo pipefail
# shellcheck source=debian-packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-packages.sh"

# libexpat1-dev parses the command's SVG plot in its tests; clang-14 and
# libclang-rt-14-dev build the fuzzer (libFuzzer and the sanitizer runtimes);
# pkg-config builds against the installed library in the install test;
# libglpk-dev solves the linear programs of depth and membership; libgmp-dev
# gives the exact integers of its certificates.
packages=(g++ cmake make libboost-dev libgtest-dev libbenchmark-dev libqhull-dev nlohmann-json3-dev libcli11-dev help2man
          libexpat1-dev clang-14 libclang-rt-14-dev pkg-config libglpk-dev libgmp-dev)

missing=()
find_missing_packages "${packages[@]}"
# node and npm build the browser viewer that the command embeds; any node
# on PATH will do, else Debian's.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
install_missing_packages
