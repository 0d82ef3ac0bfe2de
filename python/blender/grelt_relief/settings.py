"""The relief's six settings as Blender properties, with their ranges from
the library's rules: once for the operators (their redo panels), once for
the settings each relief object keeps (object.grelt_relief)."""

import bpy

from .module import grelt

NAMES = ("height", "offset", "scale", "persistence", "seed", "seamless")
# Blender's integer properties are 32-bit signed: the seeds above 2147483647
# are the same reliefs as those seeds less 4294967296.
_INT_MAX = 2 ** 31 - 1


def setting_properties(update=None):
    """The annotations of the six settings; update is called on a change.
    The library must be loaded: the ranges and the start height are its."""
    rules = grelt.rules()
    extra = {} if update is None else {"update": update}
    return {
        "height": bpy.props.IntProperty(
            name="Height", description="Span of the relief, in 1/128 of a unit of the object's own space",
            default=rules.start_height, min=rules.height_min, max=rules.height_max, **extra),
        "offset": bpy.props.IntProperty(
            name="Offset", description="Shift of the relief along the normals, in 1/128 of a unit of the "
                                       "object's own space", default=0,
            min=rules.offset_min, max=rules.offset_max, **extra),
        "scale": bpy.props.IntProperty(
            name="Scale", description="Base period of the noise, in grid steps", default=4,
            min=rules.scale_min, max=rules.scale_max, **extra),
        "persistence": bpy.props.FloatProperty(
            name="Persistence", description="Amplitude ratio between octaves", default=0.5,
            min=rules.persistence_min, max=rules.persistence_max, step=1, precision=2, **extra),
        "seed": bpy.props.IntProperty(
            name="Seed", description="The same seed, settings and grid give the same relief, bit for bit",
            default=1, min=max(rules.seed_min, -_INT_MAX - 1), max=min(rules.seed_max, _INT_MAX), **extra),
        "seamless": bpy.props.BoolProperty(
            name="Seamless", description="The noise wraps around the seams and settles at a sphere's poles",
            default=False, **extra),
    }


def call_settings(source):
    """The keyword arguments of grelt.apply for the settings on source. The
    persistence is the single Blender keeps, widened: the library rounds it
    back to that single."""
    return dict(height=source.height, offset=source.offset, scale=source.scale, persistence=source.persistence,
                seed=source.seed, seamless=source.seamless)


def copy_settings(source, target):
    for name in NAMES:
        setattr(target, name, getattr(source, name))


def draw_settings(layout, source):
    for name in NAMES:
        layout.prop(source, name)
        if name == "offset":
            # Their unit, on a line of its own: a panel's labels are too narrow for it.
            layout.label(text="Height and offset in 1/128 of a unit")
