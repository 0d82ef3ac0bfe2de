"""A kind's grid as a mesh, in arrays, as the library lays it out: what a
3-D program builds its mesh from. Seam twins and a sphere's pole points are
welded into the vertex of the point they repeat; each cell is a face with
its corners [u][v], [u+1][v], [u+1][v+1], [u][v+1] in that order (so U x V
gives the face's normal by the right-hand rule), less the corners that
repeat an earlier one: a sphere's pole cells are triangles. Texture
coordinates run u / (nu - 1), v / (nv - 1) per face corner, to 1 at a seam,
so a texture wraps without a stray band."""

import ctypes
import functools

import numpy as np

from ._errors import GreltError
from ._library import MeshArrays, MeshCounts, current
from ._rules import grid_counts, kind_number, kinds, rules


def _checked(lib, status):
    if status != 0:
        raise GreltError(lib.message(status))


class GridMesh:
    """The mesh of a kind's nu x nv grid; every array is read-only.

    kind (its name), nu, nv;
    vertex_u, vertex_v (V,): the grid index of each vertex's point;
    vertex_of (nu, nv): the vertex of every grid point, twins included;
    loop_start, loop_total (F,): each face's first corner and corner count;
    loop_vertex (L,): the vertex of every face corner, face after face;
    loop_uv (L, 2): every face corner's texture coordinates, float32;
    edges (E, 2): every edge once, as two vertices;
    loop_edge (L,): the edge from each corner to the next of its face;
    triangles (T, 3): the faces cut into triangles, wound as the faces;
    south_pole, north_pole: a sphere's pole vertices (-1 for other kinds).
    """

    def __init__(self, kind, nu, nv, library=None):
        lib = current(library)
        number = kind_number(kind, library)
        nu, nv = grid_counts(number, nu, nv, library)
        self.kind, self.nu, self.nv = kinds(library)[number], nu, nv
        counts = MeshCounts()
        _checked(lib, lib.grelt_mesh_counts_get(number, nu, nv, ctypes.byref(counts)))
        shapes = {"vertex_u": (counts.vertices,), "vertex_v": (counts.vertices,), "vertex_of": (nu, nv),
                  "loop_start": (counts.faces,), "loop_total": (counts.faces,), "loop_vertex": (counts.corners,),
                  "loop_uv": (counts.corners, 2), "edges": (counts.edges, 2), "loop_edge": (counts.corners,),
                  "triangles": (counts.triangles, 3)}
        for name, shape in shapes.items():
            setattr(self, name, np.empty(shape, dtype=np.float32 if name == "loop_uv" else np.int32))
        arrays = MeshArrays(vertex_u=self.vertex_u.ctypes.data, vertex_v=self.vertex_v.ctypes.data,
                            vertex_of=self.vertex_of.ctypes.data, face_start=self.loop_start.ctypes.data,
                            face_size=self.loop_total.ctypes.data, corner_vertex=self.loop_vertex.ctypes.data,
                            corner_uv=self.loop_uv.ctypes.data, edges=self.edges.ctypes.data,
                            corner_edge=self.loop_edge.ctypes.data, triangles=self.triangles.ctypes.data)
        _checked(lib, lib.grelt_mesh_topology(number, nu, nv, ctypes.byref(arrays)))
        for name in shapes:
            getattr(self, name).flags.writeable = False
        self.south_pole, self.north_pole = counts.south_pole, counts.north_pole

    def vertex_positions(self, points):
        """Each vertex's position from a grid of points (nu, nv, 3)."""
        return points[self.vertex_u, self.vertex_v]

    def faces(self):
        """The faces as tuples of vertices, for APIs that take them so."""
        flat = self.loop_vertex.tolist()
        return [tuple(flat[start:start + total])
                for start, total in zip(self.loop_start.tolist(), self.loop_total.tolist())]


@functools.lru_cache(maxsize=16)
def _cached(lib, number, nu, nv):
    return GridMesh(number, nu, nv, lib)


def mesh(kind, nu, nv, library=None):
    """The GridMesh of a kind's nu x nv grid (nu and nv at least the kind's
    fewest, MIN_SIZE); built once per kind and size, then shared."""
    number = kind_number(kind, library)
    nu, nv = grid_counts(number, nu, nv, library)
    return _cached(current(library), number, nu, nv)


def seam_originals(kind, nu, nv, library=None):
    """For every grid point, the [u, v] of the point it repeats (int32 array
    (nu, nv, 2)): the first row for the last row of a joined direction, the
    pole point [0, v] for every point of a sphere's pole row, itself else.
    Any size from 1 to the grid's largest."""
    number = kind_number(kind, library)
    limit = rules(library).grid_max
    for count in (nu, nv):
        if isinstance(count, bool) or not isinstance(count, (int, np.integer)) or not 1 <= count <= limit:
            raise GreltError(f"grid size must be whole numbers from 1 to {limit}, not {nu} x {nv}")
    originals = np.empty((int(nu), int(nv), 2), dtype=np.int32)
    lib = current(library)
    _checked(lib, lib.grelt_seam_originals(number, int(nu), int(nv), originals.ctypes.data))
    return originals
