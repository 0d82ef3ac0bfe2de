"""Inside Blender with a window (undo needs one): a setting of
object.grelt_relief changed as the panel changes it is one undo step; undo
brings back the relief and the setting, redo the new ones. Writes "passed"
or the failures to RESULT, then quits.

    xvfb-run blender --factory-startup --python undo_checks.py -- ZIP PLUGIN RESULT
"""

import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import blender_checks  # noqa: E402
from blender_checks import check, install_addon, positions, same_singles  # noqa: E402

ZIP, PLUGIN, RESULT = sys.argv[sys.argv.index("--") + 1:]
install_addon(ZIP)
# Quitting saves the session: into the scratch folder, not the machine's /tmp.
bpy.context.preferences.filepaths.temporary_directory = os.path.dirname(RESULT)
NAME = "Grelt Sheet"


def window_override():
    window = bpy.context.window_manager.windows[0]
    area = next(area for area in window.screen.areas if area.type == "VIEW_3D")
    region = next(region for region in area.regions if region.type == "WINDOW")
    return bpy.context.temp_override(window=window, area=area, region=region)


def run():
    try:
        with window_override():
            # Called as the menu calls it: with its undo step.
            bpy.ops.mesh.grelt_relief_add("EXEC_DEFAULT", True, shape="SHEET", size_u=20, size_v=20, height=40,
                                          seed=3)
            added = positions(bpy.data.objects[NAME].data).copy()
            bpy.data.objects[NAME].grelt_relief.seed = 4
            bpy.ops.ed.undo_push(message="Seed")
            changed = positions(bpy.data.objects[NAME].data).copy()
            check(not same_singles(changed, added), "the new seed moved the vertices")
            bpy.ops.ed.undo()
            obj = bpy.data.objects[NAME]
            check(obj.grelt_relief.seed == 3 and same_singles(positions(obj.data), added),
                  "undo brings back the seed and its relief")
            bpy.ops.ed.redo()
            obj = bpy.data.objects[NAME]
            check(obj.grelt_relief.seed == 4 and same_singles(positions(obj.data), changed),
                  "redo brings back the new seed and its relief")
            bpy.ops.ed.undo()
            bpy.ops.ed.undo()
            check(NAME not in bpy.data.objects, "undoing the add takes the object away")
    except Exception as error:  # noqa: BLE001  (reported, so the runner sees it)
        check(False, f"raised {error!r}")
    with open(RESULT, "w", encoding="utf-8") as file:
        file.write("\n".join(blender_checks.failures) if blender_checks.failures else "passed")
    bpy.ops.wm.quit_blender()


bpy.app.timers.register(run, first_interval=1.0)
