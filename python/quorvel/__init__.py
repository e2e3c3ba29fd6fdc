"""Exact trimmed regions of multivariate data (zonoid, ECH, ECH*,
geometrical and general weighted-mean regions) from numpy arrays."""
from ._depth import UncertifiedError, depth
from ._region import NOTIONS, Region, region, regions
from .errors import (CancelledError, DegenerateDataError, InvalidArgumentError, NumericalError, OutOfMemoryError,
                     QuorvelError)
from .parallel import map_regions
from .plotting import plot_regions

__all__ = ["NOTIONS", "Region", "region", "regions", "depth", "UncertifiedError", "map_regions", "plot_regions", "QuorvelError",
           "InvalidArgumentError", "DegenerateDataError", "NumericalError", "OutOfMemoryError", "CancelledError"]
from . import _core

# The version of the library compiled into the package (quorvel/version.h).
__version__ = _core.library_version()
