"""The add-on's grid_fit in plain Python (it is NumPy alone, so a machine
without Blender checks it too): each kind's grid is found again from its
faces, however its vertices are numbered and its faces wound, and each way a
mesh can fail to be a grid has its own message."""

import importlib
import os
import sys
import types

import numpy as np
import pytest

import grelt

# The add-on's package without its __init__, which needs Blender: its
# grid_fit takes the grelt module from the path.
ADDON = os.path.join(os.path.dirname(__file__), "..", "..", "python", "blender", "grelt_relief")
_package = types.ModuleType("grelt_relief")
_package.__path__ = [os.path.abspath(ADDON)]
sys.modules.setdefault("grelt_relief", _package)
grid_fit = importlib.import_module("grelt_relief.grid_fit")


def mesh_of(faces, vertex_count=None):
    """(vertex count, loop_start, loop_total, loop_vertex, edge count) of
    faces given as tuples of vertices, as grid_fit takes a mesh."""
    total = np.array([len(face) for face in faces], dtype=np.uint32)
    start = np.concatenate([[0], np.cumsum(total)[:-1]]).astype(np.uint32)
    corners = np.array([vertex for face in faces for vertex in face], dtype=np.uint32)
    edges = {tuple(sorted((face[i], face[(i + 1) % len(face)]))) for face in faces for i in range(len(face))}
    return (int(corners.max()) + 1 if vertex_count is None else vertex_count), start, total, corners, len(edges)


def sheet_faces(nu, nv):
    return [(u * nv + v, (u + 1) * nv + v, (u + 1) * nv + v + 1, u * nv + v + 1)
            for u in range(nu - 1) for v in range(nv - 1)]


@pytest.mark.parametrize("kind,nu,nv", [("sphere", 4, 3), ("sphere", 9, 6), ("torus", 6, 5), ("sheet", 4, 3),
                                        ("sheet", 2, 7), ("tube", 6, 5), ("tube", 4, 2)])
def test_each_grid_is_found_again_however_numbered_and_wound(kind, nu, nv):
    grid = grelt.mesh(kind, nu, nv)
    fit = grid_fit.fit_grid(grid.vertex_u.size, grid.loop_start.astype(np.uint32),
                            grid.loop_total.astype(np.uint32), grid.loop_vertex.astype(np.uint32), len(grid.edges))
    assert (fit.kind, fit.nu, fit.nv) == (kind, nu, nv) and (fit.vertex_at == grid.vertex_of).all()
    # The vertices renumbered at random and every face wound the other way.
    renumber = np.random.default_rng(7).permutation(grid.vertex_u.size)
    faces = [tuple(renumber[list(face)][::-1]) for face in grid.faces()]
    fit = grid_fit.fit_grid(*mesh_of(faces, grid.vertex_u.size))
    # (Which way U runs on a sheet or a torus follows the numbering.)
    either = kind in ("sheet", "torus")
    assert (fit.kind, {fit.nu, fit.nv} if either else (fit.nu, fit.nv)) == (kind, {nu, nv} if either else (nu, nv))
    # Every vertex is the point it stands at.
    assert (np.sort(fit.vertex_at[fit.vertex_u, fit.vertex_v].ravel()) == np.arange(grid.vertex_u.size)).all()


def helical_torus(nu=5, nv=4):
    """A torus whose last row joins its first one step round."""
    at = lambda u, v: (u % nu) * nv + (v % nv)  # noqa: E731
    return [(at(u, v), at(u + 1, v), at(u + 1, v + 1) if v < nv - 1 else at(u + 2, 0),
             at(u, v + 1) if v < nv - 1 else at(u + 1, 0)) for u in range(nu) for v in range(nv)]


FAN = [(0, 1 + i, 1 + (i + 1) % 5) for i in range(5)]
QUAD_ROW = [(1 + i, 6 + i, 6 + (i + 1) % 5, 1 + (i + 1) % 5) for i in range(5)]

# (what, the mesh, its message)
REFUSED = [
    ("no faces", (0, *(np.array([], dtype=np.uint32),) * 3, 0), "the mesh has no faces"),
    ("a pentagon", mesh_of([(0, 1, 2, 3, 4)]), "faces with more than four corners"),
    ("a corner past the vertices", (4, np.array([0]), np.array([4]), np.array([0, 1, 2, 7]), 4),
     "its faces name vertices it does not have"),
    ("a loose vertex", mesh_of(sheet_faces(3, 3), vertex_count=10), "loose vertices or edges"),
    ("three faces on an edge", mesh_of([(0, 1, 2, 3), (0, 1, 4, 5), (0, 1, 6, 7)]),
     "an edge is shared by more than two faces"),
    ("a strip of 258 points", mesh_of(sheet_faces(258, 2)), "more than 257 points along U"),
    ("a cube", mesh_of([(0, 1, 2, 3), (4, 7, 6, 5), (0, 4, 5, 1), (1, 5, 6, 2), (2, 6, 7, 3), (3, 7, 4, 0)]),
     "neighbouring quads do not share their corners as a grid's do"),
    ("a Möbius band", mesh_of([(i, i + 1, i + 7, i + 6) for i in range(5)] + [(5, 6, 0, 11)]),
     "a row of its quads closes round on itself twisted or shifted"),
    ("an L of quads", mesh_of(sheet_faces(3, 3)[:-1]),
     "a row of its quads has quads above some of its cells and a boundary above others"),
    ("two sheets apart", mesh_of(sheet_faces(3, 3) + [tuple(v + 9 for v in face) for face in sheet_faces(3, 3)]),
     "it has 18 vertices where the 3 x 3 sheet its faces begin has 9"),
    ("a helical torus", mesh_of(helical_torus()), "it has 20 vertices where the"),
    ("a quad cut into triangles", mesh_of([(0, 3, 4), (0, 4, 1)] + sheet_faces(3, 3)[1:]),
     "its triangles do not fan round two poles"),
    ("an open cone", mesh_of(FAN + QUAD_ROW), "its triangles do not fan round two poles"),
]


@pytest.mark.parametrize("what,mesh,message", REFUSED, ids=[what for what, _, _ in REFUSED])
def test_each_failure_has_its_own_message(what, mesh, message):
    with pytest.raises(grid_fit.NotAGrid) as caught:
        grid_fit.fit_grid(*mesh)
    assert message in str(caught.value)


def test_the_messages_are_distinct():
    # One message a failure: every NotAGrid the module raises says something
    # of its own.
    with open(grid_fit.__file__, encoding="utf-8") as file:
        source = file.read()
    raised = [line.strip() for line in source.splitlines() if "raise NotAGrid(" in line]
    assert len(raised) == len(set(raised))
