"""Plots draw to the Agg backend: 2D polygons through the region's corners
with a legend for nested regions, 3D facets as Poly3DCollection."""
import io

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402
from mpl_toolkits.mplot3d.art3d import Poly3DCollection  # noqa: E402

import quorvel  # noqa: E402


def rendered(figure):
    buffer = io.BytesIO()
    figure.savefig(buffer, format="png")
    plt.close(figure)
    return buffer.getvalue()


def test_nested_plane_regions_with_legend():
    points = np.random.default_rng(51).normal(size=(40, 2))
    nested = quorvel.regions(points, alphas=[0.1, 0.3, 0.6])
    ax = quorvel.plot_regions(nested)
    outlines = [line for line in ax.get_lines() if line.get_label().startswith("zonoid")]
    assert len(outlines) == 3
    for line, region in zip(outlines, nested):
        drawn = np.unique(np.round(line.get_xydata(), 5), axis=0)
        corners = np.unique(np.round(region.vertex_points.astype(np.float64), 5), axis=0)
        assert np.array_equal(drawn, corners)
    assert [t.get_text() for t in ax.get_legend().get_texts()][-3:] == [line.get_label() for line in outlines]
    assert rendered(ax.figure)[:4] == b"\x89PNG"


def test_space_regions_draw_every_facet():
    points = np.random.default_rng(52).normal(size=(30, 3))
    nested = quorvel.regions(points, alphas=[0.2, 0.5])
    ax = nested[0].plot()
    assert ax.name == "3d"
    quorvel.plot_regions(nested, ax=ax)
    assert rendered(ax.figure)[:4] == b"\x89PNG"  # projects the facets
    collections = [c for c in ax.collections if isinstance(c, Poly3DCollection)]
    assert [len(c.get_paths()) for c in collections] == [len(nested[0]), len(nested[0]), len(nested[1])]


def test_single_point_and_refused_dimensions():
    points = np.random.default_rng(53).normal(size=(6, 2))
    ax = quorvel.region(points, alpha=1.0).plot()
    assert len(ax.collections) == 2  # the data and the point
    plt.close(ax.figure)
    with pytest.raises(ValueError, match="2 or 3 dimensions"):
        quorvel.region(np.random.default_rng(54).normal(size=(8, 4)), alpha=0.5).plot()
    _, flat = plt.subplots()
    with pytest.raises(ValueError, match="3D axes"):
        quorvel.region(np.random.default_rng(55).normal(size=(10, 3)), alpha=0.5).plot(ax=flat)
    plt.close("all")


def test_axes_of_different_ranges_get_a_scale_each_and_column_names():
    # A latitude span of 28 beside depths of 640, as in the quakes table.
    rng = np.random.default_rng(56)
    frame_like = np.column_stack([rng.uniform(-38, -10, 60), rng.uniform(40, 680, 60)])
    region = quorvel.region(frame_like, "zonoid", 0.3)
    region.columns = ["lat", "depth"]
    ax = region.plot()
    assert ax.get_aspect() == "auto"
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("lat", "depth")
    low, high = ax.get_ylim()
    assert high - low < 2 * np.ptp(frame_like[:, 1])  # the depths fill the view
    assert len(ax.get_xticks()) > 2 and len(ax.get_yticks()) > 2
    plt.close(ax.figure)
    ax = region.plot(equal_scales=True)
    assert ax.get_aspect() == 1.0
    plt.close(ax.figure)
    space = quorvel.region(np.column_stack([frame_like, rng.uniform(4, 6.4, 60)]), "zonoid", 0.3)
    ax = space.plot()
    aspect = np.asarray(ax.get_box_aspect())
    assert aspect.max() == pytest.approx(aspect.min(), rel=1e-6)  # a cube, not a needle
    plt.close(ax.figure)
