"""Add > Mesh > Grelt Relief, and the relief applied again to such a mesh."""

import struct

import bpy
import numpy as np
from bpy_extras import object_utils

from .grid_mesh import GridMesh
from .module import grelt
from .preferences import plugin_given

SHAPES = [
    ("SPHERE", "Sphere", "Unit sphere; U runs east, V from the south pole to the north pole"),
    ("TORUS", "Torus", "Major radius 1, minor radius 0.4; U around the axis, V around the tube"),
    ("SHEET", "Sheet", "Flat square cells, the longer side from -1 to 1"),
    ("TUBE", "Tube", "Radius 0.6, from z = -1 to 1; U around, V along"),
]

# Where the add-on keeps a mesh's grid layout: per vertex, the grid index of
# its point; on the mesh, the kind and the grid's size.
U_ATTRIBUTE, V_ATTRIBUTE = "grelt_u", "grelt_v"
KIND_KEY, SIZE_KEY = "grelt_kind", "grelt_size"


def persistence_text(value):
    """The shortest decimal that gives back the single-precision value
    Blender keeps, so 0.65 is handed over as "0.65", as grelt is given it."""
    single = struct.unpack("<f", struct.pack("<f", value))[0]
    for digits in range(1, 10):
        text = f"{single:.{digits}g}"
        if struct.unpack("<f", struct.pack("<f", float(text)))[0] == single:
            return text
    return repr(single)


def _shape_changed(self, context):
    self.size_u, self.size_v = grelt.DEFAULT_SIZE[self.shape.lower()]


class ReliefSettings:
    """The settings of one call, as operator properties: the redo panel tunes them."""

    height: bpy.props.IntProperty(
        name="Height", description="Span of the relief, in 1/128 of a unit", default=24, min=0, max=128)
    offset: bpy.props.IntProperty(
        name="Offset", description="Shift of the relief along the normals, in 1/128 of a unit",
        default=0, min=-128, max=128)
    scale: bpy.props.IntProperty(
        name="Scale", description="Base period of the noise, in grid steps", default=4, min=1, max=20)
    persistence: bpy.props.FloatProperty(
        name="Persistence", description="Amplitude ratio between octaves", default=0.5, min=0.1, max=0.9,
        step=1, precision=2)
    seed: bpy.props.IntProperty(
        name="Seed", description="The same seed, settings and grid give the same relief, bit for bit",
        default=1, min=-2147483648, max=2147483647)
    seamless: bpy.props.BoolProperty(
        name="Seamless", description="The noise wraps around the seams and settles at a sphere's poles",
        default=False)

    def relief(self, context, points, kind, enabled=None):
        """points moved by the plug-in; GreltError when it cannot be done."""
        return grelt.apply(points, kind, enabled=enabled, height=self.height, offset=self.offset,
                           scale=self.scale, persistence=persistence_text(self.persistence), seed=self.seed,
                           seamless=self.seamless, plugin=plugin_given(context))

    def draw_settings(self, layout):
        for name in ("height", "offset", "scale", "persistence", "seed", "seamless"):
            layout.prop(self, name)


def build_mesh(name, grid, positions):
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata(positions.tolist(), [], grid.faces)
    mesh.vertices.foreach_set("co", positions.astype(np.float32).ravel())
    mesh.polygons.foreach_set("use_smooth", np.ones(len(mesh.polygons), dtype=bool))
    mesh.uv_layers.new(name="UVMap").data.foreach_set("uv", grid.loop_uvs())
    for attribute, values in ((U_ATTRIBUTE, grid.vertex_u), (V_ATTRIBUTE, grid.vertex_v)):
        mesh.attributes.new(attribute, "INT", "POINT").data.foreach_set("value", values.astype(np.int32))
    mesh[KIND_KEY] = grid.kind
    mesh[SIZE_KEY] = (grid.nu, grid.nv)
    mesh.update()
    return mesh


class MESH_OT_grelt_relief_add(ReliefSettings, object_utils.AddObjectHelper, bpy.types.Operator):
    """Add a sphere, torus, sheet or tube grid with the grelt plug-in's relief"""

    bl_idname = "mesh.grelt_relief_add"
    bl_label = "Grelt Relief"
    bl_options = {"REGISTER", "UNDO"}

    shape: bpy.props.EnumProperty(name="Shape", items=SHAPES, default="SPHERE", update=_shape_changed)
    size_u: bpy.props.IntProperty(name="U", description="Points along U", default=97, min=2, max=257)
    size_v: bpy.props.IntProperty(name="V", description="Points along V", default=49, min=2, max=257)

    def draw(self, context):
        layout = self.layout
        layout.prop(self, "shape")
        row = layout.row(align=True)
        row.prop(self, "size_u")
        row.prop(self, "size_v")
        self.draw_settings(layout)
        layout.prop(self, "align")
        layout.prop(self, "location")
        layout.prop(self, "rotation")

    def execute(self, context):
        kind = self.shape.lower()
        least_u, least_v = grelt.MIN_SIZE[kind]
        if self.size_u < least_u or self.size_v < least_v:
            self.size_u, self.size_v = max(self.size_u, least_u), max(self.size_v, least_v)
            self.report({"WARNING"}, f"A {kind} needs at least {least_u} x {least_v} points")
        try:
            points = self.relief(context, grelt.shape(kind, self.size_u, self.size_v), kind)
        except grelt.GreltError as error:
            self.report({"ERROR"}, f"Grelt Relief: {error}")
            return {"CANCELLED"}
        grid = GridMesh(kind, self.size_u, self.size_v)
        mesh = build_mesh(f"Grelt {kind.capitalize()}", grid, grid.vertex_positions(points))
        object_utils.object_data_add(context, mesh, operator=self)
        return {"FINISHED"}


def grid_layout(mesh):
    """The GridMesh of a mesh this add-on made, or the reason it has none."""
    kind, size = mesh.get(KIND_KEY), mesh.get(SIZE_KEY)
    if kind not in grelt.KINDS or size is None or len(size) != 2:
        return None, "the mesh was not made by Grelt Relief"
    if U_ATTRIBUTE not in mesh.attributes or V_ATTRIBUTE not in mesh.attributes:
        return None, "the mesh has lost its grid layout attributes"
    grid = GridMesh(kind, int(size[0]), int(size[1]))
    count = len(mesh.vertices)
    if count != grid.vertex_u.size:
        return None, f"the mesh has {count} vertices where its grid has {grid.vertex_u.size}"
    return grid, ""


class MESH_OT_grelt_relief_apply(ReliefSettings, bpy.types.Operator):
    """Give a Grelt Relief mesh the plug-in's relief again, on its current shape"""

    bl_idname = "mesh.grelt_relief_apply"
    bl_label = "Apply Grelt Relief"
    bl_options = {"REGISTER", "UNDO"}

    only_selected: bpy.props.BoolProperty(
        name="Selected Only", description="Move only the selected vertices (the others stay as they are)",
        default=False)

    @classmethod
    def poll(cls, context):
        obj = context.active_object
        return obj is not None and obj.type == "MESH" and KIND_KEY in obj.data

    def draw(self, context):
        self.draw_settings(self.layout)
        self.layout.prop(self, "only_selected")

    def execute(self, context):
        obj = context.active_object
        editing = obj.mode == "EDIT"
        if editing:
            bpy.ops.object.mode_set(mode="OBJECT")
        try:
            return self._apply(context, obj.data)
        finally:
            if editing:
                bpy.ops.object.mode_set(mode="EDIT")

    def _apply(self, context, mesh):
        grid, why_not = grid_layout(mesh)
        if grid is None:
            self.report({"ERROR"}, f"Grelt Relief: {why_not}")
            return {"CANCELLED"}
        count = len(mesh.vertices)
        positions = np.empty(count * 3, dtype=np.float32)
        mesh.vertices.foreach_get("co", positions)
        at_u, at_v = np.empty(count, dtype=np.int32), np.empty(count, dtype=np.int32)
        mesh.attributes[U_ATTRIBUTE].data.foreach_get("value", at_u)
        mesh.attributes[V_ATTRIBUTE].data.foreach_get("value", at_v)
        vertex_at = np.full((grid.nu, grid.nv), -1, dtype=np.int64)
        inside = (at_u >= 0) & (at_u < grid.nu) & (at_v >= 0) & (at_v < grid.nv)
        if inside.all():
            vertex_at[at_u, at_v] = np.arange(count)
        if not inside.all() or (vertex_at[grid.vertex_u, grid.vertex_v] < 0).any():
            self.report({"ERROR"}, "Grelt Relief: the mesh's grid layout attributes do not match its grid")
            return {"CANCELLED"}
        # Every grid point, seam twins and pole copies included, from the vertex of its original.
        of_point = vertex_at[grid.vertex_u[grid.vertex_of], grid.vertex_v[grid.vertex_of]]
        points = positions.reshape(count, 3)[of_point].astype(np.float64)
        enabled = None
        if self.only_selected:
            selected = np.empty(count, dtype=bool)
            mesh.vertices.foreach_get("select", selected)
            enabled = selected[of_point]
        try:
            moved = self.relief(context, points, grid.kind, enabled)
        except grelt.GreltError as error:
            self.report({"ERROR"}, f"Grelt Relief: {error}")
            return {"CANCELLED"}
        mesh.vertices.foreach_set("co", moved[at_u, at_v].astype(np.float32).ravel())
        mesh.update()
        return {"FINISHED"}
