"""quorvel.depth: closed forms, agreement with the regions' facets, threads,
executors and errors."""
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import quorvel

NOTIONS = ["zonoid", "ECH", "ECH*", "geometrical"]


def cloud(n, d, seed):
    return np.random.default_rng(seed).normal(size=(n, d))


def test_closed_forms():
    data = cloud(20, 2, 1)
    data = np.vstack([data, -data])  # mean exactly 0
    far = np.array([[100.0, 0.0]])
    vertex = data[np.argmax(data[:, 0])]
    for notion in NOTIONS:
        values = quorvel.depth(np.vstack([[0.0, 0.0], far]), data, notion)
        assert values.dtype == np.float64 and values.shape == (2,)
        assert values[0] == pytest.approx(1.0, abs=1e-9)
        assert values[1] == 0.0
    assert quorvel.depth(vertex, data)[0] == pytest.approx(1 / 40, abs=1e-12)
    ech = quorvel.depth(cloud(30, 2, 2) * 0.5, data, "ECH")
    inside = ech[ech > 0]
    assert np.all(np.isclose(1 / inside, np.round(1 / inside)))


@pytest.mark.parametrize("notion,alpha", [("zonoid", 0.3), ("ECH", 0.2), ("ECH*", 0.5), ("geometrical", 0.8)])
def test_agrees_with_the_region(notion, alpha):
    data = cloud(25, 2, 3)
    query = np.vstack([data, cloud(80, 2, 4) * 0.8])
    region = quorvel.region(data, notion, alpha)
    inside = region.contains(query)
    member = quorvel.depth(query, data, notion, alpha=alpha)
    values = quorvel.depth(query, data, notion)
    # Points near the boundary are left out: contains has a tolerance.
    normals = region.equations[:, :-1]
    slack = np.max(query @ normals.T + region.equations[:, -1], axis=1)
    clear = np.abs(slack) > 1e-5 * np.ptp(data, axis=0).max()
    assert clear.sum() > 50
    assert np.array_equal(member[clear] == 1.0, inside[clear])
    assert np.array_equal(values[clear] >= alpha, inside[clear])


def test_threads_and_executor_give_the_same_values():
    data = cloud(200, 3, 5)
    query = cloud(300, 3, 6)
    one = quorvel.depth(query, data, "ECH*")
    assert np.array_equal(one, quorvel.depth(query, data, "ECH*", threads=4))
    with ThreadPoolExecutor(max_workers=3) as pool:
        assert np.array_equal(one, quorvel.depth(query, data, "ECH*", executor=pool, chunk_size=70))
    values, upper = quorvel.depth(query, data, "ECH*", return_upper=True)
    assert np.all(upper >= values) and np.all(upper - values <= 1e-9)


def test_a_local_dask_cluster_gives_the_same_values():
    from dask.distributed import Client, LocalCluster
    data = cloud(200, 3, 5)
    query = cloud(300, 3, 6)
    one = quorvel.depth(query, data, "ECH")
    with LocalCluster(processes=False, n_workers=2, threads_per_worker=1, dashboard_address=None) as cluster, \
            Client(cluster) as client:
        assert np.array_equal(one, quorvel.depth(query, data, "ECH", executor=client, chunk_size=70))


def test_general_weights_give_membership():
    data = np.array([[0.0, 0.0], [4.0, 0.0], [0.0, 4.0], [4.0, 4.0]])
    inside = quorvel.depth([[1.0, 1.0], [5.0, 1.0]], data, "general", weights=[0, 0, 0, 1])
    assert inside.tolist() == [1.0, 0.0]


def test_errors_name_the_problem():
    data = cloud(10, 2, 7)
    with pytest.raises(ValueError, match="coordinates per point"):
        quorvel.depth([[1.0, 2.0, 3.0]], data)
    with pytest.raises(ValueError, match="row 1"):
        quorvel.depth([[0.0, 0.0], [np.nan, 0.0]], data)
    with pytest.raises(ValueError, match="notion"):
        quorvel.depth([[0.0, 0.0]], data, "Zonoid")
    with pytest.raises(ValueError):
        quorvel.depth(np.zeros((0, 2)), data)
    with pytest.raises(ValueError, match="domain|range"):
        quorvel.depth([[0.0, 0.0]], data, "geometrical", alpha=1.0)


def test_zonoid_depth_equals_its_linear_program():
    """scipy's HiGHS on the classic program, max sum(mu) with mu in [0, 1]^n
    and sum mu_i (x_i - x) = 0, over n: an oracle independent of GLPK."""
    from scipy.optimize import linprog
    data = cloud(300, 3, 8).astype(np.float32).astype(np.float64)
    query = cloud(40, 3, 9).astype(np.float32).astype(np.float64)
    values = quorvel.depth(query, data)
    for x, value in zip(query, values):
        result = linprog(-np.ones(len(data)), A_eq=(data - x).T, b_eq=np.zeros(3), bounds=(0, 1), method="highs")
        assert result.status == 0
        assert value == pytest.approx(-result.fun / len(data), abs=1e-10)


def test_uncertified_error_pickles_with_its_values():
    import pickle
    error = quorvel.UncertifiedError("one point has no value", 19, np.array([0.5, np.nan]))
    copy = pickle.loads(pickle.dumps(error))
    assert type(copy) is quorvel.UncertifiedError and copy.outcome == 19
    assert np.array_equal(copy.values, error.values, equal_nan=True)
