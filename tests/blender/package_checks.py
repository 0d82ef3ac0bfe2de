"""Inside Blender: the add-on from a package's files (the .deb unpacked with
dpkg -x under ROOT), installed from its zip with no preference set and
GRELT_PLUGIN unset, finds the plug-in the same package installed. The places
it looks in lie under ROOT here, as they would under / on a machine the
package is installed on; where none holds the plug-in, the message lists the
places and names the preference.

    blender -b --factory-startup --python package_checks.py -- ROOT SCRATCH
"""

import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blender_checks import check, clear_scene, finish, install_addon, operator_error  # noqa: E402

ROOT, SCRATCH = sys.argv[sys.argv.index("--") + 1:]
ZIP = os.path.join(ROOT, "usr/share/doc/grelt/grelt-relief-1.0.zip")
check(os.path.isfile(ZIP), "the package holds the add-on's zip")
prefs = install_addon(ZIP)
check(prefs.plugin_path == "" and "GRELT_PLUGIN" not in os.environ, "no preference and no GRELT_PLUGIN")
from grelt_relief import preferences  # noqa: E402

check(preferences.LIBRARY_DIR == "/usr/lib" and preferences.LIBRARY_DIRS[1:] == ["/usr/lib", "/usr/local/lib"],
      f"the zip names the package's library folder ({preferences.LIBRARY_DIR}; {preferences.LIBRARY_DIRS[1:]})")
carried = preferences.LIBRARY_DIRS[0]
preferences.LIBRARY_DIRS[1:] = [ROOT + folder for folder in preferences.LIBRARY_DIRS[1:]]
clear_scene()
result = bpy.ops.mesh.grelt_relief_add(shape="SHEET", size_u=9, size_v=9)
check(result == {"FINISHED"}, "a relief is added with the package's plug-in")
check(preferences.plugin_given() == os.path.join(ROOT, "usr/lib/libGrelt.so"),
      f"the plug-in found is the package's ({preferences.plugin_given()})")

# No plug-in where the add-on looks: the places tried and the preference.
empty = os.path.join(SCRATCH, "empty")
os.mkdir(empty)
preferences.LIBRARY_DIRS[:] = [carried, empty]
said = operator_error(lambda: bpy.ops.mesh.grelt_relief_add(shape="SHEET", size_u=9, size_v=9))
check(f"plug-in not found: looked for {carried}/libGrelt.so" in said and f"{empty}/libGrelt.so" in said
      and "set Edit \u25b8 Preferences \u25b8 Add-ons \u25b8 Grelt Relief \u25b8 Plug-in" in said,
      f"not found: the places tried and the preference ({said!r})")

finish()
