"""Inside Blender: each mesh file grelt writes for a default sheet, imported
with the importer and options a user meets in File > Import, lies flat
(its thin axis is Blender's Z, its top faces +Z) and stands where grelt put
its points; the PLY's texture coordinates are read.

    blender -b --factory-startup --python formats_checks.py -- RECORD FILE...

RECORD is the grid grelt saved after the call (--save-record); each FILE is
one of .obj, .ply, .stl, .glb written by the same call.
"""

import os
import struct
import sys

import bpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from blender_checks import check, finish  # noqa: E402

RECORD, *FILES = sys.argv[sys.argv.index("--") + 1:]
POINTS_AT, ROW, GRID = 432, 6168, 257

# Blender 3.4's glTF importer still names numpy.bool, which numpy 1.24
# removed; the builtin is what it meant.
import numpy  # noqa: E402

if not hasattr(numpy, "bool"):
    numpy.bool = bool


def grid_points():
    """The record's points as (x, y, z), +Z up as grelt builds them."""
    with open(RECORD, "rb") as f:
        record = f.read()
    nu, nv = struct.unpack_from("<ii", record, 4)
    return [struct.unpack_from("<3d", record, POINTS_AT + ROW * u + 24 * v) for u in range(nu) for v in range(nv)]


def import_file(path):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    kind = path.rsplit(".", 1)[-1]
    if kind == "obj":
        bpy.ops.wm.obj_import(filepath=path)  # Blender 3.4's File > Import > Wavefront (.obj)
    elif kind == "ply":
        bpy.ops.import_mesh.ply(filepath=path)
    elif kind == "stl":
        bpy.ops.import_mesh.stl(filepath=path)
    elif kind == "glb":
        bpy.ops.import_scene.gltf(filepath=path)
    meshes = [o for o in bpy.context.scene.objects if o.type == "MESH"]
    return kind, meshes


def lattice(point):
    return (round(point[0], 3), round(point[1], 3))


def check_file(path, points):
    kind, meshes = import_file(path)
    check(len(meshes) == 1, f"{kind}: one mesh object imported")
    if len(meshes) != 1:
        return
    obj = meshes[0]
    mesh = obj.data
    world = [obj.matrix_world @ v.co for v in mesh.vertices]
    extent = [max(w[i] for w in world) - min(w[i] for w in world) for i in range(3)]
    thin = min(range(3), key=lambda i: extent[i])
    check(thin == 2 and extent[2] < 0.05 * min(extent[0], extent[1]),
          f"{kind}: the sheet lies flat, its thin axis Blender's Z (extent x, y, z: "
          + ", ".join(f"{e:.4f}" for e in extent) + ")")
    up = 0.0
    for polygon in mesh.polygons:
        normal = obj.matrix_world.to_3x3() @ polygon.normal
        up += normal.z * polygon.area
    check(up > 0, f"{kind}: its top faces +Z")
    # A sheet's points lie on a square lattice in x and y, 1/48 apart: each
    # vertex finds its grid point by them, and must stand on it in float
    # precision.
    wanted = {lattice(p): p for p in points}
    found = {lattice(w): w for w in world}
    check(found.keys() == wanted.keys() and all(
        max(abs(a - b) for a, b in zip(w, wanted[key])) < 1e-6 for key, w in found.items()),
        f"{kind}: every vertex stands where grelt put its grid point")
    if kind in ("ply", "obj", "glb"):
        check(len(mesh.uv_layers) == 1, f"{kind}: the texture coordinates are read")
        if len(mesh.uv_layers) == 1:
            uvs = [tuple(d.uv) for d in mesh.uv_layers[0].data]
            check(all(0 <= c <= 1 for uv in uvs for c in uv) and len(set(uvs)) > 1,
                  f"{kind}: texture coordinates span 0 to 1")
            # Where on a texture each grid point lies, as Blender reads it.
            placed[kind] = {lattice(world[loop.vertex_index]): (round(d.uv[0], 5), round(d.uv[1], 5))
                            for loop, d in zip(mesh.loops, mesh.uv_layers[0].data)}


points = grid_points()
placed = {}
for path in FILES:
    check_file(path, points)
# One image lies the same way on every format's mesh.
for kind in ("ply", "glb"):
    if kind in placed and "obj" in placed:
        check(placed[kind] == placed["obj"], f"{kind}: every grid point at the OBJ's place on a texture")
finish()
