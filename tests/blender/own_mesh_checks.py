"""Inside Blender: Apply Grelt Relief on Blender's own meshes. A UV sphere, a
torus, a grid and a cylinder without caps are found as the sphere, torus,
sheet and tube grids from their connectivity, take the relief (the vertices
grelt's points for that grid rounded to single precision), keep their vertex
count and boundary, and carry the settings afterwards; a flat grid moves
along its normal only; meshes that are no such grid are refused with the
reason, the menu item disabled.

    blender -b --factory-startup --python own_mesh_checks.py -- ZIP PLUGIN HOST SCRATCH
"""

import os
import sys

import bpy
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blender_checks import (boundary_edges, check, clear_scene, finish, install_addon, operator_error,  # noqa: E402
                            positions, same_singles)

ZIP, PLUGIN, HOST, SCRATCH = sys.argv[sys.argv.index("--") + 1:]
install_addon(ZIP)
from grelt_relief import relief  # noqa: E402
from grelt_relief.grelt import apply as grelt_apply  # noqa: E402

SETTINGS = dict(height=40, offset=3, scale=3, persistence=0.5, seed=11)

# (name, the operator that makes it and its arguments, the grid it is, its size)
GRIDS = [
    ("UV sphere", bpy.ops.mesh.primitive_uv_sphere_add, dict(segments=32, ring_count=16), "sphere", (33, 17)),
    ("small UV sphere", bpy.ops.mesh.primitive_uv_sphere_add, dict(segments=3, ring_count=3), "sphere", (4, 4)),
    ("torus", bpy.ops.mesh.primitive_torus_add, dict(major_segments=48, minor_segments=12), "torus", (49, 13)),
    ("grid", bpy.ops.mesh.primitive_grid_add, dict(x_subdivisions=9, y_subdivisions=5), "sheet", None),
    ("plane", bpy.ops.mesh.primitive_plane_add, dict(), "sheet", (2, 2)),
    ("uncapped cylinder", bpy.ops.mesh.primitive_cylinder_add, dict(vertices=24, end_fill_type="NOTHING"), "tube",
     (25, 2)),
    ("largest grid", bpy.ops.mesh.primitive_grid_add, dict(x_subdivisions=256, y_subdivisions=256), "sheet",
     (257, 257)),
]


def make(operator, arguments):
    clear_scene()
    operator(**arguments)
    return bpy.context.active_object


for name, operator, arguments, kind, size in GRIDS:
    obj = make(operator, arguments)
    mesh = obj.data
    counts = (len(mesh.vertices), len(mesh.edges), len(mesh.polygons))
    boundary = boundary_edges(mesh)
    before = positions(mesh).copy()
    check(bpy.ops.mesh.grelt_relief_apply.poll(), f"{name}: Apply Grelt Relief is enabled")
    fit = relief.grid_of(mesh)
    check(fit.kind == kind and (size is None or (fit.nu, fit.nv) == size),
          f"{name}: found as a {fit.nu} x {fit.nv} {fit.kind}")
    result = bpy.ops.mesh.grelt_relief_apply(**SETTINGS)
    check(result == {"FINISHED"}, f"{name}: the relief applied")
    after = positions(mesh)
    expected = grelt_apply(before[fit.vertex_at].astype(np.float64), kind, **SETTINGS)
    check(same_singles(after, expected[fit.vertex_u, fit.vertex_v]),
          f"{name}: every vertex is grelt's point of its grid rounded to single precision")
    check((len(mesh.vertices), len(mesh.edges), len(mesh.polygons)) == counts and boundary_edges(mesh) == boundary,
          f"{name}: vertex, edge and face counts and the {boundary} boundary edges unchanged")
    check(not same_singles(after, before), f"{name}: the vertices moved")
    carried = obj.grelt_relief
    check(carried.active and (carried.height, carried.seed) == (40, 11), f"{name}: the settings live on the object")
    if kind == "sheet":
        check(same_singles(after[:, :2], before[:, :2]) and np.ptp(after[:, 2]) > 0,
              f"{name}: the flat grid moves along its normal only")

# The same mesh always gets the same grid: a copy with the same connectivity
# is found alike, and the relief again from its unmoved points is the same.
obj = make(bpy.ops.mesh.primitive_torus_add, dict(major_segments=20, minor_segments=8))
bpy.ops.mesh.grelt_relief_apply(**SETTINGS)
first = positions(obj.data).copy()
mesh = obj.data
rest = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
mesh.attributes[relief.REST].data.foreach_get("vector", rest)
mesh.vertices.foreach_set("co", rest)
bpy.ops.mesh.grelt_relief_apply(**SETTINGS, on_relief="SURFACE")
check(same_singles(positions(mesh), first), "the same torus twice: the same relief")

# Faces wound either way and vertices numbered at random: still the grids.
for name, operator, arguments, kind in (("UV sphere", bpy.ops.mesh.primitive_uv_sphere_add, dict(), "sphere"),
                                        ("torus", bpy.ops.mesh.primitive_torus_add, dict(), "torus"),
                                        ("grid", bpy.ops.mesh.primitive_grid_add, dict(), "sheet"),
                                        ("uncapped cylinder", bpy.ops.mesh.primitive_cylinder_add,
                                         dict(end_fill_type="NOTHING"), "tube")):
    obj = make(operator, arguments)
    size = (relief.grid_of(obj.data).nu, relief.grid_of(obj.data).nv)
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="DESELECT")
    bpy.ops.mesh.select_random(ratio=0.5, seed=2)
    bpy.ops.mesh.flip_normals()
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.mesh.sort_elements(type="RANDOMIZE", elements={"VERT", "FACE"}, seed=3)
    bpy.ops.object.mode_set(mode="OBJECT")
    fit = relief.grid_of(obj.data)
    check((fit.kind, fit.nu, fit.nv) == (kind, *size) or (kind == "torus" and (fit.nv, fit.nu) == size),
          f"{name} with half its faces flipped and its vertices shuffled: found as a {fit.nu} x {fit.nv} {fit.kind}")

# A grid whose first corner is a vertex of another number: the rule picks it
# by the numbers, so rotating the numbering moves the grid's first point.
obj = make(bpy.ops.mesh.primitive_grid_add, dict(x_subdivisions=4, y_subdivisions=3))
fit = relief.grid_of(obj.data)
corners = sorted({int(fit.vertex_at[0, 0]), int(fit.vertex_at[-1, 0]), int(fit.vertex_at[0, -1]),
                  int(fit.vertex_at[-1, -1])})
check(int(fit.vertex_at[0, 0]) == corners[0], "a grid's first point is its lowest-numbered corner")
polygon = obj.data.polygons[0]
normal = np.array(polygon.normal)
u_step = positions(obj.data)[fit.vertex_at[1, 0]] - positions(obj.data)[fit.vertex_at[0, 0]]
v_step = positions(obj.data)[fit.vertex_at[0, 1]] - positions(obj.data)[fit.vertex_at[0, 0]]
check(np.dot(np.cross(u_step, v_step), normal) > 0, "U x V is the faces' own normal")

# A cone with a fan at its base is two poles round one ring: a sphere grid.
obj = make(bpy.ops.mesh.primitive_cone_add, dict(vertices=16, end_fill_type="TRIFAN"))
fit = relief.grid_of(obj.data)
check((fit.kind, fit.nu, fit.nv) == ("sphere", 17, 3), "a cone with a fan at its base is a 17 x 3 sphere grid")
# So is a cylinder whose caps are triangle fans: the caps' centres its poles.
obj = make(bpy.ops.mesh.primitive_cylinder_add, dict(vertices=16, end_fill_type="TRIFAN"))
fit = relief.grid_of(obj.data)
check((fit.kind, fit.nu, fit.nv) == ("sphere", 17, 4),
      "a cylinder capped with triangle fans is a 17 x 4 sphere grid")

# Meshes that are none of the grids: the menu item is disabled and says why.
REFUSED = [
    ("ico sphere", bpy.ops.mesh.primitive_ico_sphere_add, dict(), "triangles do not fan round two poles"),
    ("cube", bpy.ops.mesh.primitive_cube_add, dict(), "neighbouring quads do not share their corners"),
    ("cylinder capped with n-gons", bpy.ops.mesh.primitive_cylinder_add, dict(), "more than four corners"),
    ("grid of 301 points", bpy.ops.mesh.primitive_grid_add, dict(x_subdivisions=300, y_subdivisions=3),
     "more than 257 points"),
    ("open cone", bpy.ops.mesh.primitive_cone_add, dict(end_fill_type="NOTHING"),
     "triangles do not fan round two poles"),
]
for name, operator, arguments, reason in REFUSED:
    obj = make(operator, arguments)
    before = positions(obj.data).copy()
    check(not bpy.ops.mesh.grelt_relief_apply.poll(), f"{name}: Apply Grelt Relief is disabled")
    said = operator_error(lambda: bpy.ops.mesh.grelt_relief_apply())
    check(reason in said and "none of the four grids" in said, f"{name}: the reason is given ({said!r})")
    check(same_singles(positions(obj.data), before) and not obj.grelt_relief.active, f"{name}: nothing changed")

# A mesh with a vertex added beside the grid is no grid either.
obj = make(bpy.ops.mesh.primitive_grid_add, dict(x_subdivisions=3, y_subdivisions=3))
obj.data.vertices.add(1)
obj.data.update()
check("loose vertices" in relief.why_not(obj.data), "a grid with a loose vertex is refused")

finish()
