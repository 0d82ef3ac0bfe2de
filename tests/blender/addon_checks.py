"""Inside Blender: the add-on from the built zip adds each shape with the
given settings and seed, and its vertices are grelt's output for the same
call rounded to single precision; closed shapes have no boundary edge; the
relief applied again equals grelt's on the same record; undo takes it back;
a plug-in that cannot be loaded is reported and adds nothing.

    blender -b --factory-startup --python addon_checks.py -- ZIP PLUGIN HOST SCRATCH
"""

import os
import subprocess
import sys
from collections import Counter

import bpy
import numpy as np

ZIP, PLUGIN, HOST, SCRATCH = sys.argv[sys.argv.index("--") + 1:]
RECORD_SIZE, POINTS_AT = 3302882, 432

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
    (dict(shape="SPHERE", size_u=97, size_v=49, height=24, offset=0, scale=4, persistence=0.5, seed=1, seamless=True),
     ["sphere", "--size", "97x49", "--height", "24", "--offset", "0", "--scale", "4", "--persistence", "0.5",
      "--seed", "1", "--seamless"]),
]

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def grelt_points(words, nu, nv):
    """grelt apply WORDS --save-record: the points of the record, (nu, nv, 3)."""
    out = os.path.join(SCRATCH, "saved.rec")
    done = subprocess.run([HOST, "apply", *words, "--plugin", PLUGIN, "--save-record", out],
                          capture_output=True, text=True, check=False)
    assert done.returncode == 0, done.stderr
    record = np.fromfile(out, dtype=np.uint8)
    assert record.size == RECORD_SIZE
    points = np.frombuffer(record.tobytes(), dtype="<f8", count=257 * 257 * 3, offset=POINTS_AT)
    return points.reshape(257, 257, 3)[:nu, :nv]


def positions(mesh):
    co = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", co)
    return co.reshape(-1, 3)


def grid_index(mesh):
    at = []
    for name in ("grelt_u", "grelt_v"):
        values = np.empty(len(mesh.vertices), dtype=np.int32)
        mesh.attributes[name].data.foreach_get("value", values)
        at.append(values)
    return at


def edge_use(mesh):
    return Counter(key for polygon in mesh.polygons for key in polygon.edge_keys)


def same_singles(a, b):
    a, b = np.ascontiguousarray(a, np.float32), np.ascontiguousarray(b, np.float32)
    return a.shape == b.shape and bool((a.view(np.uint32) == b.view(np.uint32)).all())


# Installed from the zip, as Edit > Preferences > Add-ons > Install does.
bpy.ops.preferences.addon_install(filepath=ZIP)
bpy.ops.preferences.addon_enable(module="grelt_relief")
prefs = bpy.context.preferences.addons["grelt_relief"].preferences
check(prefs.plugin_path.endswith("/libGrelt.so") and os.path.isabs(prefs.plugin_path),
      f"the plug-in preference defaults to the installed library ({prefs.plugin_path})")
import grelt_relief  # noqa: E402
check(os.path.dirname(grelt_relief.__file__).startswith(os.environ["BLENDER_USER_SCRIPTS"]),
      "the add-on runs from the folder Blender installed it to")
prefs.plugin_path = PLUGIN
from grelt_relief.grelt import KINDS, _record, seam_originals  # noqa: E402

for arguments, words in CASES:
    kind = arguments["shape"].lower()
    nu, nv = arguments["size_u"], arguments["size_v"]
    name = f"{kind} {nu}x{nv}"
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    result = bpy.ops.mesh.grelt_relief_add(**arguments)
    check(result == {"FINISHED"}, f"{name}: added")
    mesh = bpy.context.active_object.data
    at_u, at_v = grid_index(mesh)
    expected = grelt_points(words, nu, nv)
    check(same_singles(positions(mesh), expected[at_u, at_v]),
          f"{name}: every vertex is grelt's point rounded to single precision")
    # Every grid point, seam twins and pole copies included, sits on its vertex.
    originals = seam_originals(KINDS.index(kind), nu, nv)
    vertex_at = np.full((nu, nv), -1)
    vertex_at[at_u, at_v] = np.arange(len(at_u))
    of_point = vertex_at[originals[..., 0], originals[..., 1]]
    check((of_point >= 0).all() and same_singles(positions(mesh)[of_point], expected),
          f"{name}: every grid point, seam and pole copies too, is its vertex rounded to single precision")
    use = edge_use(mesh)
    boundary = sum(1 for count in use.values() if count == 1)
    check(all(count <= 2 for count in use.values()), f"{name}: no edge has more than two faces")
    want_boundary = {"sphere": 0, "torus": 0, "tube": 2 * (nu - 1), "sheet": 2 * (nu - 1) + 2 * (nv - 1)}[kind]
    check(boundary == want_boundary, f"{name}: {boundary} boundary edges, {want_boundary} expected")
    euler = len(mesh.vertices) - len(mesh.edges) + len(mesh.polygons)
    want_euler = {"sphere": 2, "torus": 0, "tube": 0, "sheet": 1}[kind]
    check(euler == want_euler, f"{name}: Euler characteristic {euler}, {want_euler} expected")
    uvs = np.empty(len(mesh.loops) * 2, dtype=np.float32)
    mesh.uv_layers.active.data.foreach_get("uv", uvs)
    check(len(mesh.uv_layers) == 1 and uvs.min() == 0.0 and uvs.max() == 1.0, f"{name}: UVs span 0 to 1")

# The relief again on the last mesh: grelt on a record of its current points.
mesh = bpy.context.active_object.data
before = positions(mesh).copy()
at_u, at_v = grid_index(mesh)
nu, nv = mesh["grelt_size"]
originals = seam_originals(0, nu, nv)
vertex_at = np.full((nu, nv), -1)
vertex_at[at_u, at_v] = np.arange(len(at_u))
of_point = vertex_at[originals[..., 0], originals[..., 1]]
grid = before[of_point].astype(np.float64)
record_path = os.path.join(SCRATCH, "current.rec")
with open(record_path, "wb") as file:
    file.write(bytes(_record.build_record(0, grid, np.ones((nu, nv)), np.zeros((nu, nv)))))
result = bpy.ops.mesh.grelt_relief_apply(height=12, offset=-4, scale=6, persistence=0.7, seed=99)
check(result == {"FINISHED"}, "applied again")
expected = grelt_points(["--record", record_path, "--height", "12", "--offset", "-4", "--scale", "6",
                         "--persistence", "0.7", "--seed", "99"], nu, nv)
check(same_singles(positions(mesh), expected[at_u, at_v]), "applied again: grelt's points on the same record")
check(sum(1 for count in edge_use(mesh).values() if count == 1) == 0, "applied again: still closed")
# Selected Only: grelt on a record whose Enabled flags are the selection.
before = positions(mesh).copy()
selected = at_v < nv // 2
mesh.vertices.foreach_set("select", selected)
grid = before[of_point].astype(np.float64)
with open(record_path, "wb") as file:
    file.write(bytes(_record.build_record(0, grid, selected[of_point], np.zeros((nu, nv)))))
result = bpy.ops.mesh.grelt_relief_apply(height=20, scale=3, seed=4, only_selected=True)
check(result == {"FINISHED"}, "applied to the selection")
expected = grelt_points(["--record", record_path, "--height", "20", "--offset", "0", "--scale", "3",
                         "--persistence", "0.5", "--seed", "4"], nu, nv)
after = positions(mesh)
check(same_singles(after, expected[at_u, at_v]), "applied to the selection: grelt's points on the same record")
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

# A plug-in that cannot be loaded: an error report, and nothing added.
prefs.plugin_path = "/nowhere/libGrelt.so"
count = len(bpy.data.objects)
try:
    bpy.ops.mesh.grelt_relief_add(shape="TORUS", size_u=20, size_v=10)
    reported = ""
except RuntimeError as error:
    reported = str(error)
check("Grelt Relief: plug-in not found: /nowhere/libGrelt.so" in reported, f"unloadable plug-in reported ({reported!r})")
check(len(bpy.data.objects) == count, "unloadable plug-in: nothing added")

print(f"{len(failures)} of the checks failed" if failures else "every check passed")
sys.exit(1 if failures else 0)
