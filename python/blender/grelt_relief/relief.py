"""The relief that lives on an object: its settings (object.grelt_relief),
the unmoved points kept with its mesh, and the relief applied again from them
whenever a setting changes.

The unmoved points: a mesh the add operator made is grelt's shape, named by
the mesh's custom properties grelt_kind and grelt_size (so it comes back in
double precision, bit for bit); a mesh the relief was applied to keeps its
own coordinates from before in the point attribute .grelt_rest, and the
vertices that were to move, when only the selection was, in .grelt_moving.
Which grid point each vertex is comes from the mesh's connectivity
(grid_fit), found once per mesh and topology.

A change works in arrays kept for the mesh from one change to the next (the
unmoved points, the relief, the vertex positions): a change allocates
nothing, so it meets no page of fresh memory, whatever Blender's allocator
gave back to the system in between."""

import collections
import functools

import bpy
import numpy as np

from . import mesh_build, settings
from .grid_fit import NotAGrid, fit_grid
from .module import grelt
from .preferences import PREFERENCE

KIND_KEY, SIZE_KEY = "grelt_kind", "grelt_size"
REST, MOVING = ".grelt_rest", ".grelt_moving"


class ReliefError(Exception):
    """Why the relief cannot be applied to a mesh."""


def message(error):
    """One line for the status bar or the panel."""
    text = str(error)
    if isinstance(error, grelt.LibraryError) and PREFERENCE not in text:
        text += f" (set {PREFERENCE})"
    return text


# Arrays a change reads into and compares in, kept from one change to the
# next: (what, dtype, size) -> array.
_scratch = {}

# ---- which grid a mesh is, found once per mesh and topology

def _scratch_array(what, shape, dtype):
    key = (what, shape, dtype)
    if key not in _scratch:
        if len(_scratch) >= 32:
            _scratch.clear()
        _scratch[key] = np.zeros(shape, dtype=dtype)
    return _scratch[key]


def _equal(a, b):
    """Whether arrays a and b hold the same values, compared in a kept array."""
    return a.shape == b.shape and bool(np.equal(a, b, out=_scratch_array("equal", a.shape, bool)).all())


def _read(collection, attribute, size, dtype):
    """collection's attribute for every element, read into a kept array (a
    change allocates nothing); valid until the next read of the same size."""
    array = _scratch_array(attribute, size, dtype)
    collection.foreach_get(attribute, array)
    return array


_fits = collections.OrderedDict()  # mesh pointer -> (face corners, GridFit or NotAGrid)


def _same_corners(a, b):
    return all(_equal(x, y) for x, y in zip(a, b))


def _arrays(mesh):
    """The mesh's counts and where its corner and face arrays lie: what a
    change to its faces alters, or an edit whose depsgraph update tells."""
    counts = (len(mesh.vertices), len(mesh.edges), len(mesh.loops), len(mesh.polygons))
    where = (mesh.loops[0].as_pointer(), mesh.polygons[0].as_pointer()) if counts[3] else (0, 0)
    return counts + where


# Meshes whose faces were read and fitted and that nothing but this add-on's
# own changes touched since (their depsgraph updates say so): a change on
# them reads no face back. Blender's undo, redo and file loading forget all.
_untouched = set()
# Meshes whose geometry this add-on changed, until the depsgraph reports it.
_own_updates = set()


@bpy.app.handlers.persistent
def depsgraph_updated(scene, depsgraph):
    returned = []
    for update in depsgraph.updates:
        if isinstance(update.id, bpy.types.Mesh) and update.is_updated_geometry:
            key = update.id.original.as_pointer()
            if key in _own_updates:
                _own_updates.discard(key)
            else:
                _untouched.discard(key)
        elif isinstance(update.id, bpy.types.Object) and update.id.original.grelt_relief.pending:
            returned.append(update.id.original)
    # Objects whose settings changed in Edit Mode, back in Object Mode.
    for obj in returned:
        if obj.type != "MESH" or not obj.data.is_editmode:
            follow(obj)


@bpy.app.handlers.persistent
def forget_untouched(*_):
    _untouched.clear()
    _own_updates.clear()


def grid_of(mesh, read=False):
    """The mesh's GridFit; NotAGrid with the reason when it is none. read:
    its faces read back even if nothing reported a change (a mesh made since
    the last depsgraph update may lie where a removed one lay)."""
    # Asked on every redraw of a menu or panel: a mesh too big for any grid
    # is told so before its faces are read.
    if len(mesh.vertices) > grelt.GRID_MAX * grelt.GRID_MAX or \
            len(mesh.polygons) > (grelt.GRID_MAX - 1) * (grelt.GRID_MAX - 1):
        raise NotAGrid(f"the grid has more than {grelt.GRID_MAX} points along U or V")
    key = mesh.as_pointer()
    known = _fits.get(key)
    arrays = _arrays(mesh)
    if known is not None and key in _untouched and known[0][3] == arrays and not read:
        fit = known[1]
    else:
        corners = (_read(mesh.polygons, "loop_start", len(mesh.polygons), np.uint32),
                   _read(mesh.polygons, "loop_total", len(mesh.polygons), np.uint32),
                   _read(mesh.loops, "vertex_index", len(mesh.loops), np.uint32))
        if known is not None and known[0][3][:4] == arrays[:4] and _same_corners(known[0][:3], corners):
            fit = known[1]
            _fits[key] = (known[0][:3] + (arrays,), fit)
        else:
            try:
                fit = fit_grid(len(mesh.vertices), *corners, len(mesh.edges))
            except NotAGrid as reason:
                fit = reason
            remember(mesh, corners, fit)
        _untouched.add(key)
    _fits.move_to_end(key)
    if isinstance(fit, NotAGrid):
        raise NotAGrid(str(fit))  # a fresh one: a raised exception keeps its traceback
    return fit


def remember(mesh, corners, fit):
    corners = tuple(array.copy() for array in corners)  # the reads' arrays are read into again
    _fits[mesh.as_pointer()] = ((*corners, _arrays(mesh)), fit)
    while len(_fits) > 8:
        _fits.popitem(last=False)


def why_not(mesh):
    """"" when the relief can be applied to mesh, else the reason."""
    try:
        grid_of(mesh)
    except NotAGrid as reason:
        return f"the mesh is none of the four grids: {reason}"
    return ""


# ---- the unmoved points

@functools.lru_cache(maxsize=8)
def shape_points(kind, nu, nv):
    """grelt.shape, kept (read-only) for the next change."""
    points = grelt.shape(kind, nu, nv)
    points.flags.writeable = False
    return points


def stored_shape(mesh):
    """(kind, nu, nv) the add operator stored on mesh, checked for range and
    against the mesh's vertex count before anything is built from it."""
    kind, size = mesh.get(KIND_KEY), mesh.get(SIZE_KEY)
    if hasattr(size, "to_list"):
        size = size.to_list()
    if not isinstance(kind, str) or kind not in grelt.KINDS:
        raise ReliefError(f"the mesh's stored kind {kind!r} is none of {', '.join(grelt.KINDS)}")
    if not isinstance(size, list) or len(size) != 2 or not all(isinstance(count, int) for count in size):
        raise ReliefError(f"the mesh's stored grid size {size!r} is not two whole numbers")
    nu, nv = size
    least_u, least_v = grelt.MIN_SIZE[kind]
    if not (least_u <= nu <= grelt.GRID_MAX and least_v <= nv <= grelt.GRID_MAX):
        raise ReliefError(f"the mesh's stored grid size {nu} x {nv} is outside {least_u} x {least_v} to "
                          f"{grelt.GRID_MAX} x {grelt.GRID_MAX} for a {kind}")
    if grelt.mesh(kind, nu, nv).vertex_u.size != len(mesh.vertices):
        raise ReliefError(f"the mesh's stored grid size {nu} x {nv} does not match its {len(mesh.vertices)} "
                          "vertices")
    return kind, nu, nv


def _point_attribute(mesh, name, data_type):
    attribute = mesh.attributes.get(name)
    if attribute is None:
        return None
    if attribute.domain != "POINT" or attribute.data_type != data_type:
        raise ReliefError(f"the mesh's attribute {name} is not a {data_type} per vertex")
    return attribute


def keep_rest(mesh, positions, moving):
    """Keeps positions (V, 3) as the unmoved points and moving (V,) or None
    as the vertices that move; the shape the mesh was made as is forgotten."""
    rest = mesh.attributes.get(REST) or mesh.attributes.new(REST, "FLOAT_VECTOR", "POINT")
    rest.data.foreach_set("vector", np.ascontiguousarray(positions, dtype=np.float32).ravel())
    if moving is None:
        if MOVING in mesh.attributes:
            mesh.attributes.remove(mesh.attributes[MOVING])
    else:
        flags = mesh.attributes.get(MOVING) or mesh.attributes.new(MOVING, "BOOLEAN", "POINT")
        flags.data.foreach_set("value", moving)
    for key in (KIND_KEY, SIZE_KEY):
        if key in mesh:
            del mesh[key]
    _kept.pop(mesh.as_pointer(), None)


def remember_shape(mesh, grid, kept):
    """Marks a mesh the add operator built from grid as that shape, and
    remembers its grid without finding it again, and the arrays its relief
    was made in (kept) for its first change."""
    mesh[KIND_KEY] = grid.kind
    mesh[SIZE_KEY] = (grid.nu, grid.nv)
    corners = (grid.loop_start.astype(np.uint32), grid.loop_total.astype(np.uint32),
               grid.loop_vertex.astype(np.uint32))
    remember(mesh, corners, kept.fit)
    _kept[mesh.as_pointer()] = kept
    # Its faces are the grid's by construction; the update of its making is ours.
    _untouched.add(mesh.as_pointer())
    _own_updates.add(mesh.as_pointer())


# ---- the arrays a mesh's changes reuse

def _blocks(fit, most=4):
    """The vertices as at most `most` blocks of the grid, each a rectangle of
    grid points that are consecutive vertices row by row: [first vertex,
    end, u0, u1, v0, v1]; None when they are not (a mesh of Blender's own,
    numbered its way)."""
    u, v = fit.vertex_u, fit.vertex_v
    breaks = np.flatnonzero((np.diff(u) != 0) | (np.diff(v) != 1)) + 1
    blocks = []
    for start, stop in zip([0, *breaks.tolist()], [*breaks.tolist(), u.size]):
        row, first = int(u[start]), int(v[start])
        last = blocks[-1] if blocks else None
        if last and last[1] == start and last[3] == row and last[4:] == [first, first + stop - start]:
            last[1], last[3] = stop, row + 1
        else:
            blocks.append([start, stop, row, row + 1, first, first + stop - start])
            if len(blocks) > most:
                return None
    return blocks


class Kept:
    """A mesh's fit, its unmoved points and moving flags as the relief reads
    them, the relief (float64, nu x nv) and the vertex positions (float32)
    written from it; rest_source is what the unmoved points were read from
    (the stored shape, or the attribute's float32 values)."""

    def __init__(self, fit, rest, moving, rest_source):
        self.fit, self.rest, self.moving, self.rest_source = fit, rest, moving, rest_source
        self.moved = np.zeros_like(rest)
        self.positions = np.zeros((fit.vertex_u.size, 3), dtype=np.float32)
        self.blocks = _blocks(fit)
        if self.blocks is None:
            self.flat = (fit.vertex_u * fit.nv + fit.vertex_v).astype(np.intp)
            self.gathered = np.zeros((fit.vertex_u.size, 3))

    def vertex_positions(self):
        """The relief's points, one per vertex, rounded to single precision."""
        if self.blocks is not None:
            for start, stop, u0, u1, v0, v1 in self.blocks:
                np.copyto(self.positions[start:stop].reshape(u1 - u0, v1 - v0, 3), self.moved[u0:u1, v0:v1],
                          casting="same_kind")
        else:
            np.take(self.moved.reshape(-1, 3), self.flat, axis=0, out=self.gathered)
            np.copyto(self.positions, self.gathered, casting="same_kind")
        return self.positions


_kept = collections.OrderedDict()  # mesh pointer -> Kept


def kept_for(mesh, fit):
    """The mesh's Kept, made anew when its fit, unmoved points or moving
    flags are not those it was made with."""
    key = mesh.as_pointer()
    kept = _kept.get(key)
    rest = _point_attribute(mesh, REST, "FLOAT_VECTOR")
    moving = _point_attribute(mesh, MOVING, "BOOLEAN")
    if rest is not None:
        source = _read(rest.data, "vector", len(mesh.vertices) * 3, np.float32)
        same = kept is not None and kept.fit is fit and isinstance(kept.rest_source, np.ndarray) and \
            _equal(kept.rest_source, source)
        if not same:
            source = source.copy()
            points = source.reshape(-1, 3)[fit.vertex_at].astype(np.float64)
    else:
        if KIND_KEY not in mesh and SIZE_KEY not in mesh:
            raise ReliefError("the mesh keeps no unmoved points: apply the relief to it first")
        source = stored_shape(mesh)
        if (fit.kind, fit.nu, fit.nv) != source:
            raise ReliefError(f"the mesh is no longer the {source[1]} x {source[2]} {source[0]} it was made as")
        same = kept is not None and kept.fit is fit and kept.rest_source == source
        points = None if same else shape_points(*source)
    flags = None
    if moving is not None:
        flags = _read(moving.data, "value", len(mesh.vertices), bool)[fit.vertex_at]
    if same and (flags is None) == (kept.moving is None) and (flags is None or _equal(flags, kept.moving)):
        _kept.move_to_end(key)
        return kept
    kept = Kept(fit, kept.rest if same else points, flags, kept.rest_source if same else source)
    _kept[key] = kept
    while len(_kept) > 8:
        _kept.popitem(last=False)
    return kept


# ---- the relief

def relieved(points, kind, enabled, source, out=None):
    """grelt.apply with the settings on source (an operator or object.grelt_relief)."""
    return grelt.apply(points, kind, enabled=enabled, out=out, **settings.call_settings(source))


def set_positions(mesh, positions):
    """Writes the vertex positions, an update of this add-on's own."""
    mesh_build.set_vertex_positions(mesh, positions)
    _own_updates.add(mesh.as_pointer())


HANDLERS = ((bpy.app.handlers.depsgraph_update_post, depsgraph_updated),
            (bpy.app.handlers.undo_post, forget_untouched), (bpy.app.handlers.redo_post, forget_untouched),
            (bpy.app.handlers.load_post, forget_untouched))


def apply_again(obj):
    """Applies the object's relief settings to its mesh from the unmoved
    points; ReliefError, NotAGrid or grelt.GreltError, the mesh unchanged,
    when it cannot."""
    mesh = obj.data
    if mesh.library is not None:
        raise ReliefError("the mesh is linked from another file")
    kept = kept_for(mesh, grid_of(mesh))
    relieved(kept.rest, kept.fit.kind, kept.moving, obj.grelt_relief, out=kept.moved)
    set_positions(mesh, kept.vertex_positions())


_quiet = [False]
EDIT_MODE = "In Edit Mode: the relief follows these settings when Object Mode returns"


def follow(obj):
    """Applies obj's relief settings again, or says in its message why not
    (on an object that is no mesh, or a mesh in Edit Mode, which the relief
    then follows when Object Mode returns)."""
    carried = obj.grelt_relief
    said = ""
    if obj.type != "MESH":
        said = f"a Grelt Relief needs a mesh; this object is a{'n' if obj.type[0] in 'AEIOU' else ''} " \
               f"{obj.type.lower()}"
    elif obj.data.is_editmode:
        carried.pending, said = True, EDIT_MODE
    else:
        if carried.pending:  # a write is an update of the object: only when it changes
            carried.pending = False
        try:
            apply_again(obj)
        except (ReliefError, NotAGrid, grelt.GreltError) as error:
            said = message(error)
            print(f"Grelt Relief: {said}")
    if carried.message != said:
        carried.message = said


def _changed(self, context):
    if not _quiet[0] and self.active:
        follow(self.id_data)


def carries_relief(mesh):
    """Whether mesh already carries a relief: grelt's shape or kept unmoved
    points (the one relief of every object that shares the mesh)."""
    return KIND_KEY in mesh or REST in mesh.attributes


def why_carried(obj):
    """What Apply says on obj, whose mesh carries a relief."""
    if obj.grelt_relief.active:
        return "The mesh already carries a Grelt Relief"
    return "The mesh already carries the Grelt Relief of another object that shares it"


class GreltReliefSettings(bpy.types.PropertyGroup):
    """object.grelt_relief: the relief's settings (added by add_settings,
    once the library is loaded); changing one applies the relief again at
    once."""

    __annotations__ = {
        "active": bpy.props.BoolProperty(
            name="Relief", description="The object carries a Grelt Relief that follows these settings",
            default=False),
        "message": bpy.props.StringProperty(
            name="Message", description="Why the relief could not follow the last change"),
        "pending": bpy.props.BoolProperty(
            name="Pending", description="Settings changed in Edit Mode, to follow when Object Mode returns",
            default=False),
    }


def add_settings(cls):
    cls.__annotations__.update(settings.setting_properties(_changed))


def take_settings(obj, source):
    """The object carries a relief with source's settings, set without
    applying it again."""
    _quiet[0] = True
    try:
        settings.copy_settings(source, obj.grelt_relief)
        obj.grelt_relief.active = True
        obj.grelt_relief.message = ""
        obj.grelt_relief.pending = False
    finally:
        _quiet[0] = False
