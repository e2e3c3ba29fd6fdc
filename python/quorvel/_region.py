"""Regions computed by the library, with numpy float64 arrays in the
conventions of scipy.spatial.ConvexHull: `equations` rows [normal, offset]
with normal @ x + offset <= 0 inside, `volume` the d-volume and `area` the
surface."""
from __future__ import annotations

import math
import numbers
import re
import warnings
from typing import Any, Callable, Iterable, Optional, Sequence, Union

import numpy as np

from . import _core
from .errors import InvalidArgumentError, error_for

# The library's weight notions ("zonoid", "ECH", "ECH*", "geometrical",
# "general"), read from its table.
NOTIONS = _core.notions()

_OUTCOME_NAMES = {getattr(_core, name): name for name in dir(_core) if name.isupper()}

# Facets found between two looks at the progress callback and at Ctrl-C.
PROGRESS_INTERVAL = 256


ArrayLike = Any
MemoryLimit = Union[None, int, float, str]
Progress = Optional[Callable[[int], Any]]


def _column_names(points: ArrayLike) -> Optional[list]:
    """The column names of a pandas DataFrame (or anything with `columns`)."""
    columns = getattr(points, "columns", None)
    if columns is None:
        return None
    try:
        return [str(name) for name in columns]
    except TypeError:
        return None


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


_SIZE_UNITS = {"": 1, "K": 1e3, "M": 1e6, "G": 1e9, "T": 1e12}


def _memory_limit(limit: MemoryLimit) -> int:
    """The library's memory limit in bytes for `limit`: None for its default
    (nine tenths of the memory available), math.inf or "none" for none, a
    number of bytes, or a size such as "100M" or "8G" (units K, M, G, T of
    1000, as the command line's --memory-limit)."""
    if limit is None:
        return 0
    if isinstance(limit, str):
        text = limit.strip()
        if text.lower() == "none":
            return 2 ** 64 - 1
        match = re.fullmatch(r"(\d+(?:\.\d*)?|\.\d+)([KMGT]?)", text, flags=re.IGNORECASE)
        if match is None:
            raise InvalidArgumentError(
                f'memory_limit {limit!r} is not a size; expected bytes or a size such as "500M" or "8G"',
                _core.INVALID_ARGUMENT)
        limit = float(match.group(1)) * _SIZE_UNITS[match.group(2).upper()]
    if limit == math.inf:
        return 2 ** 64 - 1
    if isinstance(limit, bool) or not isinstance(limit, numbers.Real) or not limit >= 1:
        raise InvalidArgumentError(
            f'memory_limit must be a positive number of bytes, a size such as "500M", None or math.inf; '
            f"given {limit!r}", _core.INVALID_ARGUMENT)
    return min(int(limit), 2 ** 64 - 1)


def _check_threads(threads: Optional[int]) -> int:
    if threads is None:
        return 0
    if isinstance(threads, bool) or not isinstance(threads, numbers.Integral) or not 0 <= threads <= 256:
        raise InvalidArgumentError(f"threads must be None or a whole number from 0 to 256; given {threads!r}",
                                   _core.INVALID_ARGUMENT)
    return int(threads)


def region(points: ArrayLike, notion: str = "zonoid", alpha: float = 0.2, weights: Optional[ArrayLike] = None,
           progress: Progress = None, memory_limit: MemoryLimit = None, threads: Optional[int] = None) -> "Region":
    """The trimmed region of a set of points.

    Parameters
    ----------
    points : array_like, shape (n, d)
        The data, one point per row (a numpy array, nested lists or a pandas
        DataFrame, whose column names the region keeps as `columns`). The
        library computes in single precision.
    notion : {"zonoid", "ECH", "ECH*", "geometrical", "general"}
        The weight notion.
    alpha : float
        The trimming parameter: 0 < alpha <= 1 ("zonoid", "ECH", "ECH*"),
        0 < alpha < 1 ("geometrical"); not used by "general".
    weights : array_like, shape (n,), optional
        The weights of "general", one per point.
    progress : callable, optional
        Called with the number of facets found so far; an exception it
        raises (and Ctrl-C) stops the computation and is raised here.
    memory_limit : int, float, str or None
        The bytes the computation may take: a number, a size such as "100M"
        or "8G", math.inf or "none" for no limit, None for nine tenths of the
        memory available as it starts. A region that needs more raises
        OutOfMemoryError, which says how far it came.
    threads : int, optional
        Walk the facets on this many threads, in double precision (0 or
        None: the sequential walks); the region is the same for any number
        of threads.

    Returns
    -------
    Region

    Raises
    ------
    InvalidArgumentError
        A refused argument (also a ValueError).
    DegenerateDataError, NumericalError, OutOfMemoryError, CancelledError
        A computation that failed; NumericalError's message suggests
        subtracting an offset when a column's spread is too fine for single
        precision at its magnitude.

    Notes
    -----
    The computation runs with the GIL released, so threads compute regions
    in parallel.
    """
    return _compute(_given(points), _column_names(points), notion, alpha, weights, progress, memory_limit, threads)


def _given(points):
    """A float64 copy of the points as given; what cannot be one is left for
    _points_array to refuse with its reason."""
    _refuse_unreal(points, "points")
    try:
        return np.array(points, dtype=np.float64)
    except (TypeError, ValueError):
        return points


def _compute(given, columns, notion, alpha, weights, progress, memory_limit, threads):
    _check_notion(notion)
    alpha = _check_alpha(alpha)
    limit = _memory_limit(memory_limit)
    walk_threads = _check_threads(threads)
    array = _points_array(given)
    weight_array = _weights_array(weights, notion, array.shape[0])
    if progress is not None and not callable(progress):
        raise InvalidArgumentError("progress must be callable or None", _core.INVALID_ARGUMENT)
    core = _core.compute(array, notion, alpha, weight_array, progress, PROGRESS_INTERVAL, limit, walk_threads)
    if not core.computed:
        raise error_for(core.outcome, core.message)
    return Region(core, notion, alpha, given, columns)


def regions(points: ArrayLike, notion: str = "zonoid", alphas: Iterable[float] = (0.1, 0.3, 0.6),
            weights: Optional[ArrayLike] = None, progress: Progress = None, memory_limit: MemoryLimit = None,
            threads: Optional[int] = None) -> list:
    """The regions of `points` for each alpha of `alphas`, in that order.

    The arguments are region()'s, in its order, with `alphas` in place of
    `alpha`; for the notions with non-decreasing weights the regions are
    nested. The older order regions(points, alphas, notion) still works,
    with a DeprecationWarning.

    Returns
    -------
    list of Region
    """
    if not isinstance(notion, str) and np.ndim(notion) == 1:
        warnings.warn("regions(points, alphas, notion) is deprecated; use regions(points, notion, alphas)",
                      DeprecationWarning, stacklevel=2)
        notion, alphas = (alphas if isinstance(alphas, str) else "zonoid"), notion
    _check_notion(notion)
    columns = _column_names(points)
    given = _given(points)
    return [_compute(given, columns, notion, alpha, weights, progress, memory_limit, threads) for alpha in alphas]


def _float64(values):
    return np.asarray(values, dtype=np.float64)


class Region:
    """A trimmed region as the library computed it, in the conventions of
    scipy.spatial.ConvexHull.

    The arrays are float64 (the library's single-precision values, exactly).
    Facets are in the order of the walk; `normals[i] @ x + offsets[i] == 0`
    is facet i's hyperplane, the unit normal pointing out of the region, so
    that ``equations @ [x, 1] <= 0`` inside. `volume` is the d-volume and
    `area` the surface (the perimeter in 2D), as scipy means them.

    Attributes
    ----------
    points : ndarray, shape (n, d)
        The data as given, in input order.
    columns : list of str or None
        The column names of a DataFrame given as points.
    vertex_points : ndarray, shape (k, d)
        The distinct vertices of the region, each once.
    vertices : ndarray of int, shape (k,)
        Indices into `vertex_points` (all of them), as scipy's `vertices`
        index `points`: ``region.vertex_points[region.vertices]``.
    simplices : ndarray of int, shape (m, d)
        In 2D and 3D: the facets cut into (d-1)-simplices (3D facets as fans
        of triangles), as indices into `vertex_points`.
    neighbors : ndarray of int, shape (m, d)
        For each simplex, the simplex opposite each of its corners (-1: none).
    """

    def __init__(self, core, notion, alpha, points=None, columns=None):
        self._core = core
        self.notion = notion
        self.alpha = alpha
        self._points = _float64(core.sorted_points) if points is None else _float64(points)
        self.columns = None if columns is None else list(columns)
        self._measures = None
        self._table = None
        self._distinct = None
        self._simplices = None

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
            coordinates, facets = _core.distinct_vertices(self._core, self._distinct_core())
            self._distinct = (_float64(coordinates), facets)
        return self._distinct

    # What was computed.
    @property
    def outcome(self) -> int:
        """The library's outcome code: OK, OK_ROBUST or SINGLE_POINT (see outcome_name)."""
        return self._core.outcome

    @property
    def outcome_name(self) -> str:
        return _OUTCOME_NAMES.get(self._core.outcome, str(self._core.outcome))

    @property
    def n(self) -> int:
        """The number of points."""
        return self._core.point_count

    @property
    def d(self) -> int:
        """The dimension."""
        return self._core.dimension

    @property
    def npoints(self) -> int:
        """The number of points (scipy's name)."""
        return self._core.point_count

    @property
    def ndim(self) -> int:
        """The dimension (scipy's name)."""
        return self._core.dimension

    @property
    def walk_seconds(self) -> float:
        """Seconds from the start of the facet walk to its end."""
        return self._core.walk_seconds

    @property
    def first_facet_seconds(self) -> float:
        return self._core.first_facet_seconds

    # Facets.
    @property
    def nfacets(self) -> int:
        """The number of facets."""
        return self._core.facet_count

    @property
    def normals(self) -> np.ndarray:
        """(m, d) unit outer normals."""
        return _float64(self._core.normals)

    @property
    def offsets(self) -> np.ndarray:
        """(m,) offsets: normal @ x + offset == 0 on the facet, <= 0 inside."""
        return _float64(self._core.constants)

    @property
    def equations(self) -> np.ndarray:
        """(m, d + 1) rows [normal, offset]; normal @ x + offset <= 0 inside."""
        return np.hstack([self.normals, self.offsets[:, None]])

    @property
    def polygonal(self) -> np.ndarray:
        """(m,) in 3D: the facet is four- or six-cornered with its corners in order."""
        return self._core.polygonal

    @property
    def facet_vertices(self) -> list:
        """Each facet's vertices as the library lists them: a list of (k_i, d) arrays."""
        return [_float64(corners) for corners in self._core.facet_vertices]

    @property
    def vertex_points(self) -> np.ndarray:
        """(k, d) the distinct vertices of the region, each corner once."""
        return self._distinct_table()[0]

    @property
    def vertices(self) -> np.ndarray:
        """(k,) indices of the region's vertices into `vertex_points`."""
        return np.arange(len(self._distinct_table()[0]), dtype=np.intp)

    @property
    def facets(self) -> list:
        """Each facet's corners as indices into `vertex_points` (a list of
        integer arrays; in 2D and 3D in order around the facet)."""
        return self._distinct_table()[1]

    def _simplex_table(self):
        if self._simplices is None:
            if self.d not in (2, 3):
                raise AttributeError(f"simplices and neighbors are given in 2 and 3 dimensions; this region has "
                                     f"{self.d} (use facets: each facet's corners)")
            simplices = []
            for corners in self.facets:
                corners = [int(c) for c in corners]
                if self.d == 2:
                    simplices.append(corners[:2])
                else:
                    simplices.extend([corners[0], corners[k], corners[k + 1]] for k in range(1, len(corners) - 1))
            simplices = np.array(simplices, dtype=np.intp).reshape(-1, self.d)
            ridges = {}
            for s, simplex in enumerate(simplices):
                for j in range(self.d):
                    ridges.setdefault(tuple(sorted(np.delete(simplex, j))), []).append((s, j))
            neighbors = np.full(simplices.shape, -1, dtype=np.intp)
            for sharing in ridges.values():
                if len(sharing) == 2:
                    (a, j), (b, k) = sharing
                    neighbors[a, j], neighbors[b, k] = b, a
            self._simplices = (simplices, neighbors)
        return self._simplices

    @property
    def simplices(self) -> np.ndarray:
        """(m, d) in 2D and 3D: the facets as (d-1)-simplices, indices into `vertex_points`."""
        return self._simplex_table()[0]

    @property
    def neighbors(self) -> np.ndarray:
        """(m, d) in 2D and 3D: neighbors[i, j] is the simplex opposite corner j of simplex i (-1: none)."""
        return self._simplex_table()[1]

    # Measures, computed by the library in double precision.
    @property
    def volume(self) -> float:
        """The d-dimensional volume (the area of a plane region), as scipy's ConvexHull.volume."""
        return self._measured()[0]

    @property
    def area(self) -> float:
        """The surface: the sum of the facets' (d-1)-volumes (the perimeter in 2D), as scipy's ConvexHull.area."""
        return self._measured()[1]

    @property
    def barycenter(self) -> np.ndarray:
        """The barycenter of the region as a solid; the point itself for a single-point region."""
        return self._measured()[2]

    @property
    def min_bound(self) -> np.ndarray:
        """(d,) the smallest coordinates of the points, as scipy's min_bound."""
        return self._points.min(axis=0)

    @property
    def max_bound(self) -> np.ndarray:
        """(d,) the largest coordinates of the points, as scipy's max_bound."""
        return self._points.max(axis=0)

    def contains(self, points: ArrayLike, tolerance: float = 1e-6) -> Union[bool, np.ndarray]:
        """Whether the region contains each point.

        Parameters
        ----------
        points : array_like, shape (m, d) or (d,)
        tolerance : float
            A point is inside when every facet's normal @ p + offset <=
            tolerance * spread (the data's largest coordinate range).

        Returns
        -------
        ndarray of bool, shape (m,), or one bool for a single point
        """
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
    def points(self) -> np.ndarray:
        """(n, d) the data points as given, in input order."""
        return self._points

    @property
    def sorted_points(self) -> np.ndarray:
        """(n, d) the points in single precision, by ascending coordinate sum, as the library orders them."""
        return _float64(self._core.sorted_points)

    @property
    def mean(self) -> np.ndarray:
        return _float64(self._core.mean)

    def __len__(self) -> int:
        return self._core.facet_count

    def __getstate__(self):
        return {"core": self._core, "notion": self.notion, "alpha": self.alpha, "points": self._points,
                "columns": self.columns}

    def __setstate__(self, state):
        self.__init__(state["core"], state["notion"], state["alpha"], state.get("points"), state.get("columns"))

    def __repr__(self) -> str:
        return (f"<quorvel.Region {self.notion} alpha={self.alpha:g} n={self.n} d={self.d}: "
                f"{self._core.facet_count} facets, {self.outcome_name}>")

    def write_files(self, directory, flag: int = 1) -> None:
        """Writes the library's result files ("TRegion.dat", ...) into
        `directory` (made when missing).

        Parameters
        ----------
        directory : str or path
        flag : int
            Selects the facets of the bound files (1, the command line's
            default: no negative coordinate among the first three of the
            normal; -1: no positive one; 0: none).
        """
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
