#!/bin/sh
# Builds tests/embed, a project that takes quorvel in with add_subdirectory,
# once with the library static and once shared, and runs its programs.
#   embed_test.sh SOURCE_DIR
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for shared in OFF ON; do
  build=$work/shared-$shared
  cmake -S "$source/tests/embed" -B "$build" -DQUORVEL_SOURCE="$source" -DBUILD_SHARED_LIBS=$shared \
        -DCMAKE_BUILD_TYPE=Release > "$work/configure.log" || { cat "$work/configure.log"; exit 1; }
  cmake --build "$build" --parallel 2 > "$work/build.log" || { tail -50 "$work/build.log"; exit 1; }
  "$build/region_from_array" | grep -q ' facets$'
  "$build/measures_consumer" | grep -qx 'volume 1.000000'
done
# The static library carries only the library; nothing of the command came in.
test -f "$work/shared-OFF/quorvel/libquorvel.a"
test ! -e "$work/shared-OFF/quorvel/quorvel"
echo "embed test passed"
