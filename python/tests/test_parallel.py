"""map_regions gives the regions of a plain loop, on the default thread
pool, on a process pool (regions travel pickled) and on a local Dask
cluster."""
import pickle
from concurrent.futures import ProcessPoolExecutor

import numpy as np
import pytest

import quorvel


def bootstrap_tasks(count=6):
    rng = np.random.default_rng(61)
    data = rng.normal(size=(40, 3))
    tasks = [(data[rng.integers(0, len(data), len(data))], "zonoid", 0.2) for _ in range(count - 2)]
    tasks.append((data[:, :2], "ECH*", 0.5))
    tasks.append({"points": data[:12], "notion": "general", "alpha": 1.0, "weights": np.arange(1, 13)})
    return tasks


def loop(tasks):
    out = []
    for task in tasks:
        arguments = task if isinstance(task, dict) else dict(zip(("points", "notion", "alpha"), task))
        out.append(quorvel.region(**arguments))
    return out


def assert_same(regions, expected):
    assert len(regions) == len(expected)
    for got, want in zip(regions, expected):
        assert (got.notion, got.alpha, got.n, got.d) == (want.notion, want.alpha, want.n, want.d)
        assert np.array_equal(got.equations, want.equations)
        assert all(np.array_equal(a, b) for a, b in zip(got.facet_vertices, want.facet_vertices))
        assert got.volume == want.volume
        # The corners, told by the keys of their arrangements, travel too.
        assert np.array_equal(got.vertex_points, want.vertex_points)
        assert all(np.array_equal(a, b) for a, b in zip(got.facets, want.facets))


@pytest.fixture(scope="module")
def expected():
    return loop(bootstrap_tasks())


def test_default_thread_pool(expected):
    assert_same(quorvel.map_regions(bootstrap_tasks()), expected)


def test_process_pool_and_pickling(expected):
    assert_same([pickle.loads(pickle.dumps(r)) for r in expected], expected)
    with ProcessPoolExecutor(max_workers=2) as pool:
        assert_same(quorvel.map_regions(bootstrap_tasks(), executor=pool), expected)


def test_local_dask_cluster(expected):
    from dask.distributed import Client, LocalCluster
    with LocalCluster(processes=False, n_workers=2, threads_per_worker=1, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        assert_same(quorvel.map_regions(bootstrap_tasks(), executor=client), expected)


def test_a_failing_task_raises_and_bad_executors_are_refused():
    tasks = bootstrap_tasks(3) + [(np.zeros((5, 2)), "zonoid", 0.3)]
    with pytest.raises(quorvel.DegenerateDataError):
        quorvel.map_regions(tasks)
    with pytest.raises(TypeError, match="executor"):
        quorvel.map_regions(tasks, executor=object())
    assert quorvel.map_regions([]) == []
