#!/usr/bin/env bash
# Builds the Python package's sdist, installs it into a fresh virtual
# environment (Debian's packages visible, no package index), and computes a
# region with it from outside the repository.
#   scripts/test-python-sdist.sh [JOBS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${1:-2}"
python=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$python" -m build --sdist --no-isolation --outdir "$work/dist" "$root/python" > "$work/sdist.log" 2>&1 ||
    { cat "$work/sdist.log" >&2; exit 1; }
sdist=$(ls "$work"/dist/quorvel-*.tar.gz)
# The sdist holds the library's sources and headers, and its licence.
tar tzf "$sdist" > "$work/members"
for member in library/src/library_build.txt library/src/driver/compute_quorvel.cpp \
              library/include/quorvel/version.h LICENSE PKG-INFO; do
    grep -qx "quorvel-[0-9.]*/$member" "$work/members" || { echo "the sdist lacks $member" >&2; exit 1; }
done
tar xzf "$sdist" -O --wildcards '*/PKG-INFO' > "$work/PKG-INFO"
grep -qx 'License: MIT' "$work/PKG-INFO" || { echo "PKG-INFO names no licence" >&2; exit 1; }

"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-index --no-build-isolation --quiet \
    --config-settings=compile-args="-j$jobs" "$sdist" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }
cd "$work"
expected=$(sed -n 's/^#define QUORVEL_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\).*/\2/p' "$root/include/quorvel/version.h" |
           paste -sd.)
"$work/venv/bin/python" - "$expected" <<'EOF_PY'
import importlib.metadata
import sys

import numpy as np
import quorvel

assert quorvel.__file__.startswith(sys.prefix), quorvel.__file__
assert quorvel.__version__ == sys.argv[1] == importlib.metadata.version("quorvel"), quorvel.__version__
square = np.array([[0, 0], [1, 0], [0, 1], [1, 1]], dtype=float)
region = quorvel.region(square, "zonoid", 0.25)
assert len(region.equations) == 4, region
print("sdist test passed:", quorvel.__version__, region)
EOF_PY
