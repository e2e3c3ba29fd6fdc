"""Drawing regions with matplotlib: 2D polygons over the data points, 3D
translucent facets (Poly3DCollection), nested regions with a legend."""
from __future__ import annotations

import numpy as np

# Axes whose data ranges differ by more than this get a scale each.
_EQUAL_SCALE_RATIO = 4.0


def _equal_scales(data, equal_scales):
    """Whether to draw one scale on every axis: as asked, or by default when
    the data's ranges differ by at most _EQUAL_SCALE_RATIO."""
    if equal_scales is not None:
        return bool(equal_scales)
    ranges = np.ptp(data, axis=0)
    return bool(ranges.min() > 0 and ranges.max() <= _EQUAL_SCALE_RATIO * ranges.min())


def _label_axes(ax, region):
    names = region.columns if region.columns is not None and len(region.columns) == region.d else None
    if names is None:
        return
    ax.set_xlabel(names[0])
    ax.set_ylabel(names[1])
    if region.d == 3:
        ax.set_zlabel(names[2])


def _corners_in_order(corners, normal=None):
    """The distinct corners of a convex polygon in order around it (in the
    plane, or in the plane of `normal` in space)."""
    corners = np.unique(np.asarray(corners, dtype=np.float64), axis=0)
    if len(corners) <= 3:
        return corners
    centre = corners.mean(axis=0)
    offsets = corners - centre
    if normal is None:
        u, v = np.array([1.0, 0.0]), np.array([0.0, 1.0])
    else:
        normal = np.asarray(normal, dtype=np.float64)
        u = offsets[np.argmax(np.linalg.norm(offsets, axis=1))]
        u = u - (u @ normal) * normal
        u /= np.linalg.norm(u)
        v = np.cross(normal, u)
    angles = np.arctan2(offsets @ v, offsets @ u)
    return corners[np.argsort(angles)]


def _label(region):
    return f"{region.notion} \N{GREEK SMALL LETTER ALPHA} = {region.alpha:g}"


def _colors(count, cmap):
    import matplotlib
    colormap = matplotlib.colormaps[cmap] if isinstance(cmap, str) else cmap
    return [colormap(x) for x in np.linspace(0.15, 0.85, count)] if count > 1 else [colormap(0.5)]


def plot_regions(regions, ax=None, points=True, labels=None, cmap="viridis", fill_alpha=None, legend=None,
                 equal_scales=None):
    """Draws regions of one dimension (2 or 3) and returns the axes.

    Parameters
    ----------
    regions : iterable of Region
    ax : matplotlib Axes, optional
        Made when None (3D axes for three-dimensional regions).
    points : bool
        Draw the first region's data points.
    labels : list of str, optional
        One per region (default: notion and alpha).
    legend : bool, optional
        Default: a legend for two or more regions.
    equal_scales : bool, optional
        One scale on every axis (True), a scale per axis fitted to its data
        (False), or by default one scale unless the data's ranges differ by
        more than four times (a latitude span of 28 beside depths of 640).

    Notes
    -----
    The axes are labelled with the column names of a DataFrame given as the
    points.
    """
    regions = list(regions)
    if not regions:
        raise ValueError("no region to plot")
    d = regions[0].d
    if any(r.d != d for r in regions):
        raise ValueError("the regions to plot have different dimensions")
    if d not in (2, 3):
        raise ValueError(f"plots draw regions in 2 or 3 dimensions; this one has {d}")
    labels = [_label(r) for r in regions] if labels is None else list(labels)
    if len(labels) != len(regions):
        raise ValueError(f"{len(labels)} labels for {len(regions)} regions")
    colors = _colors(len(regions), cmap)
    show_legend = len(regions) > 1 if legend is None else legend
    equal = _equal_scales(regions[0].points, equal_scales)
    if d == 2:
        ax = _plot_2d(regions, ax, points, labels, colors, 0.3 if fill_alpha is None else fill_alpha, show_legend,
                      equal)
    else:
        ax = _plot_3d(regions, ax, points, labels, colors, 0.2 if fill_alpha is None else fill_alpha, show_legend,
                      equal)
    _label_axes(ax, regions[0])
    return ax


def _plot_2d(regions, ax, points, labels, colors, fill_alpha, show_legend, equal):
    import matplotlib.pyplot as plt
    if ax is None:
        _, ax = plt.subplots()
    if points:
        data = regions[0].points
        ax.scatter(data[:, 0], data[:, 1], s=8, color="0.35", zorder=3, label="data")
    for region, label, color in zip(regions, labels, colors):
        if len(region) == 0:
            ax.scatter(*region.mean, marker="x", color=color, zorder=4, label=label)
            continue
        corners = _corners_in_order(np.vstack(region.facet_vertices))
        ax.fill(corners[:, 0], corners[:, 1], facecolor=color, alpha=fill_alpha, edgecolor="none")
        closed = np.vstack([corners, corners[:1]])
        ax.plot(closed[:, 0], closed[:, 1], color=color, linewidth=1.2, label=label)
    ax.set_aspect("equal" if equal else "auto", adjustable="datalim")
    if show_legend:
        ax.legend(loc="best", fontsize="small")
    return ax


def _plot_3d(regions, ax, points, labels, colors, fill_alpha, show_legend, equal):
    import matplotlib.pyplot as plt
    from matplotlib.patches import Patch
    from mpl_toolkits.mplot3d.art3d import Poly3DCollection
    if ax is None:
        ax = plt.figure().add_subplot(projection="3d")
    elif getattr(ax, "name", "") != "3d":
        raise ValueError("a three-dimensional region needs 3D axes (projection='3d')")
    data = regions[0].points
    if points:
        ax.scatter(data[:, 0], data[:, 1], data[:, 2], s=4, color="0.35", depthshade=False)
    handles = []
    for region, label, color in zip(regions, labels, colors):
        if len(region) == 0:
            ax.scatter(*region.mean, marker="x", color=color)
        else:
            faces = [corners if len(corners) <= 3 or polygonal else _corners_in_order(corners, normal)
                     for corners, normal, polygonal in zip(region.facet_vertices, region.normals, region.polygonal)]
            collection = Poly3DCollection(faces, facecolor=color, alpha=fill_alpha, edgecolor=color,
                                          linewidth=0.2)
            ax.add_collection3d(collection)
        handles.append(Patch(facecolor=color, alpha=max(fill_alpha, 0.5), label=label))
    low, high = data.min(axis=0), data.max(axis=0)
    ax.set_xlim(low[0], high[0])
    ax.set_ylim(low[1], high[1])
    ax.set_zlim(low[2], high[2])
    ax.set_box_aspect(tuple(np.maximum(high - low, 1e-12)) if equal else (1, 1, 1))
    if show_legend:
        ax.legend(handles=handles, loc="upper left", fontsize="small")
    return ax
