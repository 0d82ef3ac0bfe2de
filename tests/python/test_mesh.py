"""grelt.mesh: the grid of each kind as a mesh in arrays, welded at its seams
and poles, closed where the kind is joined, wound so that U x V is each
face's normal, with texture coordinates to 1 at the seams."""

from collections import Counter

import numpy as np
import pytest

import grelt

# (kind, nu, nv, boundary edges, Euler characteristic)
CASES = [
    ("sphere", 4, 3, 0, 2), ("sphere", 33, 17, 0, 2), ("sphere", 257, 257, 0, 2),
    ("torus", 4, 4, 0, 0), ("torus", 48, 24, 0, 0),
    ("sheet", 2, 2, 4, 1), ("sheet", 30, 20, 2 * 29 + 2 * 19, 1), ("sheet", 2, 257, 2 + 2 * 256, 1),
    ("tube", 4, 2, 6, 0), ("tube", 40, 12, 2 * 39, 0),
]


@pytest.mark.parametrize("kind,nu,nv,boundary,euler", CASES)
def test_mesh_is_the_closed_or_open_grid_of_its_kind(kind, nu, nv, boundary, euler):
    grid = grelt.mesh(kind, nu, nv)
    vertices = grid.vertex_u.size
    assert vertices == np.unique(grid.vertex_of).size
    # Every grid point's vertex stands for its original.
    originals = grelt.seam_originals(kind, nu, nv)
    assert (grid.vertex_u[grid.vertex_of] == originals[..., 0]).all()
    assert (grid.vertex_v[grid.vertex_of] == originals[..., 1]).all()
    # Faces: quads, triangles at a sphere's poles; edges used once or twice.
    assert set(grid.loop_total.tolist()) == ({3, 4} if kind == "sphere" and nv > 3 else
                                             {3} if kind == "sphere" else {4})
    use = Counter(map(tuple, grid.edges[grid.loop_edge].tolist()))
    assert len(use) == len(grid.edges) and max(use.values()) <= 2
    assert sum(1 for count in use.values() if count == 1) == boundary
    assert vertices - len(grid.edges) + grid.loop_start.size == euler
    # Each corner's edge joins it to the next corner of its face.
    first = np.repeat(grid.loop_start, grid.loop_total)
    following = first + (np.arange(grid.loop_vertex.size) - first + 1) % np.repeat(grid.loop_total, grid.loop_total)
    ends = np.sort(np.stack([grid.loop_vertex, grid.loop_vertex[following]], axis=1), axis=1)
    assert (ends == np.sort(grid.edges[grid.loop_edge], axis=1)).all()
    # Two triangles per quad, one per pole triangle, covering the same corners.
    assert len(grid.triangles) == 2 * np.count_nonzero(grid.loop_total == 4) + np.count_nonzero(grid.loop_total == 3)
    assert grid.loop_uv.min() == 0.0 and grid.loop_uv.max() == 1.0


@pytest.mark.parametrize("kind", grelt.KINDS)
def test_faces_and_triangles_face_outward_on_the_shape(kind):
    # U x V points away from a closed shape's centre and up on the sheet,
    # so the relief's positive offset grows the mesh the way its faces face.
    nu, nv = grelt.DEFAULT_SIZE[kind]
    grid = grelt.mesh(kind, nu, nv)
    points = grid.vertex_positions(grelt.shape(kind, nu, nv))
    a, b, c = (points[grid.triangles[:, corner]] for corner in range(3))
    normals = np.cross(b - a, c - a)
    centres = (a + b + c) / 3
    if kind == "sheet":
        outward = normals[:, 2]
    elif kind == "torus":
        core = centres.copy()
        core[:, 2] = 0
        core *= (1.0 / np.linalg.norm(core, axis=1))[:, None]  # the core radius, 1
        outward = np.einsum("ij,ij->i", normals, centres - core)
    elif kind == "tube":
        outward = np.einsum("ij,ij->i", normals[:, :2], centres[:, :2])
    else:
        outward = np.einsum("ij,ij->i", normals, centres)
    assert (outward > 0).all()


def test_faces_as_tuples_and_the_grid_built_once():
    grid = grelt.mesh("sphere", 5, 4)
    faces = grid.faces()
    assert len(faces) == 4 * 3 and faces[0] == (0, 4, 1) and faces[1] == (1, 4, 5, 2) and all(isinstance(v, int) for f in faces for v in f)
    assert grelt.mesh("Sphere", 5, 4) is grid and grelt.mesh(0, 5, 4) is grid
    assert (grid.south_pole, grid.north_pole) == (0, 3) and grelt.mesh("torus", 5, 5).south_pole == -1
    with pytest.raises(ValueError):
        grid.loop_vertex[0] = 1


def test_too_small_for_its_kind_is_refused():
    with pytest.raises(grelt.GreltError, match="a torus needs at least 4 x 4 points, not 3 x 4"):
        grelt.mesh("torus", 3, 4)
