"""The progress callback: reports, exceptions that stop the computation,
and Ctrl-C (SIGINT) while the computation runs with the GIL released."""
import os
import signal

import numpy as np
import pytest

import quorvel
from quorvel._region import PROGRESS_INTERVAL

POINTS = np.random.default_rng(41).normal(size=(200, 3))


@pytest.fixture(scope="module")
def plain():
    return quorvel.region(POINTS, alpha=0.05)


def test_progress_reports_every_interval(plain):
    calls = []
    region = quorvel.region(POINTS, alpha=0.05, progress=calls.append)
    assert len(plain) > 4 * PROGRESS_INTERVAL
    assert calls == list(range(PROGRESS_INTERVAL, len(plain) + 1, PROGRESS_INTERVAL))
    assert np.array_equal(region.equations, plain.equations)


def test_an_exception_in_progress_stops_the_computation():
    calls = []

    def progress(found):
        calls.append(found)
        if len(calls) == 3:
            raise RuntimeError("enough facets")

    with pytest.raises(RuntimeError, match="enough facets"):
        quorvel.region(POINTS, alpha=0.05, progress=progress)
    assert calls == [PROGRESS_INTERVAL, 2 * PROGRESS_INTERVAL, 3 * PROGRESS_INTERVAL]


def test_sigint_stops_the_computation():
    # The first progress report sends SIGINT to this process, as Ctrl-C
    # does: whether Python's handler runs inside the callback or the
    # extension's own check after it sees the signal, the walk stops there
    # with KeyboardInterrupt. No timing is involved.
    # Python's own handler, also where this process was started with
    # SIGINT ignored (a background job of a shell).
    points = np.random.default_rng(42).normal(size=(400, 3))
    calls = []

    def progress(found):
        calls.append(found)
        if len(calls) == 1:
            os.kill(os.getpid(), signal.SIGINT)

    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        with pytest.raises(KeyboardInterrupt):
            quorvel.region(points, alpha=0.1, progress=progress)
    finally:
        signal.signal(signal.SIGINT, previous)
    assert calls == [PROGRESS_INTERVAL]

