"""Inside Blender: the relief lives on the object. Changing a setting of
object.grelt_relief applies the relief again at once from the unmoved points
(grelt's shape for an added mesh, the kept coordinates for a mesh the relief
was applied to), with the bits of a fresh call; saving and reopening the
.blend keeps settings, unmoved points and relief; a stored size or kind that
is out of range or disagrees with the mesh gets its message at once, the
mesh unchanged.

    blender -b --factory-startup --python object_checks.py -- ZIP PLUGIN HOST SCRATCH
"""

import os
import sys

import bpy
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blender_checks import (check, clear_scene, finish, grelt_points, install_addon, operator_error,  # noqa: E402
                            positions, same_singles)

ZIP, PLUGIN, HOST, SCRATCH = sys.argv[sys.argv.index("--") + 1:]
install_addon(ZIP)
from grelt_relief import relief  # noqa: E402
from grelt_relief.grelt import apply as grelt_apply, mesh as grid_mesh, shape as grelt_shape  # noqa: E402


def words(kind, nu, nv, height, offset, scale, persistence, seed, seamless=False):
    return [kind, "--size", f"{nu}x{nv}", "--height", str(height), "--offset", str(offset), "--scale", str(scale),
            "--persistence", persistence, "--seed", str(seed)] + (["--seamless"] if seamless else [])


# An added torus follows each of its settings, with grelt's bits every time.
clear_scene()
bpy.ops.mesh.grelt_relief_add(shape="TORUS", size_u=40, size_v=16, height=24, scale=4, persistence=0.5, seed=7)
obj = bpy.context.active_object
grid = grid_mesh("torus", 40, 16)
carried = obj.grelt_relief
state = dict(height=24, offset=0, scale=4, persistence="0.5", seed=7, seamless=False)
for name, value, text in (("height", 60, "60"), ("offset", -20, "-20"), ("scale", 9, "9"), ("persistence", 0.35, "0.35"),
                          ("seed", -123456, "-123456"), ("seamless", True, True)):
    setattr(carried, name, value)
    state[name] = text if name == "persistence" else value
    expected = grelt_points(HOST, PLUGIN, words("torus", 40, 16, **state), 40, 16, SCRATCH)
    check(carried.message == "" and same_singles(positions(obj.data), expected[grid.vertex_u, grid.vertex_v]),
          f"changing {name} applies the relief again: grelt's points for the new settings")

def applied_uv_sphere():
    """A UV sphere given the relief (height 30, scale 3, seed 5): the object,
    its unmoved points and its grid."""
    clear_scene()
    bpy.ops.mesh.primitive_uv_sphere_add(segments=24, ring_count=12)
    obj = bpy.context.active_object
    rest = positions(obj.data).copy()
    bpy.ops.mesh.grelt_relief_apply(height=30, scale=3, seed=5)
    return obj, rest, relief.grid_of(obj.data)


# A mesh the relief was applied to follows its settings from the unmoved points.
sphere, rest, fit = applied_uv_sphere()
sphere.grelt_relief.seed = 6
expected = grelt_apply(rest[fit.vertex_at].astype(np.float64), "sphere", height=30, offset=0, scale=3,
                       persistence="0.5", seed=6)
check(same_singles(positions(sphere.data), expected[fit.vertex_u, fit.vertex_v]),
      "an applied UV sphere follows its seed from its unmoved points")
check(relief.REST in sphere.data.attributes and relief.KIND_KEY not in sphere.data,
      "the unmoved points are kept with the mesh")

# Saved and opened again: settings, unmoved points and relief are all there.
path = os.path.join(SCRATCH, "relief.blend")
relieved = positions(sphere.data).copy()
name = sphere.name
bpy.ops.wm.save_as_mainfile(filepath=path)
bpy.ops.wm.open_mainfile(filepath=path)
sphere = bpy.data.objects[name]
check(sphere.grelt_relief.active and sphere.grelt_relief.seed == 6 and sphere.grelt_relief.height == 30,
      "reopened: the settings are on the object")
check(same_singles(positions(sphere.data), relieved), "reopened: the relief is as saved")
sphere.grelt_relief.seed = 5
expected = grelt_apply(rest[fit.vertex_at].astype(np.float64), "sphere", height=30, offset=0, scale=3,
                       persistence="0.5", seed=5)
check(sphere.grelt_relief.message == "" and
      same_singles(positions(sphere.data), expected[fit.vertex_u, fit.vertex_v]),
      "reopened: a change applies the relief again from the kept points")

# Hostile stored values on an added sheet: each refused at once with its
# message, the mesh unchanged. A size that were allocated before its check
# would not end (2147483647 squared points).
clear_scene()
bpy.ops.mesh.grelt_relief_add(shape="SHEET", size_u=12, size_v=9, seed=3)
sheet = bpy.context.active_object
sheet_grid = grid_mesh("sheet", 12, 9)
mesh = sheet.data
before = positions(mesh).copy()
HOSTILE = [
    ("grelt_size", (2147483647, 2147483647), "stored grid size 2147483647 x 2147483647 is outside"),
    ("grelt_size", (6000, 6000), "stored grid size 6000 x 6000 is outside"),
    ("grelt_size", (-5, 9), "stored grid size -5 x 9 is outside"),
    ("grelt_size", (9, 12), "no longer the 9 x 12 sheet it was made as"),
    ("grelt_size", (12, 10), "stored grid size 12 x 10 does not match its 108 vertices"),
    ("grelt_size", (12, 9, 1), "stored grid size [12, 9, 1] is not two whole numbers"),
    ("grelt_size", "12x9", "is not two whole numbers"),
    ("grelt_kind", "cube", "stored kind 'cube' is none of"),
    ("grelt_kind", "tube", "stored grid size 12 x 9 does not match its 108 vertices"),
]
for key, value, wanted in HOSTILE:
    saved = mesh[key].to_list() if hasattr(mesh[key], "to_list") else mesh[key]
    mesh[key] = value
    sheet.grelt_relief.height += 1
    said = sheet.grelt_relief.message
    check(wanted in said and same_singles(positions(mesh), before), f"stored {key} {value!r}: {said!r}, mesh unchanged")
    mesh[key] = saved
sheet.grelt_relief.height += 1
check(sheet.grelt_relief.message == "" and not same_singles(positions(mesh), before),
      "with the stored values mended the relief follows again")

# A mesh whose unmoved points are a stored attribute of the wrong kind.
mesh.attributes.new(relief.REST, "INT", "POINT")
sheet.grelt_relief.height += 1
check("is not a FLOAT_VECTOR per vertex" in sheet.grelt_relief.message, "a rest attribute of the wrong type is refused")
mesh.attributes.remove(mesh.attributes[relief.REST])

# In Edit Mode the mesh is the editor's: the panel says so and nothing
# moves; back in Object Mode the relief follows the settings shown.
bpy.context.view_layer.objects.active = sheet
before = positions(mesh).copy()
bpy.ops.object.mode_set(mode="EDIT")
sheet.grelt_relief.height = 80
check("when Object Mode returns" in sheet.grelt_relief.message, "in Edit Mode the relief waits for Object Mode")
bpy.ops.object.mode_set(mode="OBJECT")
bpy.context.view_layer.update()
expected = grelt_apply(grelt_shape("sheet", 12, 9), "sheet", height=80, offset=0, scale=4, persistence=0.5,
                       seed=3)
check(sheet.grelt_relief.message == "" and same_singles(positions(mesh), expected[sheet_grid.vertex_u,
                                                                                     sheet_grid.vertex_v]),
      "back in Object Mode: the relief of the height set in Edit Mode")

# Its vertices renumbered in Edit Mode (counts and faces alike): the next
# change finds the grid again instead of using the one kept.
bpy.ops.object.mode_set(mode="EDIT")
bpy.ops.mesh.select_all(action="SELECT")
bpy.ops.mesh.sort_elements(type="RANDOMIZE", elements={"VERT"}, seed=5)
bpy.ops.object.mode_set(mode="OBJECT")
bpy.context.view_layer.update()
sheet.grelt_relief.height = 50
fit = relief.grid_of(mesh, read=True)
expected = grelt_apply(grelt_shape("sheet", 12, 9), "sheet", height=50, offset=0, scale=4, persistence=0.5,
                       seed=3)
check(sheet.grelt_relief.message == "" and same_singles(positions(mesh)[fit.vertex_at], expected),
      "vertices renumbered in Edit Mode: the next change finds the grid again")

# One mesh, one relief. Apply on a mesh that carries one says so and does
# nothing; From Unmoved Points makes it anew, also for an object that shares
# the mesh (Alt+D), whose relief then never stacks on the other's.
first, rest, fit = applied_uv_sphere()
once = positions(first.data).copy()
apply_tip = bpy.types.MESH_OT_grelt_relief_apply.description(bpy.context, None)
said = operator_error(lambda: bpy.ops.mesh.grelt_relief_apply(height=30, scale=3, seed=5))
check("already carries a Grelt Relief: change its settings" in said and same_singles(positions(first.data), once)
      and "already carries a Grelt Relief" in apply_tip, f"applied twice: refused with what to do ({said!r})")


def fresh(height, seed):
    moved = grelt_apply(rest[fit.vertex_at].astype(np.float64), "sphere", height=height, scale=3, persistence=0.5,
                        seed=seed)
    return moved[fit.vertex_u, fit.vertex_v]


bpy.ops.object.duplicate(linked=True)
second = bpy.context.active_object
check(second.data == first.data and second != first, "a linked duplicate shares the mesh")
second.grelt_relief.active = False  # as a duplicate made before the relief would have it
said = operator_error(lambda: bpy.ops.mesh.grelt_relief_apply(height=90, seed=8))
check("of another object that shares it" in said and same_singles(positions(first.data), once),
      f"applied on the duplicate: refused ({said!r})")
bpy.ops.mesh.grelt_relief_apply(height=90, scale=3, seed=8, on_relief="REST")
check(second.grelt_relief.active and same_singles(positions(first.data), fresh(90, 8)),
      "From Unmoved Points on the duplicate: the shared relief made anew")
first.grelt_relief.height = 40
check(same_singles(positions(first.data), fresh(40, 5)), "a change on the first object: its relief, not stacked")

# An object that is no mesh but carries the settings: a message, no error.
empty = bpy.data.objects.new("Empty", None)
bpy.context.scene.collection.objects.link(empty)
empty.grelt_relief.active = True
empty.grelt_relief.height = 7
check("needs a mesh; this object is an empty" in empty.grelt_relief.message, "an empty with a relief: a message")
check("\n" not in bpy.types.MESH_OT_grelt_relief_apply.bl_description, "the Apply tooltip is one line")

# The panel is registered in the object's properties.
check(hasattr(bpy.types, "OBJECT_PT_grelt_relief") and bpy.types.OBJECT_PT_grelt_relief.bl_context == "object",
      "the settings' panel is in the object's properties")

finish()
