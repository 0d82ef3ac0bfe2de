"""The relief's six settings as Blender properties, with their ranges from
the plug-in's own rules: once for the operators (their redo panels), once
for the settings each relief object keeps (object.grelt_relief)."""

import struct

import bpy

from .module import grelt
from .module import rules

NAMES = ("height", "offset", "scale", "persistence", "seed", "seamless")


def setting_properties(update=None):
    """The annotations of the six settings; update is called on a change."""
    extra = {} if update is None else {"update": update}
    return {
        "height": bpy.props.IntProperty(
            name="Height", description="Span of the relief, in 1/128 of a unit", default=24,
            min=rules.HEIGHT[2], max=rules.HEIGHT[3], **extra),
        "offset": bpy.props.IntProperty(
            name="Offset", description="Shift of the relief along the normals, in 1/128 of a unit", default=0,
            min=rules.OFFSET[2], max=rules.OFFSET[3], **extra),
        "scale": bpy.props.IntProperty(
            name="Scale", description="Base period of the noise, in grid steps", default=4,
            min=rules.SCALE[2], max=rules.SCALE[3], **extra),
        "persistence": bpy.props.FloatProperty(
            name="Persistence", description="Amplitude ratio between octaves", default=0.5,
            min=rules.PERSISTENCE[2], max=rules.PERSISTENCE[3], step=1, precision=2, **extra),
        "seed": bpy.props.IntProperty(
            name="Seed", description="The same seed, settings and grid give the same relief, bit for bit",
            default=1, min=-2 ** 31, max=2 ** 31 - 1, **extra),
        "seamless": bpy.props.BoolProperty(
            name="Seamless", description="The noise wraps around the seams and settles at a sphere's poles",
            default=False, **extra),
    }


def persistence_text(value):
    """The shortest decimal that gives back the single-precision value
    Blender keeps, so 0.65 is handed over as "0.65", as grelt is given it."""
    single = struct.unpack("<f", struct.pack("<f", value))[0]
    for digits in range(1, 10):
        text = f"{single:.{digits}g}"
        if struct.unpack("<f", struct.pack("<f", float(text)))[0] == single:
            return text
    return repr(single)


def call_settings(source):
    """The keyword arguments of grelt.apply for the settings on source."""
    return dict(height=source.height, offset=source.offset, scale=source.scale,
                persistence=persistence_text(source.persistence), seed=source.seed, seamless=source.seamless)


def copy_settings(source, target):
    for name in NAMES:
        setattr(target, name, getattr(source, name))


def draw_settings(layout, source):
    for name in NAMES:
        layout.prop(source, name)
