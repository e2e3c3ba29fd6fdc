#!/usr/bin/env bash
# Sets the version: include/quorvel/version.h, which CMake, meson, the
# library and the command read, and the metadata that must hold it
# literally (the R package's DESCRIPTION, the viewer's package.json and
# package-lock.json, CITATION.cff). tests/release/versions_test.sh checks
# that they agree.
#   scripts/set-version.sh MAJOR.MINOR.PATCH
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
version="${1:?usage: set-version.sh MAJOR.MINOR.PATCH}"
if ! [[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]]; then
    echo "set-version.sh: '$version' is not MAJOR.MINOR.PATCH" >&2
    exit 1
fi
sed -i -e "s/^#define QUORVEL_VERSION_MAJOR .*/#define QUORVEL_VERSION_MAJOR ${BASH_REMATCH[1]}/" \
       -e "s/^#define QUORVEL_VERSION_MINOR .*/#define QUORVEL_VERSION_MINOR ${BASH_REMATCH[2]}/" \
       -e "s/^#define QUORVEL_VERSION_PATCH .*/#define QUORVEL_VERSION_PATCH ${BASH_REMATCH[3]}/" \
       "$root/include/quorvel/version.h"
sed -i "s/^Version: .*/Version: $version/" "$root/r/DESCRIPTION"
sed -i "s/^version: .*/version: $version/" "$root/CITATION.cff"
# The package's own version: the first in package.json, the first two in the lock.
sed -i "0,/\"version\": \"[^\"]*\"/s//\"version\": \"$version\"/" "$root/viewer/package.json"
sed -i -e "0,/\"version\": \"[^\"]*\"/s//\"version\": \"$version\"/" \
       -e "/\"packages\": {/,/\"version\"/s/\"version\": \"[^\"]*\"/\"version\": \"$version\"/" \
       "$root/viewer/package-lock.json"
echo "version $version; add its entry to CHANGELOG.md and r/NEWS.md"
