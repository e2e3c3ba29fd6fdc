#!/usr/bin/env python3
"""Prints what python/meson.build needs from the library's own build file
(src/library_build.txt): its sources, its numeric flags, or the version of
include/quorvel/version.h; also the package's Python files.

    library_build.py root|sources|flags|version|python

The library is found above the package in a clone, and in library/ of an
sdist (`root` prints which, relative to the package); the paths printed are
relative to it, the Python files relative to quorvel/.
"""
import glob
import os
import re
import sys


def field(root, name):
    with open(os.path.join(root, "src", "library_build.txt"), encoding="utf-8") as lines:
        for line in lines:
            if line.startswith(name + ":"):
                return line[len(name) + 1:].split()
    sys.exit(f"src/library_build.txt has no line '{name}:'")


def sources(root):
    found = []
    for folder in field(root, "folders"):
        found += glob.glob(os.path.join(root, "src", folder, "**", "*.cpp"), recursive=True)
    if not found:
        sys.exit(f"no library sources under {os.path.join(root, 'src')}")
    return sorted(os.path.relpath(path, root) for path in found)


def version(root):
    with open(os.path.join(root, "include", "quorvel", "version.h"), encoding="utf-8") as header:
        text = header.read()
    parts = [re.search(rf"^#define QUORVEL_VERSION_{part} +(\d+)", text, re.M) for part in ("MAJOR", "MINOR", "PATCH")]
    if not all(parts):
        sys.exit("include/quorvel/version.h holds no QUORVEL_VERSION_MAJOR/MINOR/PATCH")
    return ".".join(part.group(1) for part in parts)


PACKAGE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    relative_root = "library" if os.path.isdir(os.path.join(PACKAGE, "library")) else ".."
    root = os.path.join(PACKAGE, relative_root)
    what = sys.argv[1]
    if what == "root":
        print(relative_root)
    elif what == "sources":
        print("\n".join(sources(root)))
    elif what == "flags":
        print("\n".join(field(root, "numeric_flags")))
    elif what == "version":
        print(version(root))
    elif what == "python":
        # The package's modules and its py.typed marker.
        package = os.path.join(PACKAGE, "quorvel")
        files = glob.glob(os.path.join(package, "*.py")) + glob.glob(os.path.join(package, "py.typed"))
        print("\n".join(sorted(os.path.relpath(path, package) for path in files)))
    else:
        sys.exit(f"unknown request {what!r}")


if __name__ == "__main__":
    main()
