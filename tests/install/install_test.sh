#!/bin/sh
# Installs the built tree into a temporary prefix, then builds and runs
# examples/region_from_array.c against that copy, once through CMake's
# find_package and once with pkg-config, and compiles every installed header
# on its own.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.log"
for lib in "$prefix"/lib/libquorvel.so; do
  soname=$(readelf -d "$lib" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
  test -n "$soname" || { echo "no SONAME in $lib" >&2; exit 1; }
  test -e "$prefix/lib/$soname" || { echo "$soname is not installed" >&2; exit 1; }
done
# Nothing but the public headers.
ls "$prefix/include/quorvel" | sort > "$work/headers"
printf '%s\n' data_file.h depth.h export.h file_run.h memory_budget.h notions.h outcome.h point.h quorvel.h quorvel_depth.h quorvel_region.h region.h region_measures.h stage_region.h staged_files.h text_file.h timing.h vector.h version.h > "$work/expected"
diff "$work/expected" "$work/headers"

# Each installed header compiles alone, the C ones as C too.
for h in "$prefix"/include/quorvel/*.h; do
  name=$(basename "$h")
  echo "#include \"quorvel/$name\"" > "$work/one.cpp"
  c++ -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I"$prefix/include" "$work/one.cpp"
  case $name in
    data_file.h|depth.h|file_run.h|memory_budget.h|point.h|region.h|region_measures.h|stage_region.h|staged_files.h|text_file.h|timing.h|vector.h) ;;
    *) printf '#include "quorvel/%s"\ntypedef int not_empty;\n' "$name" > "$work/one.c"
       cc -std=c99 -pedantic -fsyntax-only -Wall -Wextra -Werror -I"$prefix/include" "$work/one.c" ;;
  esac
done

# find_package(quorvel): the C example and a C++ user of the measures.
cp "$source/examples/region_from_array.c" "$work/region_from_array.c"
cmake -S "$source/tests/install" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
      -DREGION_EXAMPLE="$work/region_from_array.c" > "$work/consumer.log"
cmake --build "$work/consumer" > "$work/consumer-build.log"
LD_LIBRARY_PATH="$prefix/lib" "$work/consumer/region_from_array" | grep -q ' facets$'
LD_LIBRARY_PATH="$prefix/lib" "$work/consumer/measures_consumer" | grep -qx 'volume 1.000000'

# pkg-config.
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs quorvel)
cc -std=c99 "$work/region_from_array.c" $flags -o "$work/region_pc"
LD_LIBRARY_PATH="$prefix/lib" "$work/region_pc" | grep -q ' facets$'
# The exported globals of C++ type, through the installed timing.h and vector.h.
cat > "$work/globals.cpp" <<'EOF_GLOBALS'
#include <cstdio>
#include "quorvel/timing.h"
int main() {
    Vector v = stat_direction;
    Normalize(v);
    std::printf("%d %.5f %zu\n", stat_direction.dimension, v.coordinates[0], timestamps.size());
}
EOF_GLOBALS
c++ -std=c++17 "$work/globals.cpp" $flags -o "$work/globals_pc"
LD_LIBRARY_PATH="$prefix/lib" "$work/globals_pc" | grep -qx '3 0.57735 0'

# The installed command runs with the installed library.
"$prefix/bin/quorvel" --version > /dev/null
echo "install test passed"
