"""The relief that lives on an object: its settings (object.grelt_relief),
the unmoved points kept with its mesh, and the relief applied again from them
whenever a setting changes.

The unmoved points: a mesh the add operator made is grelt's shape, named by
the mesh's custom properties grelt_kind and grelt_size (so it comes back in
double precision, bit for bit); a mesh the relief was applied to keeps its
own coordinates from before in the point attribute .grelt_rest, and the
vertices that were to move, when only the selection was, in .grelt_moving.
Which grid point each vertex is comes from the mesh's connectivity
(grid_fit), found once per mesh and topology."""

import collections
import functools

import bpy
import numpy as np

from . import mesh_build, settings
from .grid_fit import GridFit, NotAGrid, fit_grid
from .module import grelt, rules
from .preferences import PREFERENCE, plugin_given

KIND_KEY, SIZE_KEY = "grelt_kind", "grelt_size"
REST, MOVING = ".grelt_rest", ".grelt_moving"


class ReliefError(Exception):
    """Why the relief cannot be applied to a mesh."""


def message(error):
    """One line for the status bar or the panel."""
    text = str(error)
    if isinstance(error, grelt.PluginError) and PREFERENCE not in text:
        text += f" (set {PREFERENCE})"
    return text


# ---- which grid a mesh is, found once per mesh and topology

_fits = collections.OrderedDict()  # mesh pointer -> (face corners, GridFit or NotAGrid)


def _same_corners(a, b):
    return all(x.shape == y.shape and np.array_equal(x, y) for x, y in zip(a, b))


def grid_of(mesh):
    """The mesh's GridFit; NotAGrid with the reason when it is none."""
    # Asked on every redraw of a menu or panel: a mesh too big for any grid
    # is told so before its faces are read.
    if len(mesh.vertices) > grelt.GRID_MAX * grelt.GRID_MAX or \
            len(mesh.polygons) > (grelt.GRID_MAX - 1) * (grelt.GRID_MAX - 1):
        raise NotAGrid(f"the grid has more than {grelt.GRID_MAX} points along U or V")
    corners = mesh_build.face_corners(mesh)
    key = mesh.as_pointer()
    known = _fits.get(key)
    if known is not None and known[0][3] == (len(mesh.vertices), len(mesh.edges)) and \
            _same_corners(known[0][:3], corners):
        _fits.move_to_end(key)
        fit = known[1]
    else:
        try:
            fit = fit_grid(len(mesh.vertices), *corners, len(mesh.edges))
        except NotAGrid as reason:
            fit = reason
        remember(mesh, corners, fit)
    if isinstance(fit, NotAGrid):
        raise NotAGrid(str(fit))  # a fresh one: a raised exception keeps its traceback
    return fit


def remember(mesh, corners, fit):
    _fits[mesh.as_pointer()] = ((*corners, (len(mesh.vertices), len(mesh.edges))), fit)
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
    """grelt.shape, kept (in memory of its own) for the next change."""
    points = np.array(grelt.shape(kind, nu, nv))
    points.flags.writeable = False
    return points


def _vertex_count(kind, nu, nv):
    """How many vertices a kind's grid has, welded as grelt.mesh welds."""
    return {"sheet": nu * nv, "tube": (nu - 1) * nv, "torus": (nu - 1) * (nv - 1),
            "sphere": (nu - 1) * (nv - 2) + 2}[kind]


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
    least_u, least_v = rules.SHAPES[kind][2]
    if not (least_u <= nu <= grelt.GRID_MAX and least_v <= nv <= grelt.GRID_MAX):
        raise ReliefError(f"the mesh's stored grid size {nu} x {nv} is outside {least_u} x {least_v} to "
                          f"{grelt.GRID_MAX} x {grelt.GRID_MAX} for a {kind}")
    if _vertex_count(kind, nu, nv) != len(mesh.vertices):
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


def rest_points(mesh, fit):
    """The unmoved grid points, float64 (nu, nv, 3)."""
    rest = _point_attribute(mesh, REST, "FLOAT_VECTOR")
    if rest is not None:
        co = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
        rest.data.foreach_get("vector", co)
        return co.reshape(-1, 3)[fit.vertex_at].astype(np.float64)
    if KIND_KEY not in mesh and SIZE_KEY not in mesh:
        raise ReliefError("the mesh keeps no unmoved points: apply the relief to it first")
    kind, nu, nv = stored_shape(mesh)
    if (fit.kind, fit.nu, fit.nv) != (kind, nu, nv):
        raise ReliefError(f"the mesh is no longer the {nu} x {nv} {kind} it was made as")
    return shape_points(kind, nu, nv)


def moving_points(mesh, fit):
    """The grid's Enabled flags (nu, nv), or None: every point moves."""
    moving = _point_attribute(mesh, MOVING, "BOOLEAN")
    if moving is None:
        return None
    flags = np.empty(len(mesh.vertices), dtype=bool)
    moving.data.foreach_get("value", flags)
    return flags[fit.vertex_at]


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


def remember_shape(mesh, grid):
    """Marks a mesh the add operator built from grid as that shape, and
    remembers its grid without finding it again."""
    mesh[KIND_KEY] = grid.kind
    mesh[SIZE_KEY] = (grid.nu, grid.nv)
    corners = (grid.loop_start.astype(np.uint32), grid.loop_total.astype(np.uint32),
               grid.loop_vertex.astype(np.uint32))
    remember(mesh, corners, GridFit(grid.kind, grid.vertex_of))


# ---- the relief

def relieved(points, kind, enabled, source, context=None):
    """grelt.apply with the settings on source (an operator or object.grelt_relief)."""
    return grelt.apply(points, kind, enabled=enabled, plugin=plugin_given(context),
                       **settings.call_settings(source))


def apply_again(obj, context=None):
    """Applies the object's relief settings to its mesh from the unmoved
    points; ReliefError, NotAGrid or grelt.GreltError, the mesh unchanged,
    when it cannot."""
    mesh = obj.data
    if mesh.library is not None:
        raise ReliefError("the mesh is linked from another file")
    if mesh.is_editmode:
        raise ReliefError("the relief follows its settings in Object Mode")
    fit = grid_of(mesh)
    moved = relieved(rest_points(mesh, fit), fit.kind, moving_points(mesh, fit), obj.grelt_relief, context)
    mesh_build.set_vertex_positions(mesh, moved[fit.vertex_u, fit.vertex_v])


_quiet = [False]


def _changed(self, context):
    if _quiet[0] or not self.active:
        return
    try:
        apply_again(self.id_data, context)
    except (ReliefError, NotAGrid, grelt.GreltError) as error:
        self.message = message(error)
        print(f"Grelt Relief: {self.message}")
    else:
        if self.message:
            self.message = ""


class GreltReliefSettings(bpy.types.PropertyGroup):
    """object.grelt_relief: the relief's settings; changing one applies the
    relief again at once."""

    __annotations__ = {
        **settings.setting_properties(_changed),
        "active": bpy.props.BoolProperty(
            name="Relief", description="The object carries a Grelt Relief that follows these settings",
            default=False),
        "message": bpy.props.StringProperty(
            name="Message", description="Why the relief could not follow the last change"),
    }


def take_settings(obj, source):
    """The object carries a relief with source's settings, set without
    applying it again."""
    _quiet[0] = True
    try:
        settings.copy_settings(source, obj.grelt_relief)
        obj.grelt_relief.active = True
        obj.grelt_relief.message = ""
    finally:
        _quiet[0] = False
