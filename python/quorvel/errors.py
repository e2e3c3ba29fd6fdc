"""Exceptions raised for the library's outcomes."""
from __future__ import annotations

from . import _core


class QuorvelError(Exception):
    """A region could not be computed; `outcome` is the library's outcome code."""

    def __init__(self, message: str, outcome: int):
        super().__init__(message)
        self.outcome = outcome

    # Pickled with both arguments, so that an error raised in a worker
    # process or on a cluster arrives with its class and outcome.
    def __reduce__(self):
        return type(self), (str(self), self.outcome), self.__dict__


class InvalidArgumentError(QuorvelError, ValueError):
    """An argument was refused (size, notion, alpha, weights, a value that is not finite)."""


class DegenerateDataError(QuorvelError, ValueError):
    """The points lie in a lower-dimensional affine subspace."""


class NumericalError(QuorvelError, ArithmeticError):
    """The computation broke down in floating point, or too many points tie on one facet."""


class OutOfMemoryError(QuorvelError, MemoryError):
    """Memory ran out during the computation."""


class CancelledError(QuorvelError):
    """The computation was cancelled."""


_ARGUMENT_OUTCOMES = {
    _core.BAD_SIZE, _core.INVALID_ARGUMENT, _core.ALPHA_OUT_OF_RANGE, _core.UNKNOWN_NOTION,
    _core.WEIGHT_COUNT, _core.BAD_WEIGHTS,
}
_NUMERICAL_OUTCOMES = {_core.NUMERICAL_BREAKDOWN, _core.TOO_MANY_TIES}


def error_for(outcome, message):
    """The exception for a region that was not computed."""
    if outcome in _ARGUMENT_OUTCOMES:
        cls = InvalidArgumentError
    elif outcome == _core.DEGENERATE_DATA:
        cls = DegenerateDataError
    elif outcome in _NUMERICAL_OUTCOMES:
        cls = NumericalError
    elif outcome == _core.OUT_OF_MEMORY:
        cls = OutOfMemoryError
    elif outcome == _core.CANCELLED:
        cls = CancelledError
    else:
        cls = QuorvelError
    return cls(message or _core.outcome_message(outcome), outcome)
