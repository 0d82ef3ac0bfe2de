"""Object properties > Grelt Relief: the object's relief settings, applied
again at once when one changes."""

import bpy

from . import relief, settings
from .operators import MESH_OT_grelt_relief_apply


class OBJECT_PT_grelt_relief(bpy.types.Panel):
    bl_label = "Grelt Relief"
    bl_space_type = "PROPERTIES"
    bl_region_type = "WINDOW"
    bl_context = "object"

    @classmethod
    def poll(cls, context):
        return context.object is not None and context.object.type == "MESH"

    def draw(self, context):
        layout = self.layout
        layout.use_property_split = True
        carried = context.object.grelt_relief
        if not carried.active:
            if relief.carries_relief(context.object.data):
                layout.label(text=relief.why_carried(context.object), icon="INFO")
            layout.operator(MESH_OT_grelt_relief_apply.bl_idname)
            return
        settings.draw_settings(layout.column(), carried)
        if carried.message:
            layout.label(text=carried.message, icon="ERROR")
