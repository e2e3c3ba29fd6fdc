"""Facts about regions known independently of the library: the weights of
each notion from their formulas, and the support function (for a direction
u the region's farthest point is the weighted sum of the points sorted by
their projection on u)."""
import math

import numpy as np


def notion_weights(notion, n, alpha, general=None):
    """The weights of positions 0..n-1 (non-decreasing), in double precision."""
    a = float(alpha)
    if notion == "zonoid":
        x = n * a
        f = math.floor(x)
        k = int(n - f - 1)
        w = np.zeros(n)
        for i in range(n):
            w[i] = 0.0 if i < k else ((x - f) / x if i == k else 1.0 / x)
    elif notion == "ECH":
        m = int(1.0 / a)
        w = np.zeros(n)
        for i in range(n - 1, -1, -1):
            if i < m - 1:
                w[i] = 0.0
            elif i == n - 1:
                w[i] = m / n
            else:
                w[i] = (i + 2 - m) * w[i + 1] / (i + 1)
    elif notion == "ECH*":
        e = 1.0 / a
        w = np.array([((i + 1) ** e - i ** e) / n ** e for i in range(n)])
    elif notion == "geometrical":
        c = (1 - a) / (1 - a ** n)
        w = np.array([a ** (n - 1 - i) * c for i in range(n)])
    elif notion == "general":
        w = np.asarray(general, dtype=np.float64).copy()
    else:
        raise ValueError(notion)
    w[w < 1.0 / (100 * n)] = 0.0
    if w.sum() < 0.01:
        w[-1] = 1.0
    else:
        w /= w.sum()
    return w


def support_point(points, weights, u):
    """The region's farthest point in direction u."""
    order = np.argsort(np.asarray(points, dtype=np.float64) @ u, kind="stable")
    return weights @ np.asarray(points, dtype=np.float64)[order]


def support_value(points, weights, u):
    return float(np.asarray(u, dtype=np.float64) @ support_point(points, weights, u))


def spread(points):
    extent = np.ptp(np.asarray(points, dtype=np.float64), axis=0).max()
    return extent if extent > 0 else 1.0


def random_directions(rng, count, d):
    u = rng.normal(size=(count, d))
    return u / np.linalg.norm(u, axis=1)[:, None]
