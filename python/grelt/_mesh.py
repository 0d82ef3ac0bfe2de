"""A kind's grid as a mesh, in arrays: what a 3-D program builds its mesh
from. Seam twins and a sphere's pole points are welded into the vertex of the
point they repeat; each cell is a face with its corners [u][v], [u+1][v],
[u+1][v+1], [u][v+1] in that order (so U x V gives the face's normal by the
right-hand rule), less the corners that repeat an earlier one: a sphere's
pole cells are triangles. Texture coordinates run u / (nu - 1), v / (nv - 1)
per face corner, to 1 at a seam, so a texture wraps without a stray band."""

import functools

import numpy as np

from ._grid import KINDS, grid_counts, kind_number, seam_originals


class GridMesh:
    """The mesh of a kind's nu x nv grid; every array is read-only.

    vertex_u, vertex_v (V,): the grid index of each vertex's point;
    vertex_of (nu, nv): the vertex of every grid point, twins included;
    loop_start, loop_total (F,): each face's first corner and corner count;
    loop_vertex (L,): the vertex of every face corner, face after face;
    loop_u, loop_v (L,): the grid index of every face corner;
    loop_uv (L, 2): its texture coordinates;
    edges (E, 2): every edge once, as two vertices;
    loop_edge (L,): the edge from each corner to the next of its face;
    triangles (T, 3): the faces cut into triangles, wound as the faces.
    """

    def __init__(self, kind, nu, nv):
        self.kind, self.nu, self.nv = kind, nu, nv
        originals = seam_originals(KINDS.index(kind), nu, nv)
        at_u, at_v = originals[..., 0], originals[..., 1]
        own = (at_u == np.arange(nu)[:, None]) & (at_v == np.arange(nv)[None, :])
        self.vertex_u, self.vertex_v = np.nonzero(own)
        index = np.full((nu, nv), -1, dtype=np.int64)
        index[self.vertex_u, self.vertex_v] = np.arange(self.vertex_u.size)
        self.vertex_of = index[at_u, at_v]

        # Every cell's four corners, cell [u][v] at row u (nv - 1) + v.
        cell_u, cell_v = np.meshgrid(np.arange(nu - 1), np.arange(nv - 1), indexing="ij")
        corner_u = np.stack([cell_u, cell_u + 1, cell_u + 1, cell_u], axis=-1).reshape(-1, 4)
        corner_v = np.stack([cell_v, cell_v, cell_v + 1, cell_v + 1], axis=-1).reshape(-1, 4)
        corners = self.vertex_of[corner_u, corner_v]
        keep = np.ones(corners.shape, dtype=bool)
        for later in range(1, 4):
            keep[:, later] = (corners[:, later, None] != corners[:, :later]).all(axis=1)
        total = keep.sum(axis=1)
        face = total >= 3
        keep &= face[:, None]
        self.loop_total = total[face]
        self.loop_start = np.concatenate([[0], np.cumsum(self.loop_total)[:-1]])
        self.loop_vertex = corners[keep]
        self.loop_u, self.loop_v = corner_u[keep], corner_v[keep]
        self.loop_uv = np.stack([self.loop_u / (nu - 1), self.loop_v / (nv - 1)], axis=-1)

        # The next corner of each corner's face, then each edge once.
        loops = np.arange(self.loop_vertex.size)
        first = np.repeat(self.loop_start, self.loop_total)
        following = first + (loops - first + 1) % np.repeat(self.loop_total, self.loop_total)
        ends = np.sort(np.stack([self.loop_vertex, self.loop_vertex[following]], axis=-1), axis=1)
        keys = ends[:, 0] * self.vertex_u.size + ends[:, 1]
        unique, first_loop, self.loop_edge = np.unique(keys, return_index=True, return_inverse=True)
        self.edges = ends[first_loop]

        # Fans from each face's first corner.
        fans = []
        for size in (3, 4):
            starts = self.loop_start[self.loop_total == size]
            for second in range(1, size - 1):
                fans.append((starts, np.stack([self.loop_vertex[starts], self.loop_vertex[starts + second],
                                               self.loop_vertex[starts + second + 1]], axis=-1)))
        order = np.argsort(np.concatenate([starts for starts, _ in fans]), kind="stable")
        self.triangles = np.concatenate([tris for _, tris in fans])[order]
        for array in (self.vertex_u, self.vertex_v, self.vertex_of, self.loop_start, self.loop_total,
                      self.loop_vertex, self.loop_u, self.loop_v, self.loop_uv, self.edges, self.loop_edge,
                      self.triangles):
            array.flags.writeable = False

    def vertex_positions(self, points):
        """Each vertex's position from a grid of points (nu, nv, 3)."""
        return points[self.vertex_u, self.vertex_v]

    def faces(self):
        """The faces as tuples of vertices, for APIs that take them so."""
        flat = self.loop_vertex.tolist()
        return [tuple(flat[start:start + total])
                for start, total in zip(self.loop_start.tolist(), self.loop_total.tolist())]


@functools.lru_cache(maxsize=16)
def _cached(kind, nu, nv):
    return GridMesh(kind, nu, nv)


def mesh(kind, nu, nv):
    """The GridMesh of a kind's nu x nv grid (nu and nv at least the kind's
    fewest, MIN_SIZE); built once per kind and size, then shared."""
    name = KINDS[kind_number(kind)]
    nu, nv = grid_counts(name, nu, nv)
    return _cached(name, nu, nv)
