"""The add-on's preference, which relief library to load, and the library
loaded: the add-on's settings, shapes and reliefs all come from it."""

import textwrap

import bpy

from .module import grelt

PREFERENCE = "Edit \u25b8 Preferences \u25b8 Add-ons \u25b8 Grelt Relief \u25b8 Library"

# Why the library could not be loaded at the last try ("" once it is).
_problem = [""]
# Called once the library is loaded: registers what depends on it.
on_loaded = []


def _preferences(context=None):
    return (context or bpy.context).preferences.addons[__package__].preferences


def load(context=None):
    """Loads the library the preference names (empty: where the grelt module
    looks, GRELT_LIBRARY first) and makes it the module's; True when it is
    loaded, else False with the reason kept for the preferences to show."""
    path = bpy.path.abspath(_preferences(context).library_path.strip())
    try:
        grelt.load_library(path or None)
    except grelt.GreltError as error:
        _problem[0] = f"{error}; set {PREFERENCE}"
        return False
    _problem[0] = ""
    for callback in on_loaded:
        callback()
    return True


def _library_changed(self, context):
    load(context)


class GreltReliefPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    library_path: bpy.props.StringProperty(
        name="Library",
        description="The relief library (libgrelt-relief.so.1) to load. Empty: GRELT_LIBRARY, then the one "
                    "installed with grelt (the library folder the add-on was built or installed for, "
                    "/usr/local/lib, the system's)",
        subtype="FILE_PATH",
        default="",
        update=_library_changed,
    )

    def draw(self, context):
        layout = self.layout
        layout.prop(self, "library_path")
        if _problem[0]:
            # The whole message, wrapped to the panel's width (about 7 pixels
            # a character, less the icon's column).
            width = max(20, int((context.region.width - 60) / (7 * context.preferences.system.ui_scale))
                        if context.region else 80)
            column = layout.column(align=True)
            for number, line in enumerate(textwrap.wrap(_problem[0], width, break_on_hyphens=False)):
                column.label(text=line, icon="ERROR" if number == 0 else "BLANK1")
        else:
            loaded = grelt.load_library(bpy.path.abspath(self.library_path.strip()) or None)
            layout.label(text=f"libgrelt-relief {loaded.version}: {loaded.path}", icon="CHECKMARK")
