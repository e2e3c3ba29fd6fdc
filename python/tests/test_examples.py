"""Regions from Python equal the files the library's file entry point writes
for the bundled examples: the same facets in the same order, the same
vertices, written with the files' own number formats."""
import pathlib
import shutil

import numpy as np
import pytest

import quorvel
from quorvel import _core

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"
EXAMPLE_FILES = sorted(p.name for p in EXAMPLES.glob("*.dat"))


def read_example(path):
    tokens = path.read_text().split()
    notion, alpha, d, n = tokens[0], float(tokens[1]), int(tokens[2]), int(tokens[3])
    rest = tokens[4:]
    weights = None
    if notion == "general":
        weights, rest = np.array(rest[:n], dtype=np.float32), rest[n:]
    points = np.array(rest[: n * d], dtype=np.float32).reshape(n, d)
    return notion, alpha, points, weights


def number(value):
    return "%g" % float(value)


def hyperplane_lines(region):
    return "".join(" ".join(number(c) for c in normal) + " " + number(offset) + "\n"
                   for normal, offset in zip(region.normals, region.offsets))


def vertex_heap_lines(region):
    return "".join("".join(number(c) + " " for c in vertex) + "\n"
                   for corners in region.facet_vertices for vertex in corners)


def vertex_groups(region):
    return "".join("( " + "".join("(" + "".join("%.3f;" % float(c) for c in vertex) + ") " for vertex in corners)
                   + " )\n\n" for corners in region.facet_vertices)


def test_every_example_is_there():
    assert len(EXAMPLE_FILES) >= 7


@pytest.mark.parametrize("name", EXAMPLE_FILES)
def test_region_equals_the_library_files(name, tmp_path):
    shutil.copy(EXAMPLES / name, tmp_path / name)
    outcome = _core.compute_file(name, str(tmp_path) + "/", 0)
    assert outcome in (_core.OK, _core.OK_ROBUST), _core.outcome_message(outcome)

    notion, alpha, points, weights = read_example(EXAMPLES / name)
    region = quorvel.region(points, notion=notion, alpha=alpha, weights=weights)
    assert len(region) > 0
    assert hyperplane_lines(region) == (tmp_path / "TRegion.dat").read_text()
    assert vertex_heap_lines(region) == (tmp_path / "tmp_vrtheap.dat").read_text()
    assert vertex_groups(region) == (tmp_path / "TRegion_vertices.dat").read_text()


@pytest.mark.parametrize("name", ["zonoid_3d.dat", "general_4d.dat"])
def test_written_files_equal_the_entry_point_files(name, tmp_path):
    (tmp_path / "entry").mkdir()
    shutil.copy(EXAMPLES / name, tmp_path / "entry" / name)
    assert _core.compute_file(name, str(tmp_path / "entry") + "/", 1) in (_core.OK, _core.OK_ROBUST)
    notion, alpha, points, weights = read_example(EXAMPLES / name)
    quorvel.region(points, notion=notion, alpha=alpha, weights=weights).write_files(tmp_path / "python", flag=1)
    for written in (tmp_path / "entry").glob("*.dat"):
        if written.name != name:
            assert (tmp_path / "python" / written.name).read_bytes() == written.read_bytes(), written.name
