"""Builds the quorvel package: a pybind11 extension that compiles the
library's own sources (../src) together with the binding (ext/core.cpp).

Needs Debian's python3-pybind11, python3-numpy and python3-setuptools,
libboost-dev, libqhull-dev and libglpk-dev; nothing from a Python package index:
    pip install --no-build-isolation ./python
"""
import glob
import os
import sys
from concurrent.futures import ThreadPoolExecutor

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def library_sources():
    subsystems = ("driver", "geometry", "engine", "vertices", "output", "depth")
    sources = []
    for subsystem in subsystems:
        sources += sorted(glob.glob(os.path.join(ROOT, "src", subsystem, "**", "*.cpp"), recursive=True))
    if not sources:
        sys.exit("quorvel: the library's sources (src/) were not found next to python/; "
                 "build from a clone of the repository")
    return sources


def pybind11_include():
    import pybind11
    return pybind11.get_include()


def numpy_include():
    import numpy
    return numpy.get_include()


class ParallelBuildExt(build_ext):
    """Compiles the sources on all cores (setuptools compiles one at a time)."""

    def build_extensions(self):
        compiler = self.compiler
        serial_compile = compiler.compile
        jobs = int(os.environ.get("QUORVEL_BUILD_JOBS", os.cpu_count() or 2))

        def parallel_compile(sources, output_dir=None, macros=None, include_dirs=None, debug=0,
                             extra_preargs=None, extra_postargs=None, depends=None):
            def one(source):
                return serial_compile([source], output_dir, macros, include_dirs, debug,
                                      extra_preargs, extra_postargs, depends)[0]
            with ThreadPoolExecutor(max_workers=jobs) as pool:
                return list(pool.map(one, sources))

        compiler.compile = parallel_compile
        # No debug information: the library's objects are large and the build slow with it.
        if "-g" in compiler.compiler_so:
            compiler.compiler_so.remove("-g")
        super().build_extensions()


extension = Extension(
    "quorvel._core",
    sources=[os.path.join(HERE, "ext", "core.cpp"), os.path.join(HERE, "ext", "depth_binding.cpp")] + library_sources(),
    include_dirs=[os.path.join(ROOT, "include"), os.path.join(ROOT, "src"), pybind11_include(), numpy_include()],
    libraries=["qhull_r", "glpk"],
    language="c++",
    # The library's numeric contract: no fused multiply-adds, no fast-math.
    extra_compile_args=["-std=c++17", "-O2", "-ffp-contract=off", "-fno-fast-math", "-fvisibility=hidden",
                        "-g0"],
)

setup(
    name="quorvel",
    version="0.1.0",
    description="Exact trimmed regions of multivariate data from numpy arrays",
    packages=["quorvel"],
    ext_modules=[extension],
    cmdclass={"build_ext": ParallelBuildExt},
    python_requires=">=3.9",
    install_requires=["numpy"],
    zip_safe=False,
)
