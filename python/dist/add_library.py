"""Run by `meson dist` (and so by an sdist build): copies what the extension
compiles from the repository (the folders of src/library_build.txt, that
file, include/) and the licence into library/ of the distribution, so that
the sdist builds without the repository.

    add_library.py ROOT   (ROOT relative to the package's source folder)
"""
import os
import shutil
import sys

source = os.environ["MESON_PROJECT_SOURCE_ROOT"] if "MESON_PROJECT_SOURCE_ROOT" in os.environ \
    else os.environ["MESON_SOURCE_ROOT"]
dist = os.environ["MESON_PROJECT_DIST_ROOT"] if "MESON_PROJECT_DIST_ROOT" in os.environ \
    else os.environ["MESON_DIST_ROOT"]
root = os.path.normpath(os.path.join(source, sys.argv[1]))
target = os.path.join(dist, "library")

with open(os.path.join(root, "src", "library_build.txt"), encoding="utf-8") as lines:
    folders = next(line.split()[1:] for line in lines if line.startswith("folders:"))
ignore = shutil.ignore_patterns("*.o", "__pycache__")
for folder in folders:
    shutil.copytree(os.path.join(root, "src", folder), os.path.join(target, "src", folder), ignore=ignore)
shutil.copy2(os.path.join(root, "src", "library_build.txt"), os.path.join(target, "src", "library_build.txt"))
shutil.copytree(os.path.join(root, "include"), os.path.join(target, "include"), ignore=ignore)
for name in ("LICENSE", "THIRD_PARTY_NOTICES.md"):
    shutil.copy2(os.path.join(root, name), os.path.join(dist, name))
