"""What the check scripts share inside Blender: the add-on installed from the
built zip, one line per check, grelt's saved records, and mesh measures."""

import os
import subprocess
import sys
from collections import Counter

import bpy
import numpy as np

RECORD_SIZE, POINTS_AT = 3302882, 432

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def finish():
    print(f"{len(failures)} of the checks failed" if failures else "every check passed")
    sys.exit(1 if failures else 0)


def install_addon(zip_path, library=None):
    """The add-on installed from the zip and enabled, as Edit > Preferences >
    Add-ons > Install does; its preferences."""
    bpy.ops.preferences.addon_install(filepath=zip_path)
    bpy.ops.preferences.addon_enable(module="grelt_relief")
    prefs = bpy.context.preferences.addons["grelt_relief"].preferences
    if library is not None:
        prefs.library_path = library
    return prefs


def clear_scene():
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)


def grelt_points(host, plugin, words, nu, nv, scratch):
    """grelt apply WORDS --save-record: the points of the record, (nu, nv, 3)."""
    out = os.path.join(scratch, "saved.rec")
    done = subprocess.run([host, "apply", *words, "--plugin", plugin, "--save-record", out],
                          capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stderr
    record = np.fromfile(out, dtype=np.uint8)
    assert record.size == RECORD_SIZE
    points = np.frombuffer(record.tobytes(), dtype="<f8", count=257 * 257 * 3, offset=POINTS_AT)
    return points.reshape(257, 257, 3)[:nu, :nv]


def write_record(path, kind, points, enabled):
    """A host's record of kind (a number), points (nu, nv, 3) and the
    Enabled flags (nu, nv), none locked, laid out as the library reads it."""
    import ctypes
    from grelt_relief.grelt import _library, load_library
    nu, nv = enabled.shape
    record = ctypes.create_string_buffer(RECORD_SIZE)
    grid = _library.Grid()
    load_library().grelt_grid_record(ctypes.byref(grid), record)
    base = ctypes.addressof(record)
    header = np.ndarray(3, np.int32, buffer=record)
    header[0], header[1], header[2] = kind, nu, nv  # Kind is the first byte, NumU and NumV follow
    np.ndarray((nu, nv, 3), np.float64, buffer=record, offset=grid.points - base,
               strides=(grid.points_stride_u, grid.points_stride_v, grid.points_stride_xyz))[...] = points
    np.ndarray((nu, nv), np.uint8, buffer=record, offset=grid.enabled - base,
               strides=(grid.enabled_stride_u, grid.enabled_stride_v))[...] = enabled
    with open(path, "wb") as file:
        file.write(record.raw)


def positions(mesh):
    co = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", co)
    return co.reshape(-1, 3)


def same_singles(a, b):
    a, b = np.ascontiguousarray(a, np.float32), np.ascontiguousarray(b, np.float32)
    return a.shape == b.shape and bool((a.view(np.uint32) == b.view(np.uint32)).all())


def edge_use(mesh):
    return Counter(key for polygon in mesh.polygons for key in polygon.edge_keys)


def boundary_edges(mesh):
    return sum(1 for count in edge_use(mesh).values() if count == 1)


def operator_error(call):
    """The message an operator call raised, or "" when it ran."""
    try:
        call()
    except RuntimeError as error:
        return str(error)
    return ""
