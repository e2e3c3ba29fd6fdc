"""Regions on random clouds against independent facts: the support function
at every facet normal, every vertex on its facet, and qhull (scipy) on the
distinct vertices for the hyperplanes, the volume, the surface and the
barycenter."""
import math

import numpy as np
import pytest
from scipy.spatial import ConvexHull

import quorvel
from oracle import notion_weights, random_directions, spread, support_point, support_value

CASES = [  # notion, alpha, n, d, seed
    ("zonoid", 0.2, 30, 2, 1),
    ("zonoid", 0.3, 15, 3, 2),
    ("zonoid", 0.4, 9, 4, 3),
    ("ECH", 0.25, 15, 2, 4),
    ("ECH", 0.3, 9, 3, 5),
    ("ECH", 0.5, 7, 4, 6),
    ("ECH*", 0.5, 15, 2, 7),
    ("ECH*", 0.6, 9, 3, 8),
    ("ECH*", 0.7, 7, 4, 9),
    ("geometrical", 0.9, 15, 2, 10),
    ("geometrical", 0.85, 9, 3, 11),
    ("geometrical", 0.8, 7, 4, 12),
    ("general", 1.0, 15, 2, 13),
    ("general", 1.0, 9, 3, 14),
    ("general", 1.0, 7, 4, 15),
]


def case_data(notion, n, d, seed):
    rng = np.random.default_rng(seed)
    points = np.round(rng.uniform(-5, 5, size=(n, d)), 3).astype(np.float32)
    general = np.sort(rng.integers(1, 20, size=n)).astype(np.float32) if notion == "general" else None
    return points, general


def simplex_area(hull, indices):
    """The (d-1)-volume of qhull's facet simplices of the given indices."""
    d = hull.points.shape[1]
    total = 0.0
    for i in indices:
        corners = hull.points[hull.simplices[i]]
        edges = np.vstack([corners[1:] - corners[0], hull.equations[i][:d]])
        total += abs(np.linalg.det(edges)) / math.factorial(d - 1)
    return total


def hull_barycenter(hull):
    """The barycenter of a convex polytope from qhull's simplicial facets:
    cones from an inner point, weighted by their volumes."""
    inner = hull.points[hull.vertices].mean(axis=0)
    d = hull.points.shape[1]
    total, moment = 0.0, np.zeros(d)
    for simplex in hull.simplices:
        corners = hull.points[simplex]
        volume = abs(np.linalg.det(corners - inner))
        total += volume
        moment += volume * (corners.sum(axis=0) + inner) / (d + 1)
    return moment / total


@pytest.mark.parametrize("notion,alpha,n,d,seed", CASES, ids=[f"{c[0]}-d{c[3]}" for c in CASES])
def test_region_against_support_function_and_qhull(notion, alpha, n, d, seed):
    points, general = case_data(notion, n, d, seed)
    region = quorvel.region(points, notion=notion, alpha=alpha, weights=general)
    weights = notion_weights(notion, n, alpha, general)
    scale = spread(points)
    m = len(region)
    assert m > d
    assert region.equations.shape == (m, d + 1) and region.n == n and region.d == d

    # Each facet's hyperplane supports the region at its normal.
    for normal, offset in zip(region.normals, region.offsets):
        assert np.linalg.norm(normal) == pytest.approx(1.0, abs=1e-5)
        assert -float(offset) == pytest.approx(support_value(points, weights, normal), abs=2e-5 * scale)
    # Each vertex lies on its facet and is one of the distinct vertices (the
    # entries of one corner from different facets differ by rounding only).
    vertices = region.vertex_points.astype(np.float64)
    same_corner = 64 * np.finfo(np.float32).eps * np.abs(vertices).max()
    for i, corners in enumerate(region.facet_vertices):
        assert len(corners) >= d
        assert np.abs(corners @ region.normals[i] + region.offsets[i]).max() <= 2e-5 * scale
        assert np.abs(vertices[region.facets[i]] - corners).max() <= same_corner
        assert len(set(region.facets[i].tolist())) == len(corners)
    assert len(np.unique(vertices, axis=0)) == len(vertices)

    # qhull on the distinct vertices: the same polytope. qhull's hyperplanes
    # through the float corners of a tiny facet are only as precise as those
    # corners, and it splits a facet with many corners into simplices, some
    # of them slivers: the hyperplanes are compared where they carry area.
    hull = ConvexHull(vertices)
    assert len(hull.vertices) == len(vertices)
    ours = region.equations.astype(np.float64)
    close = 1e-4 * scale
    unmatched = [i for i, equation in enumerate(hull.equations) if np.abs(ours - equation).max(axis=1).min() > close]
    assert simplex_area(hull, unmatched) <= 1e-6 * hull.area
    for equation, corners in zip(ours, region.facet_vertices):
        if np.ptp(corners, axis=0).max() > 1e-2 * scale:
            assert np.abs(hull.equations - equation).max(axis=1).min() <= close
    assert region.volume == pytest.approx(hull.volume, rel=1e-5)
    assert region.area == pytest.approx(hull.area, rel=1e-5)
    assert region.barycenter == pytest.approx(hull_barycenter(hull), abs=1e-5 * scale)


@pytest.mark.parametrize("notion,alpha,n,d,seed", CASES[::2], ids=[f"{c[0]}-d{c[3]}" for c in CASES[::2]])
def test_contains_against_support_function(notion, alpha, n, d, seed):
    points, general = case_data(notion, n, d, seed)
    region = quorvel.region(points, notion=notion, alpha=alpha, weights=general)
    weights = notion_weights(notion, n, alpha, general)
    scale = spread(points)
    rng = np.random.default_rng(seed + 100)
    # The point of any ordering lies in the region.
    inside = np.array([weights @ points[rng.permutation(n)].astype(np.float64) for _ in range(50)])
    assert region.contains(inside).all()
    assert region.contains(points.mean(axis=0))
    # Beyond the farthest point in a direction lies outside.
    directions = random_directions(rng, 50, d)
    outside = np.array([support_point(points, weights, u) + 1e-3 * scale * u for u in directions])
    assert not region.contains(outside).any()
    # The farthest points themselves lie on the boundary, within the tolerance.
    boundary = np.array([support_point(points, weights, u) for u in directions])
    assert region.contains(boundary, tolerance=1e-5).all()


def test_nested_regions_shrink_as_alpha_grows():
    points = np.random.default_rng(21).normal(size=(60, 2))
    nested = quorvel.regions(points, alphas=[0.1, 0.3, 0.6])
    assert [r.alpha for r in nested] == [0.1, 0.3, 0.6]
    volumes = [r.volume for r in nested]
    assert volumes[0] > volumes[1] > volumes[2] > 0
    for outer, inner in zip(nested, nested[1:]):
        assert outer.contains(inner.vertex_points, tolerance=1e-5).all()


def test_single_point_region():
    points = np.random.default_rng(22).normal(size=(9, 3)).astype(np.float32)
    region = quorvel.region(points, alpha=1.0)
    assert region.outcome_name == "SINGLE_POINT"
    assert len(region) == 0 and region.equations.shape == (0, 4)
    assert region.volume == 0.0 and region.area == 0.0
    assert region.barycenter == pytest.approx(points.astype(np.float64).mean(axis=0), abs=1e-5)


def test_float64_input_is_taken_in_single_precision():
    points = np.random.default_rng(23).normal(size=(30, 2))
    from_double = quorvel.region(points, alpha=0.3)
    from_single = quorvel.region(points.astype(np.float32).tolist(), alpha=0.3)
    assert np.array_equal(from_double.equations, from_single.equations)
    assert from_double.equations.dtype == np.float64
    assert np.array_equal(from_double.equations, from_double.equations.astype(np.float32))
