"""Inside Blender: the add-on from a package's files (the .deb unpacked with
dpkg -x under ROOT), installed from its zip with no preference set and
GRELT_LIBRARY unset, finds the library the same package installed. The
places it looks in lie under ROOT here, as they would under / on a machine
the package is installed on; where none holds the library, the preferences
list the places and name the preference, and the add-on's operators wait
for it.

    blender -b --factory-startup --python package_checks.py -- ROOT SCRATCH
"""

import os
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blender_checks import check, clear_scene, finish, install_addon  # noqa: E402

ROOT, SCRATCH = sys.argv[sys.argv.index("--") + 1:]
ZIP = os.path.join(ROOT, "usr/share/doc/grelt/grelt-relief-1.0.zip")
LIBRARY = "libgrelt-relief.so.1"
check(os.path.isfile(ZIP), "the package holds the add-on's zip")
check(os.path.isfile(os.path.join(ROOT, "usr/lib", LIBRARY)), "the package holds the library")
check(os.path.isfile(os.path.join(ROOT, "usr/lib/python3/dist-packages/grelt/__init__.py")),
      "the package's Python module lies where Debian's python3 reads it, as docs/blender.md says")
prefs = install_addon(ZIP)
check(prefs.library_path == "" and "GRELT_LIBRARY" not in os.environ, "no preference and no GRELT_LIBRARY")
from grelt_relief import preferences  # noqa: E402
from grelt_relief.grelt import _build, load_library  # noqa: E402

check(_build.LIBRARY_DIRS == ["/usr/lib"], f"the zip names the package's library folder ({_build.LIBRARY_DIRS})")
# This machine has no grelt installed: nothing where the add-on looks.
if not any(os.path.exists(os.path.join(folder, LIBRARY)) for folder in ("/usr/lib", "/usr/local/lib")):
    said = preferences._problem[0]
    check("library not found: looked for " in said and f"/usr/lib/{LIBRARY}" in said
          and "set Edit \u25b8 Preferences \u25b8 Add-ons \u25b8 Grelt Relief \u25b8 Library" in said,
          f"not found: the places tried and the preference ({said!r})")
    check(not hasattr(bpy.types, "MESH_OT_grelt_relief_add"), "not found: the operators wait for the library")

# The package's folder where the add-on looks: the add-on finds its library.
_build.LIBRARY_DIRS[:] = [ROOT + folder for folder in _build.LIBRARY_DIRS]
check(preferences.load(), "the package's library loads")
clear_scene()
result = bpy.ops.mesh.grelt_relief_add(shape="SHEET", size_u=9, size_v=9)
check(result == {"FINISHED"}, "a relief is added with the package's library")
check(load_library().path == os.path.join(ROOT, "usr/lib", LIBRARY),
      f"the library found is the package's ({load_library().path})")

finish()
