#!/usr/bin/env bash
# Lays out the R package for building: a copy of r/ in DEST with the
# library's own sources (src/, include/) and example data files gathered into
# it, and the list of objects written into its Makevars.in. The repository holds
# the sources once; DEST is a build directory.
#   scripts/stage-r-package.sh DEST
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="${1:?usage: stage-r-package.sh DEST}"

rm -rf "$dest"
mkdir -p "$dest"
cp -R "$root/r/." "$dest/"
rm -rf "$dest/docs"   # pictures for the README, not part of the package

mkdir -p "$dest/src/lib" "$dest/src/include" "$dest/inst/extdata"
for part in driver engine geometry output vertices depth; do
    cp -R "$root/src/$part" "$dest/src/lib/$part"
done
cp -R "$root/include/quorvel" "$dest/src/include/quorvel"
cp "$root"/examples/*.dat "$root"/examples/*.csv "$dest/inst/extdata/"

objects=$(cd "$dest/src" && find lib -name '*.cpp' | LC_ALL=C sort | sed 's/\.cpp$/.o/' | tr '\n' ' ')
sed -i "s|@LIBRARY_OBJECTS@|$objects|" "$dest/src/Makevars.in"
