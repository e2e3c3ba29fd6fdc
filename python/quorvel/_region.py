"""Regions computed by the library, with numpy arrays in the conventions of
scipy.spatial.ConvexHull: `equations` rows [normal, offset] with
normal @ x + offset <= 0 inside."""
import math
import numbers

import numpy as np

from . import _core
from .errors import InvalidArgumentError, error_for

NOTIONS = ("zonoid", "ECH", "ECH*", "geometrical", "general")

_OUTCOME_NAMES = {getattr(_core, name): name for name in dir(_core) if name.isupper()}

# Facets found between two looks at the progress callback and at Ctrl-C.
PROGRESS_INTERVAL = 256


def _refuse_unreal(values, what):
    """Refuses what np.asarray would change without a word: masked values
    (a mask is not honoured, so the masked numbers would count) and complex
    numbers (their imaginary parts would be dropped)."""
    if np.ma.isMaskedArray(values) and np.ma.is_masked(values):
        raise InvalidArgumentError(f"{what} are a masked array with masked values, and masks are not honoured: "
                                   f"leave out the masked rows first, e.g. {what}[~{what}.mask.any(axis=1)]",
                                   _core.INVALID_ARGUMENT)
    try:
        complex_numbers = np.iscomplexobj(values)
    except (TypeError, ValueError):
        return  # not an array at all: np.asarray says why
    if complex_numbers:
        raise InvalidArgumentError(f"{what} are complex numbers; expected real numbers", _core.INVALID_ARGUMENT)


def _points_array(points):
    _refuse_unreal(points, "points")
    try:
        array = np.asarray(points, dtype=np.float64)
    except (TypeError, ValueError) as error:
        raise InvalidArgumentError(f"points must be numbers in an array of shape (n, d): {error}",
                                   _core.INVALID_ARGUMENT) from None
    if array.ndim != 2:
        raise InvalidArgumentError(f"points must have shape (n, d); given shape {array.shape}",
                                   _core.BAD_SIZE)
    if array.shape[0] < 1 or array.shape[1] < 1:
        raise InvalidArgumentError(f"points must hold at least one point of at least one coordinate; "
                                   f"given shape {array.shape}", _core.BAD_SIZE)
    with np.errstate(over="ignore"):
        single = array.astype(np.float32)  # overflow gives inf, refused below
    finite = np.isfinite(single).all(axis=1)
    if not finite.all():
        row = int(np.flatnonzero(~finite)[0])
        what = "is not finite" if not np.isfinite(array[row]).all() else "is beyond single precision"
        raise InvalidArgumentError(f"points row {row} {what}: {array[row].tolist()}", _core.INVALID_ARGUMENT)
    return np.ascontiguousarray(single)


def _weights_array(weights, notion, count):
    if notion != "general":
        if weights is not None:
            raise InvalidArgumentError(f'weights are taken only by the notion "general"; given notion "{notion}"',
                                       _core.INVALID_ARGUMENT)
        return None
    if weights is None:
        raise InvalidArgumentError(f'the notion "general" needs weights: one per point, {count} here',
                                   _core.INVALID_ARGUMENT)
    _refuse_unreal(weights, "weights")
    try:
        array = np.asarray(weights, dtype=np.float64)
    except (TypeError, ValueError) as error:
        raise InvalidArgumentError(f"weights must be numbers: {error}", _core.INVALID_ARGUMENT) from None
    if array.ndim != 1:
        raise InvalidArgumentError(f"weights must be one-dimensional; given shape {array.shape}",
                                   _core.WEIGHT_COUNT)
    single = array.astype(np.float32)
    finite = np.isfinite(single)
    if not finite.all():
        index = int(np.flatnonzero(~finite)[0])
        raise InvalidArgumentError(f"weight {index} is not finite in single precision: {array[index]!r}",
                                   _core.INVALID_ARGUMENT)
    return np.ascontiguousarray(single)


def _check_notion(notion):
    if not isinstance(notion, str):
        raise InvalidArgumentError(f"notion must be one of {', '.join(NOTIONS)}; given {notion!r}",
                                   _core.UNKNOWN_NOTION)


def _check_alpha(alpha):
    if isinstance(alpha, bool) or not isinstance(alpha, numbers.Real):
        raise InvalidArgumentError(f"alpha must be a real number; given {alpha!r}", _core.INVALID_ARGUMENT)
    return float(alpha)


def _memory_limit(limit):
    """The library's memory limit in bytes for `limit`: None for its default
    (nine tenths of the memory available), math.inf for none."""
    if limit is None:
        return 0
    if limit == math.inf:
        return 2 ** 64 - 1
    if isinstance(limit, bool) or not isinstance(limit, numbers.Integral) or limit < 1:
        raise InvalidArgumentError(
            f"memory_limit must be a positive number of bytes, None or math.inf; given {limit!r}",
            _core.INVALID_ARGUMENT)
    return min(int(limit), 2 ** 64 - 1)


def region(points, notion="zonoid", alpha=0.2, weights=None, progress=None, memory_limit=None):
    """The trimmed region of `points` (array-like of shape (n, d)) for the
    weight notion `notion` ("zonoid", "ECH", "ECH*", "geometrical", or
    "general" with n `weights`) and the trimming parameter `alpha`.

    The computation runs with the GIL released. `progress`, when given, is
    called with the number of facets found so far; an exception it raises
    (and Ctrl-C) stops the computation and is raised here. Bad arguments raise
    ValueError (InvalidArgumentError); a failed computation a QuorvelError
    subclass, NumericalError for a breakdown in floating point.

    `memory_limit` is the bytes the computation may take (None: nine tenths of
    the memory available as it starts; math.inf: no limit). A region that
    needs more raises OutOfMemoryError, which says how far it came, instead
    of the system killing the Python process."""
    _check_notion(notion)
    alpha = _check_alpha(alpha)
    limit = _memory_limit(memory_limit)
    array = _points_array(points)
    weight_array = _weights_array(weights, notion, array.shape[0])
    if progress is not None and not callable(progress):
        raise InvalidArgumentError("progress must be callable or None", _core.INVALID_ARGUMENT)
    core = _core.compute(array, notion, alpha, weight_array, progress, PROGRESS_INTERVAL, limit)
    if not core.computed:
        raise error_for(core.outcome, core.message)
    return Region(core, notion, alpha)


def regions(points, alphas, notion="zonoid", weights=None, progress=None, memory_limit=None):
    """The regions of `points` for each alpha of `alphas`, in that order (for
    the notions with non-decreasing weights they are nested)."""
    _check_notion(notion)
    array = _points_array(points)
    return [region(array, notion, alpha, weights, progress, memory_limit) for alpha in alphas]


class Region:
    """A trimmed region as the library computed it.

    The arrays hold the library's single-precision values. Facets are in the
    order of the walk; `normals[i] @ x + offsets[i] == 0` is facet i's
    hyperplane, the normal pointing out of the region."""

    def __init__(self, core, notion, alpha):
        self._core = core
        self.notion = notion
        self.alpha = alpha
        self._measures = None
        self._table = None
        self._distinct = None

    # The library's distinct-vertex table, built once: the vertex arrays
    # come from it, and so do the measures in four or more dimensions.
    def _distinct_core(self):
        if self._table is None:
            self._table = _core.distinct_table(self._core)
        return self._table

    def _measured(self):
        if self._measures is None:
            table = self._distinct_core() if self._core.dimension >= 4 else None
            self._measures = _core.measures(self._core, table)
        return self._measures

    def _distinct_table(self):
        if self._distinct is None:
            self._distinct = _core.distinct_vertices(self._core, self._distinct_core())
        return self._distinct

    # What was computed.
    @property
    def outcome(self):
        """The library's outcome code: OK, OK_ROBUST or SINGLE_POINT (see outcome_name)."""
        return self._core.outcome

    @property
    def outcome_name(self):
        return _OUTCOME_NAMES.get(self._core.outcome, str(self._core.outcome))

    @property
    def n(self):
        return self._core.point_count

    @property
    def d(self):
        return self._core.dimension

    @property
    def walk_seconds(self):
        """Seconds from the start of the facet walk to its end."""
        return self._core.walk_seconds

    @property
    def first_facet_seconds(self):
        return self._core.first_facet_seconds

    # Facets.
    @property
    def normals(self):
        """(m, d) unit outer normals."""
        return self._core.normals

    @property
    def offsets(self):
        """(m,) constants: normal @ x + offset == 0 on the facet."""
        return self._core.constants

    @property
    def equations(self):
        """(m, d + 1) rows [normal, offset]; normal @ x + offset <= 0 inside."""
        return np.hstack([self._core.normals, self._core.constants[:, None]])

    @property
    def polygonal(self):
        """(m,) in 3D: the facet is four- or six-cornered with its corners in order."""
        return self._core.polygonal

    @property
    def facet_vertices(self):
        """Each facet's vertices as the library lists them: a list of (k_i, d) arrays."""
        return self._core.facet_vertices

    @property
    def vertices(self):
        """(k, d) the distinct vertices of the region, each corner once."""
        return self._distinct_table()[0]

    @property
    def facets(self):
        """Each facet's corners as indices into `vertices` (a list of integer
        arrays; in 2D and 3D in order around the facet)."""
        return self._distinct_table()[1]

    # Measures, computed by the library in double precision.
    @property
    def volume(self):
        """The d-dimensional volume (the area of a plane region)."""
        return self._measured()[0]

    @property
    def area(self):
        """The surface: the sum of the facets' (d-1)-dimensional volumes (the perimeter in 2D)."""
        return self._measured()[1]

    @property
    def barycenter(self):
        """The barycenter of the region as a solid; the point itself for a single-point region."""
        return self._measured()[2]

    def contains(self, points, tolerance=1e-6):
        """Whether the region contains each point: every facet's
        normal @ p + offset <= tolerance * spread (the data's largest
        coordinate range). `points` of shape (m, d) gives m booleans, a single
        point of shape (d,) one."""
        _refuse_unreal(points, "points")
        array = np.asarray(points, dtype=np.float64)
        single = array.ndim == 1
        if single:
            array = array[None, :]
        if array.ndim != 2 or array.shape[1] != self.d:
            raise InvalidArgumentError(f"points must have shape (m, {self.d}) or ({self.d},); given "
                                       f"{np.shape(points)}", _core.INVALID_ARGUMENT)
        inside = _core.contains(self._core, np.ascontiguousarray(array, dtype=np.float32), float(tolerance))
        return bool(inside[0]) if single else inside

    @property
    def points(self):
        """The data points, sorted by ascending coordinate sum."""
        return self._core.sorted_points

    @property
    def mean(self):
        return self._core.mean

    def __len__(self):
        return self._core.facet_count

    def __getstate__(self):
        return {"core": self._core, "notion": self.notion, "alpha": self.alpha}

    def __setstate__(self, state):
        self.__init__(state["core"], state["notion"], state["alpha"])

    def __repr__(self):
        return (f"<quorvel.Region {self.notion} alpha={self.alpha:g} n={self.n} d={self.d}: "
                f"{self._core.facet_count} facets, {self.outcome_name}>")

    def write_files(self, directory, flag=0):
        """Writes the library's result files ("TRegion.dat", ...) into
        `directory` (made when missing); `flag` selects the facets of the
        bound files (1: no negative coordinate among the first three of the
        normal, -1: no positive one)."""
        import os
        os.makedirs(directory, exist_ok=True)
        prefix = os.path.join(os.fspath(directory), "")
        outcome = _core.write_files(self._core, prefix, int(flag))
        if outcome != _core.OK:
            raise error_for(outcome, f"{_core.outcome_message(outcome)} Directory: {prefix}")

    def plot(self, ax=None, **options):
        """Draws the region with matplotlib (2D: points and polygon; 3D:
        translucent facets) and returns the axes. See quorvel.plot_regions."""
        from .plotting import plot_regions
        return plot_regions([self], ax=ax, **options)
