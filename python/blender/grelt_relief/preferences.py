"""The add-on's preference, which plug-in library to load, and where it is
looked for when the preference is empty."""

import ast
import importlib.machinery
import os

import bpy

from .module import grelt

try:
    from ._defaults import LIBRARY_DIR, PLUGIN_FILE  # written by the build: where it installs the plug-in
except ImportError:
    LIBRARY_DIR, PLUGIN_FILE = "", "libGrelt.so"

PREFERENCE = "Edit \u25b8 Preferences \u25b8 Add-ons \u25b8 Grelt Relief \u25b8 Plug-in"

# Where a package puts the plug-in: beside the grelt module the add-on
# carries (then where a grelt module installed for this Python finds it),
# the library folder of the prefix the add-on was installed with, then
# Debian's and the local library folders.
LIBRARY_DIRS = list(dict.fromkeys(
    folder for folder in (os.path.dirname(os.path.abspath(grelt.__file__)), LIBRARY_DIR, "/usr/lib",
                          "/usr/local/lib") if folder))


def _installed_module_dirs():
    """Where a grelt module installed for this Python (by the .deb, or a
    prefix on its path) puts the plug-in: beside itself and in the library
    folder its _installed.py names."""
    spec = importlib.machinery.PathFinder.find_spec("grelt")
    if spec is None or not spec.submodule_search_locations:
        return []
    package = list(spec.submodule_search_locations)[0]
    folders = [package]
    try:
        with open(os.path.join(package, "_installed.py"), encoding="utf-8") as file:
            tree = ast.parse(file.read())
        for node in tree.body:
            if isinstance(node, ast.Assign) and [t.id for t in node.targets if isinstance(t, ast.Name)] == [
                    "LIBRARY_FROM_PACKAGE"]:
                folders.append(os.path.normpath(os.path.join(package, ast.literal_eval(node.value))))
    except (OSError, SyntaxError, ValueError):
        pass
    return folders


def plugin_places():
    """The paths tried, in order, when neither the preference nor
    GRELT_PLUGIN names the plug-in."""
    places = []
    for folder in LIBRARY_DIRS[:1] + _installed_module_dirs() + LIBRARY_DIRS[1:]:
        path = os.path.join(folder, PLUGIN_FILE)
        if path not in places:
            places.append(path)
    return places


class GreltReliefPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    plugin_path: bpy.props.StringProperty(
        name="Plug-in",
        description="The grelt plug-in library (libGrelt.so) to load. Empty: GRELT_PLUGIN, then the library "
                    "installed with grelt (beside the add-on's grelt module, the build's prefix, /usr/lib, "
                    "/usr/local/lib)",
        subtype="FILE_PATH",
        default="",
    )

    def draw(self, context):
        self.layout.prop(self, "plugin_path")
        try:
            loaded = grelt.load_plugin(plugin_given(context))
        except grelt.GreltError as error:
            self.layout.label(text=str(error), icon="ERROR")
        else:
            self.layout.label(text=f"{loaded.name}: {loaded.path}", icon="CHECKMARK")


_found = {}


def plugin_given(context=None):
    """The plug-in's path: the preference (blend-relative paths resolved),
    else GRELT_PLUGIN, else the first of plugin_places() that is a file.
    grelt.PluginError naming the places tried and the preference when none is."""
    context = context or bpy.context
    prefs = context.preferences.addons[__package__].preferences
    path = prefs.plugin_path.strip()
    if path:
        return bpy.path.abspath(path)
    if os.environ.get("GRELT_PLUGIN", ""):
        return None  # the module takes it from there
    # The search reads folders and asks Python's path: a settings change
    # takes the plug-in found last while it is there.
    if _found.get("dirs") == LIBRARY_DIRS and os.path.isfile(_found.get("path", "")):
        return _found["path"]
    places = plugin_places()
    for place in places:
        if os.path.isfile(place):
            _found.update(dirs=list(LIBRARY_DIRS), path=place)
            return place
    raise grelt.PluginError("plug-in not found: looked for " + ", ".join(places)
                            + f"; set {PREFERENCE}")
