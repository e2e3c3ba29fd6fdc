"""Bad input raises the right exception with a clear message; the
library's outcomes map to the package's exception classes."""
import math

import numpy as np
import pytest

import quorvel
from quorvel import _core
from quorvel.errors import error_for

CLOUD = np.random.default_rng(31).normal(size=(8, 2))

BAD = [  # keyword arguments of quorvel.region, exception class, words of the message
    (dict(points=[[0, 1], [2, 3], [np.nan, 1]]), quorvel.InvalidArgumentError, "points row 2 is not finite"),
    (dict(points=[[0, 1], [1e39, 3], [1, 1]]), quorvel.InvalidArgumentError, "points row 1 is beyond single"),
    (dict(points=[1.0, 2.0, 3.0]), quorvel.InvalidArgumentError, "shape (n, d)"),
    (dict(points=np.zeros((0, 2))), quorvel.InvalidArgumentError, "at least one point"),
    (dict(points=[["a", "b"]]), quorvel.InvalidArgumentError, "must be numbers"),
    (dict(points=CLOUD, alpha=0.0), quorvel.InvalidArgumentError, "Given alpha 0 for zonoid"),
    (dict(points=CLOUD, alpha=float("nan")), quorvel.InvalidArgumentError, "alpha is nan"),
    (dict(points=CLOUD, alpha="0.5"), quorvel.InvalidArgumentError, "alpha must be a real number"),
    (dict(points=CLOUD, notion="geometrical", alpha=1.0), quorvel.InvalidArgumentError, "for geometrical"),
    (dict(points=CLOUD, notion="Zonoid"), quorvel.InvalidArgumentError, 'Given "Zonoid"'),
    (dict(points=CLOUD, notion=3), quorvel.InvalidArgumentError, "notion must be one of"),
    (dict(points=CLOUD, notion="general"), quorvel.InvalidArgumentError, "needs weights"),
    (dict(points=CLOUD, weights=np.ones(8)), quorvel.InvalidArgumentError, 'only by the notion "general"'),
    (dict(points=CLOUD, notion="general", weights=[1, 2, 3]), quorvel.InvalidArgumentError,
     "3 weights were given for 8 points"),
    (dict(points=CLOUD, notion="general", weights=[1, -1, 1, 1, 1, 1, 1, 1]), quorvel.InvalidArgumentError,
     "Weight 2 is -1"),
    (dict(points=CLOUD, notion="general", weights=[0] * 8), quorvel.InvalidArgumentError, "All weights are 0"),
    (dict(points=CLOUD, notion="general", weights=[1] * 7 + [np.inf]), quorvel.InvalidArgumentError,
     "weight 7 is not finite"),
    (dict(points=CLOUD, progress=5), quorvel.InvalidArgumentError, "progress must be callable"),
    (dict(points=CLOUD, memory_limit=0), quorvel.InvalidArgumentError, "memory_limit must be a positive"),
    (dict(points=CLOUD, memory_limit="8GB"), quorvel.InvalidArgumentError, "is not a size"),
    (dict(points=CLOUD, memory_limit=0.5), quorvel.InvalidArgumentError, "memory_limit must be a positive"),
    (dict(points=CLOUD, threads=-1), quorvel.InvalidArgumentError, "threads must be None or a whole number"),
    (dict(points=np.ma.masked_invalid([[0, 1], [2, 3], [np.nan, 1], [4, 0]])), quorvel.InvalidArgumentError,
     "masks are not honoured"),
    (dict(points=CLOUD + 1j), quorvel.InvalidArgumentError, "points are complex numbers"),
    (dict(points=CLOUD, notion="general", weights=np.ones(8) * (1 + 0j)), quorvel.InvalidArgumentError,
     "weights are complex numbers"),
    (dict(points=[[0, 0, 0], [1, 1, 1], [2, 2, 2], [3, 3, 3.5]], alpha=0.5), quorvel.DegenerateDataError,
     "lower-dimensional"),
]


@pytest.mark.parametrize("arguments,error,words", BAD, ids=[b[2] for b in BAD])
def test_bad_input_raises(arguments, error, words):
    with pytest.raises(error) as raised:
        quorvel.region(**arguments)
    assert words in str(raised.value)
    assert isinstance(raised.value, ValueError)
    assert isinstance(raised.value, quorvel.QuorvelError)


def test_the_notions_are_the_librarys():
    assert quorvel.NOTIONS == ("zonoid", "ECH", "ECH*", "geometrical", "general")
    with pytest.raises(quorvel.InvalidArgumentError, match=r"one of zonoid, ECH, ECH\*, geometrical, general"):
        quorvel.depth(CLOUD[:1], CLOUD, notion="ech")


@pytest.mark.parametrize("outcome,error", [
    (_core.NUMERICAL_BREAKDOWN, quorvel.NumericalError),
    (_core.TOO_MANY_TIES, quorvel.NumericalError),
    (_core.OUT_OF_MEMORY, MemoryError),
    (_core.CANCELLED, quorvel.CancelledError),
    (_core.DEGENERATE_DATA, ValueError),
    (_core.BAD_SIZE, ValueError),
])
def test_outcomes_map_to_exceptions(outcome, error):
    raised = error_for(outcome, "")
    assert isinstance(raised, error) and isinstance(raised, quorvel.QuorvelError)
    assert raised.outcome == outcome
    assert str(raised) == _core.outcome_message(outcome)


def test_contains_refuses_points_of_another_dimension():
    region = quorvel.region(CLOUD, alpha=0.3)
    with pytest.raises(ValueError, match=r"shape \(m, 2\)"):
        region.contains(np.zeros((3, 3)))
    with pytest.raises(ValueError, match="tolerance"):
        region.contains(np.zeros((1, 2)), tolerance=-1.0)


def test_a_region_beyond_its_memory_limit_raises_out_of_memory():
    # Some 110,000 facets in space: tens of megabytes.
    cloud = np.random.default_rng(5).normal(size=(30, 3))
    with pytest.raises(quorvel.OutOfMemoryError, match="past its limit of 2 MB") as raised:
        quorvel.region(cloud, notion="ECH", alpha=0.2, memory_limit=2_000_000)
    assert isinstance(raised.value, MemoryError)
    assert raised.value.outcome == _core.OUT_OF_MEMORY
    assert len(quorvel.region(cloud, notion="ECH", alpha=0.2, memory_limit=math.inf).normals) > 10000


def test_a_masked_array_without_masked_values_is_its_data():
    plain = quorvel.region(CLOUD, alpha=0.3)
    masked = quorvel.region(np.ma.masked_array(CLOUD, mask=False), alpha=0.3)
    assert np.array_equal(plain.equations, masked.equations)


def test_a_tampered_pickle_state_is_refused():
    state = list(quorvel.region(CLOUD, alpha=0.3)._core.__getstate__())
    starts = np.array(state[7])
    assert len(starts) > 3
    starts[[1, 2]] = starts[[2, 1]]  # vertex starts out of order
    state[7] = starts
    with pytest.raises(Exception, match="not in order"):
        _core.Region.__new__(_core.Region).__setstate__(tuple(state))


def _run_python(code, signal_after=None):
    """Runs `code` in a fresh interpreter; with `signal_after`, sends it SIGINT
    that many seconds after it prints "started"."""
    import signal
    import subprocess
    import sys
    import time
    # A child started from a shell's background job would inherit Ctrl-C
    # ignored, and Python then installs no handler for it: restore it.
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                             preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
    if signal_after is not None:
        assert child.stdout.readline().strip() == "started"
        time.sleep(signal_after)
        child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=300)
    return child.returncode, out, err


COMPUTING_THREAD = """
import threading, time, numpy as np, quorvel
points = np.random.default_rng(5).normal(size=(600, 3))
thread = threading.Thread(target=lambda: quorvel.region(points, alpha=0.3), daemon=True)
thread.start()
"""

# Depths of many points, long enough to be running when the interpreter ends.
COMPUTING_DEPTH_THREAD = """
import threading, time, numpy as np, quorvel
points = np.random.default_rng(5).normal(size=(600, 3))
thread = threading.Thread(target=lambda: quorvel.depth(np.tile(points, (100, 1)), points), daemon=True)
thread.start()
"""


@pytest.mark.parametrize("computing", [COMPUTING_THREAD, COMPUTING_DEPTH_THREAD], ids=["region", "depth"])
def test_exit_while_a_daemon_thread_computes_does_not_abort(computing):
    code, out, err = _run_python(computing + "time.sleep(0.5)\nprint('exiting', flush=True)\n")
    assert code == 0, err
    assert out.strip() == "exiting"
    assert "terminate" not in err


def test_ctrl_c_during_join_of_a_computing_thread_does_not_abort():
    code, out, err = _run_python(COMPUTING_THREAD + "print('started', flush=True)\nthread.join()\n", signal_after=0.5)
    # The interpreter ends by the KeyboardInterrupt, not by an abort.
    assert "KeyboardInterrupt" in err, err
    assert "terminate" not in err and code != -6, (code, err)
