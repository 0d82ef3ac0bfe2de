"""Inside Blender: the add-on from the built zip adds each shape with the
given settings and seed, and its vertices are grelt's output for the same
call rounded to single precision; the mesh is grelt.mesh's grid, found again
from its connectivity alone; closed shapes have no boundary edge; the relief
applied again equals grelt's on the same record; a plug-in that cannot be
loaded is reported and adds nothing.

    blender -b --factory-startup --python addon_checks.py -- ZIP PLUGIN HOST SCRATCH
"""

import os
import sys

import bpy
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blender_checks import (boundary_edges, check, clear_scene, edge_use, finish, grelt_points,  # noqa: E402
                            install_addon, operator_error, positions, same_singles, write_record)

ZIP, PLUGIN, HOST, SCRATCH = sys.argv[sys.argv.index("--") + 1:]

# (operator arguments, the same call's grelt words)
CASES = [
    (dict(shape="SPHERE", size_u=33, size_v=17, height=24, offset=0, scale=4, persistence=0.65, seed=7),
     ["sphere", "--size", "33x17", "--height", "24", "--offset", "0", "--scale", "4", "--persistence", "0.65",
      "--seed", "7"]),
    (dict(shape="TORUS", size_u=48, size_v=24, height=40, offset=-10, scale=3, persistence=0.5, seed=-5,
          seamless=True),
     ["torus", "--size", "48x24", "--height", "40", "--offset", "-10", "--scale", "3", "--persistence", "0.5",
      "--seed", "-5", "--seamless"]),
    (dict(shape="SHEET", size_u=30, size_v=20, height=64, offset=5, scale=5, persistence=0.35, seed=123456789),
     ["sheet", "--size", "30x20", "--height", "64", "--offset", "5", "--scale", "5", "--persistence", "0.35",
      "--seed", "123456789"]),
    (dict(shape="TUBE", size_u=40, size_v=12, height=20, offset=0, scale=2, persistence=0.8, seed=2, seamless=True),
     ["tube", "--size", "40x12", "--height", "20", "--offset", "0", "--scale", "2", "--persistence", "0.8",
      "--seed", "2", "--seamless"]),
    (dict(shape="SPHERE", size_u=4, size_v=3, height=100, offset=0, scale=4, persistence=0.5, seed=1),
     ["sphere", "--size", "4x3", "--height", "100", "--offset", "0", "--scale", "4", "--persistence", "0.5",
      "--seed", "1"]),
    (dict(shape="TORUS", size_u=4, size_v=4, height=30, offset=0, scale=2, persistence=0.5, seed=3),
     ["torus", "--size", "4x4", "--height", "30", "--offset", "0", "--scale", "2", "--persistence", "0.5",
      "--seed", "3"]),
    (dict(shape="SPHERE", size_u=257, size_v=257, height=24, offset=0, scale=4, persistence=0.5, seed=1,
          seamless=True),
     ["sphere", "--size", "257x257", "--height", "24", "--offset", "0", "--scale", "4", "--persistence", "0.5",
      "--seed", "1", "--seamless"]),
    (dict(shape="SPHERE", size_u=97, size_v=49, height=24, offset=0, scale=4, persistence=0.5, seed=1, seamless=True),
     ["sphere", "--size", "97x49", "--height", "24", "--offset", "0", "--scale", "4", "--persistence", "0.5",
      "--seed", "1", "--seamless"]),
]

# Installed from the zip, as Edit > Preferences > Add-ons > Install does: the
# zip built in a tree finds that tree's library with no preference set.
prefs = install_addon(ZIP)
check(prefs.library_path == "", "the library preference starts empty: the add-on looks where the build put it")
import grelt_relief  # noqa: E402
check(os.path.dirname(grelt_relief.__file__).startswith(os.environ["BLENDER_USER_SCRIPTS"]),
      "the add-on runs from the folder Blender installed it to")
from grelt_relief import grid_fit, mesh_build  # noqa: E402
from grelt_relief.grelt import load_library, mesh as grid_mesh  # noqa: E402
check(os.path.samefile(os.path.dirname(load_library().path), os.path.dirname(PLUGIN)),
      f"the library found is the build's ({load_library().path})")

for arguments, words in CASES:
    kind = arguments["shape"].lower()
    nu, nv = arguments["size_u"], arguments["size_v"]
    name = f"{kind} {nu}x{nv}"
    clear_scene()
    result = bpy.ops.mesh.grelt_relief_add(**arguments)
    check(result == {"FINISHED"}, f"{name}: added")
    obj = bpy.context.active_object
    mesh = obj.data
    check(not mesh.validate(), f"{name}: Blender finds nothing to mend in the mesh")
    grid = grid_mesh(kind, nu, nv)
    expected = grelt_points(HOST, PLUGIN, words, nu, nv, SCRATCH)
    check(same_singles(positions(mesh), expected[grid.vertex_u, grid.vertex_v]),
          f"{name}: every vertex is grelt's point rounded to single precision")
    check(same_singles(positions(mesh)[grid.vertex_of], expected),
          f"{name}: every grid point, seam and pole copies too, is its vertex rounded to single precision")
    fit = grid_fit.fit_grid(len(mesh.vertices), *mesh_build.face_corners(mesh), len(mesh.edges))
    check((fit.kind, fit.nu, fit.nv) == (kind, nu, nv) and (fit.vertex_at == grid.vertex_of).all(),
          f"{name}: its connectivity alone gives back the grid it was built as")
    carried = obj.grelt_relief
    check(carried.active and (carried.height, carried.offset, carried.scale, carried.seed, carried.seamless) == (
        arguments["height"], arguments["offset"], arguments["scale"], arguments["seed"],
        arguments.get("seamless", False)), f"{name}: the settings live on the object")
    use = edge_use(mesh)
    boundary = boundary_edges(mesh)
    check(all(count <= 2 for count in use.values()), f"{name}: no edge has more than two faces")
    want_boundary = {"sphere": 0, "torus": 0, "tube": 2 * (nu - 1), "sheet": 2 * (nu - 1) + 2 * (nv - 1)}[kind]
    check(boundary == want_boundary, f"{name}: {boundary} boundary edges, {want_boundary} expected")
    euler = len(mesh.vertices) - len(mesh.edges) + len(mesh.polygons)
    want_euler = {"sphere": 2, "torus": 0, "tube": 0, "sheet": 1}[kind]
    check(euler == want_euler, f"{name}: Euler characteristic {euler}, {want_euler} expected")
    uvs = np.empty(len(mesh.loops) * 2, dtype=np.float32)
    mesh.uv_layers.active.data.foreach_get("uv", uvs)
    check(len(mesh.uv_layers) == 1 and uvs.min() == 0.0 and uvs.max() == 1.0, f"{name}: UVs span 0 to 1")
    smooth = np.empty(len(mesh.polygons), dtype=bool)
    mesh.polygons.foreach_get("use_smooth", smooth)
    check(smooth.all(), f"{name}: smooth shading")

# The relief again on the last mesh (a sphere): grelt on a record of its
# current points.
nu, nv = 97, 49
mesh = bpy.context.active_object.data
grid = grid_mesh("sphere", nu, nv)
before = positions(mesh).copy()
record_path = os.path.join(SCRATCH, "current.rec")
write_record(record_path, 0, before[grid.vertex_of].astype(np.float64), np.ones((nu, nv), dtype=bool))
said = operator_error(lambda: bpy.ops.mesh.grelt_relief_apply(height=12, seed=99))
check("The mesh already carries a Grelt Relief: change its settings" in said and same_singles(positions(mesh), before),
      f"applied again as it is: refused, with what to do ({said!r})")
result = bpy.ops.mesh.grelt_relief_apply(height=12, offset=-4, scale=6, persistence=0.7, seed=99,
                                         on_relief="SURFACE")
check(result == {"FINISHED"}, "applied again on the current surface")
expected = grelt_points(HOST, PLUGIN, ["--record", record_path, "--height", "12", "--offset", "-4", "--scale", "6",
                                       "--persistence", "0.7", "--seed", "99"], nu, nv, SCRATCH)
check(same_singles(positions(mesh), expected[grid.vertex_u, grid.vertex_v]),
      "applied again: grelt's points on the same record")
check(boundary_edges(mesh) == 0, "applied again: still closed")
# Selected Only: grelt on a record whose Enabled flags are the selection.
before = positions(mesh).copy()
selected = grid.vertex_v < nv // 2
mesh.vertices.foreach_set("select", selected)
write_record(record_path, 0, before[grid.vertex_of].astype(np.float64), selected[grid.vertex_of])
result = bpy.ops.mesh.grelt_relief_apply(height=20, scale=3, seed=4, only_selected=True, on_relief="SURFACE")
check(result == {"FINISHED"}, "applied to the selection")
expected = grelt_points(HOST, PLUGIN, ["--record", record_path, "--height", "20", "--offset", "0", "--scale", "3",
                                       "--persistence", "0.5", "--seed", "4"], nu, nv, SCRATCH)
after = positions(mesh)
check(same_singles(after, expected[grid.vertex_u, grid.vertex_v]),
      "applied to the selection: grelt's points on the same record")
check(same_singles(after[~selected], before[~selected]) and not same_singles(after[selected], before[selected]),
      "applied to the selection: only the selected vertices moved")

# Picking a shape in the redo panel gives it its default size.
panel = bpy.context.window_manager.operator_properties_last("mesh.grelt_relief_add")
for shape, size in (("TORUS", (129, 49)), ("SHEET", (97, 97)), ("TUBE", (97, 49)), ("SPHERE", (97, 49))):
    panel.shape = shape
    check((panel.size_u, panel.size_v) == size, f"the panel's {shape} takes {size[0]} x {size[1]} points")

# Undoing needs a window, which background Blender has none of: what can be
# checked here is that both operators register undo steps and redo panels.
for operator in (bpy.types.MESH_OT_grelt_relief_add, bpy.types.MESH_OT_grelt_relief_apply):
    check({"REGISTER", "UNDO"} <= operator.bl_options, f"{operator.bl_idname}: undo step and redo panel")

# A library that cannot be loaded: the preferences say why and where to set
# it, and the library loaded before goes on serving.
loaded = load_library().path
prefs.library_path = "/nowhere/libgrelt-relief.so.1"
from grelt_relief import preferences  # noqa: E402
said = preferences._problem[0]
check("library not found: /nowhere/libgrelt-relief.so.1" in said
      and "Edit \u25b8 Preferences \u25b8 Add-ons \u25b8 Grelt Relief \u25b8 Library" in said,
      f"unloadable library reported with where to set it ({said!r})")
check(bpy.ops.mesh.grelt_relief_add(shape="TORUS", size_u=20, size_v=10) == {"FINISHED"}
      and load_library().path == loaded, "unloadable library: the one loaded before goes on")
prefs.library_path = ""

finish()
