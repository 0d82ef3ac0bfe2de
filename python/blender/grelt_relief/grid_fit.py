"""Which of the four grids a mesh's faces form, from its connectivity alone;
plain NumPy, no Blender here.

The rule, so that the same mesh always gets the same grid:
- sheet (an open quad grid): the first point [0][0] is the lowest-numbered
  corner vertex (a vertex of one face);
- tube (quads closed round one way): the lowest-numbered vertex on a
  boundary; U runs round the boundary, V away from it;
- torus (quads closed both ways): vertex 0;
- sphere (quads closed round one way, each end a pole fanned by triangles):
  the south pole [u][0] is the lowest-numbered pole, the first point of the
  first ring [0][1] its lowest-numbered neighbour.
U steps from the first point to the vertex that follows it in its face
(for the sphere, [1][1] follows the pole in the triangle of [0][1]), so on a
consistently wound mesh U x V is the faces' own normal. Every fit is then
checked face for face against the grid it claims.
"""

import numpy as np

from .module import grelt

class NotAGrid(Exception):
    """The reason a mesh is none of the grids."""


class GridFit:
    """kind, nu, nv; vertex_at (nu, nv): the vertex of every grid point, seam
    twins and pole copies included; vertex_u, vertex_v: each vertex's grid
    point (an original)."""

    def __init__(self, kind, vertex_at):
        self.kind = kind
        self.nu, self.nv = vertex_at.shape
        self.vertex_at = vertex_at
        grid = grelt.mesh(kind, self.nu, self.nv)
        self.vertex_u = np.empty(grid.vertex_u.size, dtype=np.int64)
        self.vertex_v = np.empty_like(self.vertex_u)
        self.vertex_u[vertex_at[grid.vertex_u, grid.vertex_v]] = grid.vertex_u
        self.vertex_v[vertex_at[grid.vertex_u, grid.vertex_v]] = grid.vertex_v


class _Loops:
    """The mesh's face corners with, for each, its face, the next and the
    previous corner of its face, and its mate: the corner of the other face
    on the same edge (-1 on a boundary)."""

    def __init__(self, vertex_count, loop_start, loop_total, loop_vertex):
        self.vertex = loop_vertex
        count = loop_vertex.size
        self.face = np.repeat(np.arange(loop_start.size), loop_total)
        first = loop_start[self.face]
        total = loop_total[self.face]
        place = np.arange(count) - first
        self.next = first + (place + 1) % total
        self.prev = first + (place - 1) % total
        self.total = total
        ends = np.sort(np.stack([loop_vertex, loop_vertex[self.next]], axis=-1), axis=1)
        keys = ends[:, 0] * np.int64(vertex_count) + ends[:, 1]
        order = np.argsort(keys, kind="stable")
        ordered = keys[order]
        if count > 2 and (ordered[2:] == ordered[:-2]).any():
            raise NotAGrid("an edge is shared by more than two faces")
        pair = np.flatnonzero(ordered[1:] == ordered[:-1])
        self.mate = np.full(count, -1, dtype=np.int64)
        self.mate[order[pair]] = order[pair + 1]
        self.mate[order[pair + 1]] = order[pair]
        self.edge_count = count - pair.size

    def corners(self, bottom, sense):
        """p00, p10, p11, p01 of cells given by their bottom corner and sense
        (+1: the bottom corner runs p00 -> p10, -1: p10 -> p00)."""
        after = self.next[bottom]
        across = self.next[after]
        before = self.prev[bottom]
        plus = sense > 0
        v = self.vertex
        return (np.where(plus, v[bottom], v[after]), np.where(plus, v[after], v[bottom]),
                np.where(plus, v[across], v[before]), np.where(plus, v[before], v[across]))

    def right(self, bottom, sense):
        """The cells across the right sides (bottom, sense), or None at a boundary."""
        side = np.where(sense > 0, self.next[bottom], self.prev[bottom])
        mate = self.mate[side]
        if (mate < 0).any() or (self.total[mate] != 4).any():
            return None
        p10 = self.corners(bottom, sense)[1]
        plus = self.vertex[self.next[mate]] == p10
        return np.where(plus, self.next[mate], self.prev[mate]), np.where(plus, 1, -1)

    def up(self, bottom, sense):
        """The faces across the top sides, and for quads the cells there."""
        mate = self.mate[self.next[self.next[bottom]]]
        p01 = self.corners(bottom, sense)[3]
        return mate, np.where(self.vertex[mate] == p01, 1, -1)


def _walk_round(loops, bottom, sense):
    """Cells from one cell along its row, to a boundary or back round to it:
    (bottoms, senses, closed)."""
    bottoms, senses = [bottom], [sense]
    start_face = loops.face[bottom]
    while True:
        step = loops.right(np.array([bottoms[-1]]), np.array([senses[-1]]))
        if step is None:
            return np.array(bottoms), np.array(senses), False
        next_bottom, next_sense = int(step[0][0]), int(step[1][0])
        if loops.face[next_bottom] == start_face:
            if (next_bottom, next_sense) != (bottom, sense):
                raise NotAGrid("a row of its quads closes round on itself twisted or shifted")
            return np.array(bottoms), np.array(senses), True
        if len(bottoms) == grelt.GRID_MAX - 1:
            raise NotAGrid(f"the grid has more than {grelt.GRID_MAX} points along U")
        bottoms.append(next_bottom)
        senses.append(next_sense)


def _walk_up(loops, bottoms, senses, stop_at_triangles=False):
    """Rows of cells upward from a first row: (rows of bottoms, rows of
    senses, closed, the top faces' loops when stopped at triangles)."""
    rows, row_senses = [bottoms], [senses]
    while True:
        mate, sense = loops.up(rows[-1], row_senses[-1])
        if (mate < 0).all():
            return rows, row_senses, False, None
        if (mate < 0).any():
            raise NotAGrid("a row of its quads has quads above some of its cells and a boundary above others")
        if stop_at_triangles and (loops.total[mate] == 3).all():
            return rows, row_senses, False, mate
        if (loops.total[mate] != 4).any():
            raise NotAGrid("a row of its quads has triangles above it that fan round no pole")
        if loops.face[mate[0]] == loops.face[rows[0][0]]:
            if not ((mate == rows[0]).all() and (sense == row_senses[0]).all()):
                raise NotAGrid("its rows of quads close round onto the first row twisted or shifted")
            return rows, row_senses, True, None
        if len(rows) == grelt.GRID_MAX - 1:
            raise NotAGrid(f"the grid has more than {grelt.GRID_MAX} points along V")
        rows.append(mate)
        row_senses.append(sense)


def _points_of_cells(loops, rows, row_senses):
    """The vertex grid (cells + 1 each way) the cells' corners give."""
    bottoms, senses = np.array(rows).T, np.array(row_senses).T  # [u][v]
    p00, p10, p11, p01 = loops.corners(bottoms, senses)
    cells_u, cells_v = bottoms.shape
    at = np.empty((cells_u + 1, cells_v + 1), dtype=np.int64)
    at[:-1, :-1] = p00
    at[-1, :-1] = p10[-1]
    at[:-1, -1] = p01[:, -1]
    at[-1, -1] = p11[-1, -1]
    if not ((at[1:, :-1] == p10).all() and (at[1:, 1:] == p11).all() and (at[:-1, 1:] == p01).all()):
        raise NotAGrid("neighbouring quads do not share their corners as a grid's do")
    return at


def _quad_grid(loops, face_count):
    boundary = loops.mate < 0
    if not boundary.any():
        kind, first = "torus", 0
        start = np.flatnonzero(loops.vertex == first)
        bottom = int(start[np.argmin(loops.face[start])])
        sense = 1
    else:
        corners = np.flatnonzero(face_count == 1)
        if corners.size:
            kind, first = "sheet", int(corners.min())
            bottom, sense = int(np.flatnonzero(loops.vertex == first)[0]), 1
        else:
            kind = "tube"
            outgoing = np.flatnonzero(boundary)
            first = int(min(loops.vertex[outgoing].min(), loops.vertex[loops.next[outgoing]].min()))
            leaving = outgoing[loops.vertex[outgoing] == first]
            if leaving.size:
                bottom, sense = int(leaving[0]), 1
            else:
                bottom, sense = int(outgoing[loops.vertex[loops.next[outgoing]] == first][0]), -1
    bottoms, senses, closed_u = _walk_round(loops, bottom, sense)
    rows, row_senses, closed_v, _ = _walk_up(loops, bottoms, senses)
    found = {(False, False): "sheet", (True, False): "tube", (True, True): "torus"}.get((closed_u, closed_v))
    if found != kind:
        raise NotAGrid(f"its boundary is a {kind}'s, but its rows of quads close as a "
                       f"{found or 'grid joined along V alone'}'s")
    return kind, _points_of_cells(loops, rows, row_senses)


def _sphere_grid(loops, face_count, vertex_count):
    triangle_loops = np.flatnonzero(loops.total == 3)
    triangles = triangle_loops.size // 3
    per_vertex = np.bincount(loops.vertex[triangle_loops], minlength=vertex_count)
    ring = triangles // 2
    poles = np.flatnonzero((per_vertex == face_count) & (per_vertex == ring))
    if triangles % 2 or ring < 3 or poles.size < 2:
        raise NotAGrid("its triangles do not fan round two poles")
    south = int(poles[0])
    at_south = triangle_loops[loops.vertex[triangle_loops] == south]
    south_faces = loops.face[at_south]
    north_candidates = [int(p) for p in poles[1:]
                        if not np.isin(loops.face[triangle_loops[loops.vertex[triangle_loops] == p]],
                                       south_faces).any()]
    if not north_candidates:
        raise NotAGrid("its triangle fans share faces: there is no second pole apart from the first")
    north = north_candidates[0]
    # Round the south fan. Each triangle joins two neighbours on the first
    # ring; the way round is set by the lowest-numbered triangle of the
    # first ring point: onward to the corner after the pole where that point
    # comes before it (a consistently wound mesh), else the other way.
    before, after = loops.vertex[loops.prev[at_south]], loops.vertex[loops.next[at_south]]
    neighbours = {}
    for a, b in zip(before.tolist(), after.tolist()):
        neighbours.setdefault(a, []).append(b)
        neighbours.setdefault(b, []).append(a)
    if len(neighbours) != ring or any(len(pair) != 2 or pair[0] == pair[1] for pair in neighbours.values()):
        raise NotAGrid("the triangles round its first pole do not form one fan")
    first = min(neighbours)
    in_first = np.flatnonzero((before == first) | (after == first))
    pick = in_first[np.argmin(south_faces[in_first])]
    picked = int(after[pick]) if before[pick] == first else int(before[pick])
    onward = picked if before[pick] == first else next(v for v in neighbours[first] if v != picked)
    ring_vertices = [first, onward]
    while len(ring_vertices) < ring:
        last, previous = ring_vertices[-1], ring_vertices[-2]
        ring_vertices.append(next(v for v in neighbours[last] if v != previous))
    if len(set(ring_vertices)) != ring or first not in neighbours[ring_vertices[-1]]:
        raise NotAGrid("the fan round its first pole does not close into one ring")
    if ring > grelt.GRID_MAX - 1:
        raise NotAGrid(f"its poles' fans have more than {grelt.GRID_MAX - 1} triangles each")
    ring_vertices = np.array(ring_vertices)
    nu = ring + 1
    if triangles == loops.face.max() + 1:
        at = np.empty((nu, 3), dtype=np.int64)
        at[:-1, 1] = ring_vertices
    else:
        # The first quad row stands on the edges of the south fan's triangles
        # opposite the pole.
        opposite = loops.next[at_south]
        starts = {(int(loops.vertex[o]), int(loops.vertex[loops.next[o]])): o for o in opposite}
        lower, upper = ring_vertices, np.roll(ring_vertices, -1)
        bottoms, senses = [], []
        for a, b in zip(lower.tolist(), upper.tolist()):
            side = starts.get((a, b), starts.get((b, a)))
            mate = -1 if side is None else loops.mate[side]
            if mate < 0 or loops.total[mate] != 4:
                raise NotAGrid("the fan round its first pole is not ringed by quads")
            bottoms.append(mate)
            senses.append(1 if loops.vertex[mate] == a else -1)
        rows, row_senses, closed, top = _walk_up(loops, np.array(bottoms), np.array(senses),
                                                 stop_at_triangles=True)
        if closed or top is None:
            raise NotAGrid("its quads from the first pole's fan reach no second pole's fan")
        if len(rows) + 3 > grelt.GRID_MAX:
            raise NotAGrid(f"it has more than {grelt.GRID_MAX} points from pole to pole")
        rings = _points_of_cells(loops, rows, row_senses)
        at = np.empty((nu, rings.shape[1] + 2), dtype=np.int64)
        at[:, 1:-1] = rings
        if not (rings[-1] == rings[0]).all():
            raise NotAGrid("its rings of quads between the poles do not close")
    at[-1, 1:-1] = at[0, 1:-1]
    at[:, 0], at[:, -1] = south, north
    return "sphere", at


def fit_grid(vertex_count, loop_start, loop_total, loop_vertex, edge_count):
    """The GridFit of a mesh given by its face corners; NotAGrid with the
    reason when its faces form none of the four grids."""
    if loop_start.size == 0:
        raise NotAGrid("the mesh has no faces")
    if ((loop_total != 3) & (loop_total != 4)).any():
        raise NotAGrid("it has faces with more than four corners")
    if vertex_count > grelt.GRID_MAX * grelt.GRID_MAX:
        raise NotAGrid(f"the grid has more than {grelt.GRID_MAX} points along U or V")
    loop_vertex = loop_vertex.astype(np.int64, copy=False)
    if loop_vertex.size and (loop_vertex.min() < 0 or loop_vertex.max() >= vertex_count):
        raise NotAGrid("its faces name vertices it does not have")
    loops = _Loops(vertex_count, loop_start.astype(np.int64), loop_total.astype(np.int64), loop_vertex)
    face_count = np.bincount(loops.vertex, minlength=vertex_count)
    if (face_count == 0).any() or loops.edge_count != edge_count:
        raise NotAGrid("it has loose vertices or edges")
    if (loop_total == 3).any():
        kind, at = _sphere_grid(loops, face_count, vertex_count)
    else:
        kind, at = _quad_grid(loops, face_count)
    _check(kind, at, vertex_count, loop_start, loop_total, loop_vertex)
    return GridFit(kind, at)


def _face_rows(loop_start, loop_total, loop_vertex):
    """Every face as its sorted vertices, padded with -1, the faces sorted."""
    rows = np.full((loop_start.size, 4), -1, dtype=np.int64)
    for corner in range(4):
        has = loop_total > corner
        rows[has, corner] = loop_vertex[loop_start[has] + corner]
    rows.sort(axis=1)
    return rows[np.lexsort(rows.T[::-1])]


def _check(kind, at, vertex_count, loop_start, loop_total, loop_vertex):
    nu, nv = at.shape
    try:
        grid = grelt.mesh(kind, nu, nv)
    except grelt.GreltError as error:
        raise NotAGrid(f"it is too small for a {kind}: {error}") from None
    originals = grelt.seam_originals(kind, nu, nv)
    if grid.vertex_u.size != vertex_count:
        raise NotAGrid(f"it has {vertex_count} vertices where the {nu} x {nv} {kind} its faces begin has "
                       f"{grid.vertex_u.size}")
    if not (at == at[originals[..., 0], originals[..., 1]]).all():
        raise NotAGrid("its seam does not join the grid's first and last rows point for point")
    vertex_of = at[grid.vertex_u, grid.vertex_v]
    if np.unique(vertex_of).size != vertex_count:
        raise NotAGrid("a vertex of it stands at two points of the grid")
    expected = _face_rows(grid.loop_start, grid.loop_total, vertex_of[grid.loop_vertex])
    found = _face_rows(loop_start, loop_total, loop_vertex)
    if expected.shape != found.shape or not (expected == found).all():
        raise NotAGrid("it has faces besides the grid's, or lacks some of them")
