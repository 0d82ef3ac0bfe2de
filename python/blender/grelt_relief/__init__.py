"""Grelt Relief: grelt's noisy relief on a sphere, torus, sheet or tube grid,
added from Add > Mesh, or applied to any mesh whose faces form one of those
grids; the settings stay on the object and the relief follows them. The
same bits as the host's plug-in gives, through the C library
libgrelt-relief, on every core."""

bl_info = {
    "name": "Grelt Relief",
    "description": "Sphere, torus, sheet and tube grids with grelt's noisy relief",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "View3D > Add > Mesh > Grelt Relief; Object > Apply Grelt Relief; Object Properties",
    "category": "Add Mesh",
}

import bpy

try:
    import numpy  # noqa: F401
except ImportError:
    raise ImportError("Grelt Relief needs NumPy in Blender's Python: install Debian's python3-numpy") from None

from . import operators, panel, preferences, relief

# Registered once the library is loaded: their settings' ranges are its.
_RELIEF_CLASSES = (relief.GreltReliefSettings, operators.MESH_OT_grelt_relief_add,
                   operators.MESH_OT_grelt_relief_apply, panel.OBJECT_PT_grelt_relief)
_registered = []


def _add_menu(self, context):
    self.layout.operator(operators.MESH_OT_grelt_relief_add.bl_idname, text="Grelt Relief", icon="MESH_UVSPHERE")


def _apply_menu(self, context):
    self.layout.separator()
    self.layout.operator(operators.MESH_OT_grelt_relief_apply.bl_idname, text="Apply Grelt Relief")


def _register_relief():
    if _registered:
        return
    relief.add_settings(relief.GreltReliefSettings)
    for cls in (operators.MESH_OT_grelt_relief_add, operators.MESH_OT_grelt_relief_apply):
        operators.add_settings(cls)
    for cls in _RELIEF_CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.Object.grelt_relief = bpy.props.PointerProperty(type=relief.GreltReliefSettings)
    bpy.types.VIEW3D_MT_mesh_add.append(_add_menu)
    bpy.types.VIEW3D_MT_object.append(_apply_menu)
    bpy.types.VIEW3D_MT_edit_mesh_vertices.append(_apply_menu)
    for handlers, handler in relief.HANDLERS:
        handlers.append(handler)
    _registered.append(True)


def register():
    # The preference first: it names the library; the rest once that loads
    # (now, or when the preference is set to a library that does).
    bpy.utils.register_class(preferences.GreltReliefPreferences)
    preferences.on_loaded[:] = [_register_relief]
    preferences.load()


def unregister():
    if _registered:
        for handlers, handler in relief.HANDLERS:
            if handler in handlers:
                handlers.remove(handler)
        bpy.types.VIEW3D_MT_edit_mesh_vertices.remove(_apply_menu)
        bpy.types.VIEW3D_MT_object.remove(_apply_menu)
        bpy.types.VIEW3D_MT_mesh_add.remove(_add_menu)
        del bpy.types.Object.grelt_relief
        for cls in reversed(_RELIEF_CLASSES):
            bpy.utils.unregister_class(cls)
        _registered.clear()
    preferences.on_loaded.clear()
    bpy.utils.unregister_class(preferences.GreltReliefPreferences)
