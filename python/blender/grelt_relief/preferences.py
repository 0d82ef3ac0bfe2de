"""The add-on's preference: which plug-in library to load."""

import bpy

from .module import grelt

try:
    from ._defaults import DEFAULT_PLUGIN  # written by the build: the library installed with grelt
except ImportError:
    DEFAULT_PLUGIN = ""


class GreltReliefPreferences(bpy.types.AddonPreferences):
    bl_idname = __package__

    plugin_path: bpy.props.StringProperty(
        name="Plug-in",
        description="The grelt plug-in library (libGrelt.so) to load. Empty: GRELT_PLUGIN, "
                    "then the library beside the add-on's grelt module",
        subtype="FILE_PATH",
        default=DEFAULT_PLUGIN,
    )

    def draw(self, context):
        self.layout.prop(self, "plugin_path")
        try:
            loaded = grelt.load_plugin(plugin_given(context))
        except grelt.GreltError as error:
            self.layout.label(text=str(error), icon="ERROR")
        else:
            self.layout.label(text=f"{loaded.name}: {loaded.path}", icon="CHECKMARK")


def plugin_given(context):
    """The preference's path (blend-relative paths resolved), or None."""
    prefs = context.preferences.addons[__package__].preferences
    path = prefs.plugin_path.strip()
    return bpy.path.abspath(path) if path else None
