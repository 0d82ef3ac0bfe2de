"""A grid of points as a mesh: seam twins and pole points welded into the
vertex of the point they repeat, quads (triangles at a sphere's poles) wound
so that U x V points outward, and texture coordinates u / (NumU - 1),
v / (NumV - 1) per corner, so a texture wraps round a seam without a stray
band. Plain NumPy; no Blender here."""

import numpy as np

from .module import grelt


class GridMesh:
    """The mesh of a kind's nu x nv grid.

    vertex_u, vertex_v: the grid index of each vertex's point (an original);
    vertex_of: for every grid point [u, v], its vertex;
    faces: tuples of vertex indices; face_corners: the grid index of each
    face corner, as (u, v) pairs, for the texture coordinates.
    """

    def __init__(self, kind, nu, nv):
        number = grelt.KINDS.index(kind)
        self.kind, self.nu, self.nv = kind, nu, nv
        originals = grelt.seam_originals(number, nu, nv)
        own = (originals[..., 0] == np.arange(nu)[:, None]) & (originals[..., 1] == np.arange(nv)[None, :])
        self.vertex_u, self.vertex_v = np.nonzero(own)
        index = np.full((nu, nv), -1, dtype=np.int64)
        index[self.vertex_u, self.vertex_v] = np.arange(self.vertex_u.size)
        self.vertex_of = index[originals[..., 0], originals[..., 1]]
        self.faces, self.face_corners = [], []
        for u in range(nu - 1):
            for v in range(nv - 1):
                corners = ((u, v), (u + 1, v), (u + 1, v + 1), (u, v + 1))
                kept, seen = [], set()
                for corner in corners:
                    vertex = int(self.vertex_of[corner])
                    if vertex not in seen:
                        seen.add(vertex)
                        kept.append(corner)
                if len(kept) >= 3:
                    self.faces.append(tuple(int(self.vertex_of[c]) for c in kept))
                    self.face_corners.append(kept)

    def vertex_positions(self, points):
        """Each vertex's position from a grid of points (nu, nv, 3)."""
        return points[self.vertex_u, self.vertex_v]

    def loop_uvs(self):
        """Texture coordinates of every face corner in face order, flat."""
        uvs = [(u / (self.nu - 1), v / (self.nv - 1)) for kept in self.face_corners for (u, v) in kept]
        return np.asarray(uvs, dtype=np.float32).ravel()
