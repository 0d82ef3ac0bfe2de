"""Add > Mesh > Grelt Relief, and Apply Grelt Relief on any mesh whose faces
form one of the four grids."""

import bpy
import numpy as np
from bpy_extras import object_utils

from . import mesh_build, relief, settings
from .grid_fit import GridFit, NotAGrid
from .module import grelt

SHAPES = [
    ("SPHERE", "Sphere", "Unit sphere; U runs east, V from the south pole to the north pole"),
    ("TORUS", "Torus", "Major radius 1, minor radius 0.4; U around the axis, V around the tube"),
    ("SHEET", "Sheet", "Flat square cells, the longer side from -1 to 1"),
    ("TUBE", "Tube", "Radius 0.6, from z = -1 to 1; U around, V along"),
]


def _shape_changed(self, context):
    self.size_u, self.size_v = grelt.DEFAULT_SIZE[self.shape.lower()]


class ReliefSettings:
    """The settings of one call, as operator properties: the redo panel tunes
    them. Their annotations are added at registration (add_settings), once
    the library that gives their ranges is loaded."""

    def draw_settings(self, layout):
        settings.draw_settings(layout, self)


def add_settings(cls):
    cls.__annotations__.update(settings.setting_properties())
    if cls is MESH_OT_grelt_relief_add:
        for name, axis, default in (("size_u", "U", 97), ("size_v", "V", 49)):
            cls.__annotations__[name] = bpy.props.IntProperty(
                name=axis, description=f"Points along {axis}", default=default, min=grelt.GRID_MIN,
                max=grelt.GRID_MAX)


class MESH_OT_grelt_relief_add(ReliefSettings, object_utils.AddObjectHelper, bpy.types.Operator):
    """Add a sphere, torus, sheet or tube grid with grelt's relief"""

    bl_idname = "mesh.grelt_relief_add"
    bl_label = "Grelt Relief"
    bl_options = {"REGISTER", "UNDO"}

    __annotations__ = {
        "shape": bpy.props.EnumProperty(name="Shape", items=SHAPES, default="SPHERE", update=_shape_changed),
        # and size_u, size_v, within the library's grid limits (add_settings)
    }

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
        shape = (kind, self.size_u, self.size_v)
        try:
            grid = grelt.mesh(*shape)
            kept = relief.Kept(GridFit(kind, grid.vertex_of), relief.shape_points(*shape), None, shape)
            relief.relieved(kept.rest, kind, None, self, out=kept.moved)
        except grelt.GreltError as error:
            self.report({"ERROR"}, f"Grelt Relief: {relief.message(error)}")
            return {"CANCELLED"}
        mesh = mesh_build.build_mesh(f"Grelt {kind.capitalize()}", grid, kept.vertex_positions())
        relief.remember_shape(mesh, grid, kept)
        obj = object_utils.object_data_add(context, mesh, operator=self)
        relief.take_settings(obj, self)
        return {"FINISHED"}


class MESH_OT_grelt_relief_apply(ReliefSettings, bpy.types.Operator):
    """Apply Grelt Relief on a mesh whose faces form one of the four grids"""

    bl_idname = "mesh.grelt_relief_apply"
    # The tooltip, one line (a docstring's line break would show in it).
    bl_description = ("Give a grid mesh (a grid, an uncapped cylinder, a torus, a UV sphere) grelt's relief, "
                      "on its current shape; the settings then stay on the object")
    bl_label = "Apply Grelt Relief"
    bl_options = {"REGISTER", "UNDO"}

    __annotations__ = {
        "only_selected": bpy.props.BoolProperty(
            name="Selected Only", description="Move only the selected vertices (the others stay as they are)",
            default=False),
        # A mesh carries one relief: applying on one that has it asks which.
        "on_relief": bpy.props.EnumProperty(
            name="On a Relief", default="ASK", items=[
                ("ASK", "Ask", "On a mesh that carries a relief, do nothing and say so"),
                ("REST", "From Unmoved Points",
                 "Make the mesh's relief anew from its unmoved points with these settings (the vertices it "
                 "moves stay those it moved), for every object that shares the mesh"),
                ("SURFACE", "On Current Surface",
                 "Take the surface as it is now, relief and edits included, as the new unmoved points and give "
                 "it a relief on top"),
            ]),
    }

    @classmethod
    def description(cls, context, properties):
        obj = context.active_object
        if obj is not None and obj.type == "MESH" and relief.carries_relief(obj.data):
            return (f"{relief.why_carried(obj)}. Apply asks whether to make it anew from its unmoved points "
                    "or to give the surface as it is a relief on top")
        return cls.bl_description

    @classmethod
    def poll(cls, context):
        obj = context.active_object
        reason = ""
        if obj is None or obj.type != "MESH":
            reason = "The active object is not a mesh"
        elif obj.data.library is not None:
            reason = "The mesh is linked from another file"
        elif obj.mode != "EDIT":
            reason = relief.why_not(obj.data)
            reason = reason[:1].upper() + reason[1:]
        if reason and hasattr(cls, "poll_message_set"):
            cls.poll_message_set(reason)
        return not reason

    def invoke(self, context, event):
        # The redo panel starts from the settings the object already has.
        obj = context.active_object
        if obj.grelt_relief.active:
            settings.copy_settings(obj.grelt_relief, self)
        if relief.carries_relief(obj.data) and self.on_relief == "ASK":
            # Say so, and offer the two ways on: anew, the safe one, first.
            self.on_relief = "REST"
            return context.window_manager.invoke_props_dialog(self, width=420)
        return self.execute(context)

    def draw(self, context):
        layout = self.layout
        if relief.carries_relief(context.active_object.data):
            layout.label(text=relief.why_carried(context.active_object) + ".", icon="INFO")
            layout.prop(self, "on_relief", expand=True)
        self.draw_settings(layout)
        layout.prop(self, "only_selected")

    def execute(self, context):
        obj = context.active_object
        editing = obj.mode == "EDIT"
        if editing:
            bpy.ops.object.mode_set(mode="OBJECT")
        try:
            return self._apply(context, obj)
        finally:
            if editing:
                bpy.ops.object.mode_set(mode="EDIT")

    def _apply(self, context, obj):
        mesh = obj.data
        # One mesh, one relief: applied again as it is, a relief would stack
        # on the relief, and on a mesh shared with another object overwrite
        # its unmoved points; so only where asked to.
        if relief.carries_relief(mesh) and self.on_relief != "SURFACE":
            if self.on_relief == "ASK":
                self.report({"ERROR"}, f"Grelt Relief: {relief.why_carried(obj)}: change its settings in Object "
                                       "Properties \u25b8 Grelt Relief, or apply with On a Relief set to From "
                                       "Unmoved Points or On Current Surface")
                return {"CANCELLED"}
            relief.take_settings(obj, self)
            relief.follow(obj)
            if obj.grelt_relief.message:
                self.report({"ERROR"}, f"Grelt Relief: {obj.grelt_relief.message}")
                return {"CANCELLED"}
            return {"FINISHED"}
        try:
            fit = relief.grid_of(mesh, read=True)
        except NotAGrid as reason:
            self.report({"ERROR"}, f"Grelt Relief: the mesh is none of the four grids: {reason}")
            return {"CANCELLED"}
        positions = mesh_build.vertex_positions(mesh)
        moving = None
        if self.only_selected:
            moving = np.empty(len(mesh.vertices), dtype=bool)
            mesh.vertices.foreach_get("select", moving)
        try:
            moved = relief.relieved(positions[fit.vertex_at].astype(np.float64), fit.kind,
                                    None if moving is None else moving[fit.vertex_at], self)
        except grelt.GreltError as error:
            self.report({"ERROR"}, f"Grelt Relief: {relief.message(error)}")
            return {"CANCELLED"}
        relief.keep_rest(mesh, positions, moving)
        relief.set_positions(mesh, moved[fit.vertex_u, fit.vertex_v])
        relief.take_settings(obj, self)
        return {"FINISHED"}
