"""A kind's grid as a mesh, in arrays: what a 3-D program builds its mesh
from. Seam twins and a sphere's pole points are welded into the vertex of the
point they repeat; each cell is a face with its corners [u][v], [u+1][v],
[u+1][v+1], [u][v+1] in that order (so U x V gives the face's normal by the
right-hand rule), less the corners that repeat an earlier one: a sphere's
pole cells are triangles. Texture coordinates run u / (nu - 1), v / (nv - 1)
per face corner, to 1 at a seam, so a texture wraps without a stray band."""

import functools

import numpy as np

from ._grid import KINDS, grid_counts, joined_u, joined_v, kind_number


class GridMesh:
    """The mesh of a kind's nu x nv grid; every array is read-only.

    vertex_u, vertex_v (V,): the grid index of each vertex's point;
    vertex_of (nu, nv): the vertex of every grid point, twins included;
    loop_start, loop_total (F,): each face's first corner and corner count;
    loop_vertex (L,): the vertex of every face corner, face after face;
    loop_uv (L, 2): every face corner's texture coordinates, float32;
    edges (E, 2): every edge once, as two vertices;
    loop_edge (L,): the edge from each corner to the next of its face;
    triangles (T, 3): the faces cut into triangles, wound as the faces.
    """

    def __init__(self, kind, nu, nv):
        self.kind, self.nu, self.nv = kind, nu, nv
        number = KINDS.index(kind)
        sphere = kind == "sphere"
        # The originals, numbered U-major, then each twin as its original
        # (the rule of seam_originals, row by row).
        own = np.ones((nu, nv), dtype=bool)
        if joined_u(number):
            own[nu - 1] = False
        if joined_v(number):
            own[:, nv - 1] = False
        if sphere:
            own[1:, 0] = own[1:, nv - 1] = False
        self.vertex_u, self.vertex_v = (axis.astype(np.int32) for axis in np.nonzero(own))
        self.vertex_of = np.empty((nu, nv), dtype=np.int32)
        self.vertex_of[own] = np.arange(self.vertex_u.size, dtype=np.int32)
        if joined_u(number):
            self.vertex_of[nu - 1] = self.vertex_of[0]
        if joined_v(number):
            self.vertex_of[:, nv - 1] = self.vertex_of[:, 0]
        if sphere:
            self.vertex_of[:, 0] = self.vertex_of[0, 0]
            self.vertex_of[:, nv - 1] = self.vertex_of[0, nv - 1]

        # The edges, numbered along U first: [u][v]-[u+1][v], then along V:
        # [u][v]-[u][v+1]; a twin edge takes its original's number, an edge
        # within a pole none.
        along_u = np.full((nu - 1, nv), -1, dtype=np.int32)
        rows = slice(1, nv - 1) if sphere else slice(0, nv - 1 if joined_v(number) else nv)
        count_u = along_u[:, rows].size
        along_u[:, rows] = np.arange(count_u, dtype=np.int32).reshape(nu - 1, -1)
        if joined_v(number):
            along_u[:, nv - 1] = along_u[:, 0]
        along_v = np.empty((nu, nv - 1), dtype=np.int32)
        columns = nu - 1 if joined_u(number) else nu
        along_v[:columns] = count_u + np.arange(columns * (nv - 1), dtype=np.int32).reshape(columns, -1)
        if joined_u(number):
            along_v[nu - 1] = along_v[0]
        ends_u = np.stack([self.vertex_of[:-1, rows], self.vertex_of[1:, rows]], axis=-1).reshape(-1, 2)
        ends_v = np.stack([self.vertex_of[:columns, :-1], self.vertex_of[:columns, 1:]], axis=-1).reshape(-1, 2)
        self.edges = np.concatenate([ends_u, ends_v])

        # Every cell's corners [u][v], [u+1][v], [u+1][v+1], [u][v+1] and the
        # sides that leave them; at a sphere's poles the corner that repeats
        # the one before it goes, and the corner before it leaves by its side.
        corners = np.stack([self.vertex_of[:-1, :-1], self.vertex_of[1:, :-1], self.vertex_of[1:, 1:],
                            self.vertex_of[:-1, 1:]], axis=-1)
        sides = np.stack([along_u[:, :-1], along_v[1:], along_u[:, 1:], along_v[:-1]], axis=-1)
        uv = np.empty(corners.shape + (2,), dtype=np.float32)
        uv[..., 0] = (np.arange(nu - 1)[:, None, None] + np.array([0, 1, 1, 0])) / (nu - 1)
        uv[..., 1] = (np.arange(nv - 1)[None, :, None] + np.array([0, 0, 1, 1])) / (nv - 1)
        fans = np.empty(corners.shape[:2] + (2, 3), dtype=np.int32)
        fans[..., 0, :] = corners[..., :3]
        fans[..., 1, 0] = corners[..., 0]
        fans[..., 1, 1:] = corners[..., 2:]
        if sphere:
            # Column by column: the south pole's triangle (corners 0, 2, 3;
            # corner 0 leaves by the side of the corner it repeats), the
            # quads, the north pole's triangle (corners 0, 1, 2; corner 2
            # leaves by the side of the corner that repeats it).
            def columns(south, quads, north):
                return np.concatenate([south, quads.reshape(nu - 1, -1, *south.shape[2:]), north], axis=1)

            middle = slice(1, nv - 2)
            self.loop_total = np.tile(np.array([3] + [4] * (nv - 3) + [3], dtype=np.int32), nu - 1)
            self.loop_vertex = columns(corners[:, 0, [0, 2, 3]], corners[:, middle], corners[:, nv - 2, :3]).ravel()
            self.loop_edge = columns(sides[:, 0, 1:], sides[:, middle], sides[:, nv - 2, [0, 1, 3]]).ravel()
            self.loop_uv = columns(uv[:, 0, [0, 2, 3]], uv[:, middle], uv[:, nv - 2, :3]).reshape(-1, 2)
            self.triangles = columns(corners[:, 0, [0, 2, 3]][:, None], fans[:, middle],
                                     corners[:, nv - 2, :3][:, None]).reshape(-1, 3)
        else:
            self.loop_total = np.full(corners.shape[0] * corners.shape[1], 4, dtype=np.int32)
            self.loop_vertex, self.loop_edge, self.loop_uv = corners.ravel(), sides.ravel(), uv.reshape(-1, 2)
            self.triangles = fans.reshape(-1, 3)
        self.loop_start = np.zeros(self.loop_total.size, dtype=np.int32)
        np.cumsum(self.loop_total[:-1], out=self.loop_start[1:])
        for array in (self.vertex_u, self.vertex_v, self.vertex_of, self.loop_start, self.loop_total,
                      self.loop_vertex, self.loop_uv, self.edges, self.loop_edge,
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
