#!/usr/bin/env bash
# Installs the Debian packages that building and testing the library need,
# when some are missing. As root it installs them; otherwise it prints the
# command to run and fails.
set -euo pipefail

# libexpat1-dev parses the command's SVG plot in its tests; clang-14 and
# libclang-rt-14-dev build the fuzzer (libFuzzer and the sanitizer runtimes);
# pkg-config builds against the installed library in the install test.
packages=(g++ cmake make libboost-dev libgtest-dev libbenchmark-dev libqhull-dev nlohmann-json3-dev libcli11-dev
          libexpat1-dev clang-14 libclang-rt-14-dev pkg-config)

if ! command -v dpkg >/dev/null 2>&1; then
    echo "install-deps: dpkg not found; install these packages by hand: ${packages[*]}" >&2
    exit 1
fi

installed() {
    dpkg -s "$1" 2>/dev/null | grep -q '^Status: install ok installed$'
}

missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
# node and npm build the browser viewer that the command embeds; any node
# on PATH will do, else Debian's.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
else
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
