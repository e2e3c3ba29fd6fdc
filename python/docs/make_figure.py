"""Draws the figure of python/README.md and docs/api.md: nested zonoid regions of a plane cloud and
of a cloud in space. /usr/bin/python3 python/docs/make_figure.py"""
import pathlib

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import quorvel  # noqa: E402

rng = np.random.default_rng(7)
plane = rng.normal(size=(150, 2)) @ np.array([[1.0, 0.0], [0.6, 0.8]])
space = rng.normal(size=(120, 3))

figure = plt.figure(figsize=(11, 5))
left = figure.add_subplot(1, 2, 1)
quorvel.plot_regions(quorvel.regions(plane, alphas=[0.05, 0.2, 0.5]), ax=left)
left.set_title("zonoid regions, n = 150, d = 2")
right = figure.add_subplot(1, 2, 2, projection="3d")
quorvel.plot_regions(quorvel.regions(space, alphas=[0.1, 0.4]), ax=right, fill_alpha=0.25)
right.set_title("zonoid regions, n = 120, d = 3")
figure.tight_layout()
out = pathlib.Path(__file__).with_name("regions.png")
figure.savefig(out, dpi=90)
print(out)
