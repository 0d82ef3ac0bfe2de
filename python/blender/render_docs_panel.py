"""Takes docs/images/blender-panel.png: Blender's window with a relief sphere
in the 3-D view and its settings in Object Properties > Grelt Relief. A
screenshot needs a window, so Blender runs with one, on a virtual display:

    T=$(mktemp -d) && BLENDER_USER_SCRIPTS=$T BLENDER_USER_CONFIG=$T xvfb-run -s "-screen 0 1600x900x24" \\
      blender --factory-startup --window-geometry 0 0 1600 900 --python python/blender/render_docs_panel.py -- \\
      build/demo/dist/grelt-relief-1.0.zip docs/images/blender-panel.png
"""

import os
import sys

import bpy

ZIP, OUT = (os.path.abspath(path) for path in sys.argv[sys.argv.index("--") + 1:])

bpy.ops.preferences.addon_install(filepath=ZIP)
bpy.ops.preferences.addon_enable(module="grelt_relief")
bpy.context.preferences.view.show_splash = False

for obj in list(bpy.data.objects):
    if obj.type == "MESH":
        bpy.data.objects.remove(obj)


def window_area(kind):
    window = bpy.context.window_manager.windows[0]
    for area in window.screen.areas:
        if area.type == kind:
            return window, area
    return window, None


def stage():
    bpy.ops.mesh.grelt_relief_add(shape="SPHERE", size_u=129, size_v=65, height=24, scale=4, persistence=0.5,
                                  seed=7, seamless=True)
    obj = bpy.context.active_object
    obj.grelt_relief.height = 32  # set on the object: the relief follows at once
    window, view = window_area("VIEW_3D")
    for space in view.spaces:
        if space.type == "VIEW_3D":
            space.shading.type = "SOLID"
            space.overlay.show_floor = False
            space.region_3d.view_distance = 4.2
    with bpy.context.temp_override(window=window, area=view,
                                   region=next(r for r in view.regions if r.type == "WINDOW")):
        bpy.ops.view3d.view_selected()
    return None


def fold_transform():
    # The object's Transform panel starts folded, so the editor shows the
    # panels down to Grelt Relief.
    transform = bpy.types.OBJECT_PT_transform
    bpy.utils.unregister_class(transform)
    transform.bl_options = {"DEFAULT_CLOSED"}
    bpy.utils.register_class(transform)


def show_object_tab():
    # Only after a redraw does the properties editor know the new object.
    window = bpy.context.window_manager.windows[0]
    for area in window.screen.areas:
        if area.type == "PROPERTIES":
            area.spaces[0].context = "OBJECT"
            area.tag_redraw()


def shoot():
    window, _ = window_area("VIEW_3D")
    with bpy.context.temp_override(window=window):
        bpy.ops.screen.screenshot(filepath=OUT)
    bpy.ops.wm.quit_blender()


bpy.app.timers.register(stage, first_interval=1.0)
fold_transform()
bpy.app.timers.register(show_object_tab, first_interval=4.0)
bpy.app.timers.register(shoot, first_interval=6.5)
