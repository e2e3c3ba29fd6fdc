#!/bin/sh
# The page the command writes carries the notice of three.js, which the
# viewer script bundles.
#   notices_test.sh QUORVEL_COMMAND SOURCE_DIR
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1" region "$2/examples/cloud_3d.csv" --notion zonoid --alpha 0.3 --out "$work/o" --html "$work/page.html" --quiet
grep -q 'Copyright 2010-[0-9]* Three.js Authors' "$work/page.html"
grep -q 'SPDX-License-Identifier: MIT' "$work/page.html"
echo "the page keeps three.js's notice"
