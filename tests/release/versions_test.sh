#!/bin/sh
# The version is the same everywhere: include/quorvel/version.h (which
# CMake, meson-python and the library read), the command's --version, the
# shared library's file name, and the metadata that holds it literally.
#   versions_test.sh SOURCE_DIR QUORVEL_COMMAND LIBRARY_FILE
set -eu
source=$1
command=$2
library=$3
header=$source/include/quorvel/version.h
version=$(sed -n 's/^#define QUORVEL_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\).*/\2/p' "$header" | paste -sd.)
echo "$version" | grep -qE '^[0-9]+\.[0-9]+\.[0-9]+$' || { echo "no version in $header" >&2; exit 1; }

fail=0
check() {  # check WHAT FOUND
  if [ "$2" != "$version" ]; then
    echo "$1 says '$2', version.h says '$version'" >&2
    fail=1
  fi
}
check "quorvel --version" "$("$command" --version | sed 's/^quorvel //')"
check "the library's file name" "$(basename "$(readlink -f "$library")" | sed 's/^libquorvel\.so\.//')"
check r/DESCRIPTION "$(sed -n 's/^Version: *//p' "$source/r/DESCRIPTION")"
check CITATION.cff "$(sed -n 's/^version: *//p' "$source/CITATION.cff")"
check viewer/package.json "$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$source/viewer/package.json")"
check "viewer/package-lock.json" "$(sed -n 's/^  "version": "\(.*\)",$/\1/p' "$source/viewer/package-lock.json")"
check "viewer/package-lock.json's package" "$(sed -n '/"packages": {/,/"version"/s/^ *"version": "\(.*\)",$/\1/p' \
                                                   "$source/viewer/package-lock.json")"
check "python/tools/library_build.py" "$(python3 "$source/python/tools/library_build.py" version)"
grep -q "^## $version" "$source/CHANGELOG.md" || { echo "CHANGELOG.md has no entry for $version" >&2; fail=1; }
grep -q "^# quorvel $version" "$source/r/NEWS.md" || { echo "r/NEWS.md has no entry for $version" >&2; fail=1; }
[ "$fail" -eq 0 ] && echo "version $version everywhere"
