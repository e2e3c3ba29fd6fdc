"""The depth of points in data, and their membership in one region, without
listing the region."""
import numbers
import os

import numpy as np

from . import _core
from ._region import NOTIONS, _check_threads, _memory_limit, _points_array, _weights_array
from .errors import InvalidArgumentError, QuorvelError, error_for


class UncertifiedError(QuorvelError, ArithmeticError):
    """Some points' certificates failed their check; `values` holds the
    others (NaN for those)."""

    def __init__(self, message, outcome, values=None):
        super().__init__(message, outcome)
        self.values = values


def depth(x, data, notion="zonoid", threads=None, alpha=None, weights=None, memory_limit=None,
          executor=None, chunk_size=10000, return_upper=False):
    """The depth of each point of `x` (shape (m, d), or one point of shape
    (d,)) in `data` (shape (n, d)) for the weight notion `notion`, as a
    float64 array of m values.

    The depth of a point is the largest alpha whose trimmed region holds it:
    0 outside the convex hull of the data, 1 at their mean. "ECH" depths are
    1/m. Every value is certified before it is returned: the point lies in
    the region of its depth (a convex weighting of the data reproduces it)
    and outside every region of a larger alpha (a direction shows it beyond
    the region's support function). Zonoid depths are exact to double
    rounding, "ECH*" and "geometrical" depths within 1e-9 (with
    return_upper=True the certified upper bounds come too).

    alpha: whether each point lies in the region of this alpha instead
    (0.0 or 1.0). "general" takes `weights` (one per data point) and gives
    membership in their region. threads: None or 1 for one thread, 0 for
    every core. executor: a concurrent.futures executor or a
    dask.distributed Client to spread the points over, in chunks of
    `chunk_size`.

    A point whose certificate fails raises UncertifiedError (its `values`
    hold the others, NaN for the failed ones)."""
    if not isinstance(notion, str) or notion not in NOTIONS:
        raise InvalidArgumentError(f"notion must be one of {', '.join(NOTIONS)}; given {notion!r}",
                                   _core.UNKNOWN_NOTION)
    data_array = _points_array(data)
    query = np.asarray(x, dtype=np.float64) if not isinstance(x, np.ndarray) else x
    if query.ndim == 1:
        query = query.reshape(1, -1)
    query = _points_array(query)
    if query.shape[1] != data_array.shape[1]:
        raise InvalidArgumentError(f"x has {query.shape[1]} coordinates per point, but data have "
                                   f"{data_array.shape[1]}", _core.BAD_SIZE)
    membership = alpha is not None
    if membership and (isinstance(alpha, bool) or not isinstance(alpha, numbers.Real)):
        raise InvalidArgumentError(f"alpha must be a real number or None; given {alpha!r}",
                                   _core.INVALID_ARGUMENT)
    weight_array = _weights_array(weights, notion, data_array.shape[0])
    threads = 1 if threads is None else _check_threads(threads) or min(256, os.cpu_count() or 1)
    arguments = (data_array, notion, threads, membership, float(alpha) if membership else 0.0, weight_array,
                 _memory_limit(memory_limit))
    if executor is not None:
        return _spread(query, arguments, executor, chunk_size, return_upper)
    values, upper = _depth_chunk(query, *arguments)
    return (values, upper) if return_upper else values


def _depth_chunk(query, data, notion, threads, membership, alpha, weights, limit):
    outcome, message, values, upper, _ = _core.depth(
        np.ascontiguousarray(query, dtype=np.float32), np.ascontiguousarray(data, dtype=np.float32), notion,
        threads, membership, alpha, None if weights is None else np.asarray(weights, dtype=np.float32), limit)
    if outcome == _core.UNCERTIFIED:
        raise UncertifiedError(message, outcome, values)
    if outcome != _core.OK:
        raise error_for(outcome, message)
    return values, (upper if not membership else values)


def _spread(query, arguments, executor, chunk_size, return_upper):
    if not isinstance(chunk_size, numbers.Integral) or chunk_size < 1:
        raise InvalidArgumentError(f"chunk_size must be a positive count; given {chunk_size!r}",
                                   _core.INVALID_ARGUMENT)
    chunks = [query[i:i + chunk_size] for i in range(0, query.shape[0], chunk_size)]
    if type(executor).__name__ == "Client" and hasattr(executor, "gather"):
        futures = [executor.submit(_depth_chunk, chunk, *arguments, pure=False) for chunk in chunks]
        parts = executor.gather(futures)
    else:
        parts = [future.result() for future in [executor.submit(_depth_chunk, c, *arguments) for c in chunks]]
    values = np.concatenate([p[0] for p in parts])
    upper = np.concatenate([p[1] for p in parts])
    return (values, upper) if return_upper else values
