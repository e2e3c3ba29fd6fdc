"""The conventions a scipy user expects: float64 arrays, points in input
order, vertices as indices with simplices and neighbors, scipy's measures,
sizes as memory limits, one argument order, and errors that survive
pickling, also through a process pool and a process-based Dask cluster."""
import math
import pickle
import warnings
from concurrent.futures import ProcessPoolExecutor

import numpy as np
import pytest
from scipy.spatial import ConvexHull

import quorvel
from quorvel import _core

CLOUD3 = np.random.default_rng(71).normal(size=(25, 3))


def test_arrays_are_float64_and_points_keep_their_order():
    region = quorvel.region(CLOUD3, "zonoid", 0.3)
    for array in (region.normals, region.offsets, region.equations, region.vertex_points, region.points,
                  region.mean, region.sorted_points, *region.facet_vertices[:3]):
        assert array.dtype == np.float64
    assert np.array_equal(region.points, CLOUD3)
    assert (region.npoints, region.ndim, region.nfacets) == (25, 3, len(region))
    assert np.array_equal(region.min_bound, CLOUD3.min(axis=0))
    assert np.array_equal(region.max_bound, CLOUD3.max(axis=0))
    # The float64 values are the library's floats, exactly.
    assert np.array_equal(region.equations, region.equations.astype(np.float32))


@pytest.mark.parametrize("points", [np.random.default_rng(72).normal(size=(20, 2)), CLOUD3])
def test_vertices_simplices_and_neighbors_as_scipy_has_them(points):
    region = quorvel.region(points, "ECH", 0.3)
    d = region.ndim
    hull = ConvexHull(region.vertex_points)
    assert np.array_equal(region.vertices, np.arange(len(region.vertex_points)))
    assert region.volume == pytest.approx(hull.volume, rel=1e-5)
    assert region.area == pytest.approx(hull.area, rel=1e-5)
    simplices, neighbors = region.simplices, region.neighbors
    assert simplices.shape[1] == d and neighbors.shape == simplices.shape
    # The simplices tile the surface: their (d-1)-volumes sum to the area.
    corners = region.vertex_points[simplices]
    sizes = (np.linalg.norm(corners[:, 1] - corners[:, 0], axis=1) if d == 2
             else np.linalg.norm(np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0]), axis=1) / 2)
    assert sizes.sum() == pytest.approx(region.area, rel=1e-6)
    # A closed surface: every simplex has a neighbor opposite every corner,
    # which shares the other corners and names it back.
    assert (neighbors >= 0).all()
    for i, simplex in enumerate(simplices):
        for j, other in enumerate(neighbors[i]):
            assert set(np.delete(simplex, j)) <= set(simplices[other])
            assert i in neighbors[other]
    with pytest.raises(AttributeError, match="2 and 3 dimensions"):
        quorvel.region(np.random.default_rng(73).normal(size=(12, 4)), "zonoid", 0.4).simplices


def test_dataframe_columns_are_kept():
    pandas = pytest.importorskip("pandas")
    frame = pandas.DataFrame(CLOUD3, columns=["Girth", "Height", "Volume"])
    assert quorvel.region(frame, "zonoid", 0.3).columns == ["Girth", "Height", "Volume"]
    assert [r.columns for r in quorvel.regions(frame, "zonoid", [0.3, 0.6])] == [["Girth", "Height", "Volume"]] * 2


def test_one_argument_order_and_the_old_one_with_a_warning():
    new = quorvel.regions(CLOUD3, "ECH", [0.2, 0.5])
    with pytest.warns(DeprecationWarning, match="regions\\(points, notion, alphas\\)"):
        old = quorvel.regions(CLOUD3, [0.2, 0.5], "ECH")
    assert [np.array_equal(a.equations, b.equations) for a, b in zip(new, old)] == [True, True]
    assert [r.notion for r in old] == ["ECH", "ECH"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert [r.alpha for r in quorvel.regions(CLOUD3, alphas=[0.4])] == [0.4]


@pytest.mark.parametrize("limit", [1e9, "100M", "2.5G", "none", math.inf, 10 ** 9])
def test_memory_limits_as_numbers_and_sizes(limit):
    assert len(quorvel.region(CLOUD3, "zonoid", 0.3, memory_limit=limit)) > 0


def test_threads_give_the_same_region_for_any_number():
    one = quorvel.region(CLOUD3, "zonoid", 0.2, threads=1)
    three = quorvel.region(CLOUD3, "zonoid", 0.2, threads=3)
    assert np.array_equal(one.equations, three.equations)
    # The same polytope as the sequential walk, to the double walk's rounding.
    sequential = quorvel.region(CLOUD3, "zonoid", 0.2)
    assert three.volume == pytest.approx(sequential.volume, rel=1e-5)


def test_data_too_fine_for_single_precision_get_an_offset_hint():
    rng = np.random.default_rng(74)
    epoch = np.column_stack([1.7e9 + rng.integers(0, 20000, size=30), rng.normal(size=30)])
    with pytest.raises(quorvel.QuorvelError, match="subtract an offset") as raised:
        quorvel.region(epoch, "zonoid", 0.3)
    assert quorvel.region(epoch - epoch.min(axis=0), "zonoid", 0.3).nfacets > 0
    assert "Column 1" in str(raised.value)


ERRORS = [quorvel.QuorvelError, quorvel.InvalidArgumentError, quorvel.DegenerateDataError, quorvel.NumericalError,
          quorvel.OutOfMemoryError, quorvel.CancelledError]


@pytest.mark.parametrize("cls", ERRORS)
def test_every_error_survives_pickling(cls):
    error = cls("what went wrong", _core.NUMERICAL_BREAKDOWN)
    error.note = "kept"
    again = pickle.loads(pickle.dumps(error))
    assert type(again) is cls
    assert (str(again), again.outcome, again.note) == ("what went wrong", _core.NUMERICAL_BREAKDOWN, "kept")


FAILING = [(CLOUD3, "zonoid", 0.3), (np.zeros((6, 2)), "zonoid", 0.3)]


def test_a_failing_task_on_a_process_pool_keeps_its_class():
    with ProcessPoolExecutor(max_workers=2) as pool:
        with pytest.raises(quorvel.DegenerateDataError) as raised:
            quorvel.map_regions(FAILING, executor=pool)
    assert raised.value.outcome == _core.DEGENERATE_DATA


def test_a_failing_task_on_a_dask_process_cluster_keeps_its_class():
    distributed = pytest.importorskip("dask.distributed")
    with distributed.LocalCluster(processes=True, n_workers=1, threads_per_worker=1, dashboard_address=None) \
            as cluster, distributed.Client(cluster) as client:
        with pytest.raises(quorvel.DegenerateDataError) as raised:
            quorvel.map_regions(FAILING, executor=client)
    assert raised.value.outcome == _core.DEGENERATE_DATA


def _command():
    import os
    import pathlib
    given = os.environ.get("QUORVEL_BIN")
    path = pathlib.Path(given) if given else pathlib.Path(__file__).resolve().parents[2] / "build" / "quorvel"
    if not path.is_file():
        pytest.skip(f"no quorvel command at {path} (build it, or set QUORVEL_BIN)")
    return str(path)


@pytest.mark.parametrize("notion, alpha, columns", [("zonoid", 0.3, "1,2"), ("ECH", 0.25, "1,2,3")])
def test_the_command_line_gives_the_same_offsets_volume_and_surface(tmp_path, notion, alpha, columns):
    import csv
    import io
    import subprocess
    rng = np.random.default_rng(75)
    table = np.round(rng.normal(size=(30, 3)), 3)
    path = tmp_path / "points.csv"
    np.savetxt(path, table, delimiter=",", header="a,b,c", comments="", fmt="%.3f")
    chosen = [int(c) - 1 for c in columns.split(",")]
    region = quorvel.region(np.loadtxt(path, delimiter=",", skiprows=1)[:, chosen], notion, alpha)
    run = [_command(), "region", str(path), "--notion", notion, "--alpha", str(alpha), "--columns", columns,
           "--format", "csv"]
    facets = list(csv.DictReader(io.StringIO(subprocess.run(run + ["--out", "-", "-q"], check=True,
                                                                capture_output=True, text=True).stdout)))
    assert list(facets[0])[-1] == "offset"
    assert np.array_equal(np.array([float(row["offset"]) for row in facets], dtype=np.float32),
                          region.offsets.astype(np.float32))
    subprocess.run(run + ["--out", str(tmp_path / "o"), "-q"], check=True)
    with open(tmp_path / "o" / "region_measures.csv") as measures:
        row = next(csv.DictReader(measures))
    assert (float(row["volume"]), float(row["surface"])) == (region.volume, region.area)
