"""A Blender mesh from a grid's arrays (grelt.mesh), set with foreach_set:
vertices, the edges as given, face corners with their edges, faces, smooth
shading and the UV map; nothing is calculated again by Blender.

Blender keeps vertex, edge and corner numbers unsigned: arrays of uint32 take
foreach_get's and foreach_set's direct copy, others a far slower path."""

import bpy
import numpy as np


def build_mesh(name, grid, positions):
    """A new mesh of grid (a grelt.GridMesh) with its vertices at positions
    (V, 3), rounded to single precision."""
    mesh = bpy.data.meshes.new(name)
    mesh.vertices.add(grid.vertex_u.size)
    mesh.edges.add(len(grid.edges))
    mesh.loops.add(grid.loop_vertex.size)
    mesh.polygons.add(grid.loop_start.size)
    mesh.vertices.foreach_set("co", np.ascontiguousarray(positions, dtype=np.float32).ravel())
    mesh.edges.foreach_set("vertices", grid.edges.astype(np.uint32).ravel())
    mesh.loops.foreach_set("vertex_index", grid.loop_vertex.astype(np.uint32))
    mesh.loops.foreach_set("edge_index", grid.loop_edge.astype(np.uint32))
    mesh.polygons.foreach_set("loop_start", grid.loop_start.astype(np.uint32))
    mesh.polygons.foreach_set("loop_total", grid.loop_total.astype(np.uint32))
    mesh.polygons.foreach_set("use_smooth", np.ones(grid.loop_start.size, dtype=bool))
    mesh.uv_layers.new(name="UVMap").data.foreach_set("uv", grid.loop_uv.astype(np.float32).ravel())
    mesh.update(calc_edges=False)
    return mesh


def vertex_positions(mesh):
    """The mesh's vertex coordinates, (V, 3) float32."""
    co = np.empty(len(mesh.vertices) * 3, dtype=np.float32)
    mesh.vertices.foreach_get("co", co)
    return co.reshape(-1, 3)


def set_vertex_positions(mesh, positions):
    mesh.vertices.foreach_set("co", np.ascontiguousarray(positions, dtype=np.float32).ravel())
    mesh.update()


def face_corners(mesh):
    """(loop_start, loop_total, loop_vertex) as uint32 arrays."""
    faces, loops = len(mesh.polygons), len(mesh.loops)
    loop_start = np.empty(faces, dtype=np.uint32)
    loop_total = np.empty(faces, dtype=np.uint32)
    loop_vertex = np.empty(loops, dtype=np.uint32)
    mesh.polygons.foreach_get("loop_start", loop_start)
    mesh.polygons.foreach_get("loop_total", loop_total)
    mesh.loops.foreach_get("vertex_index", loop_vertex)
    return loop_start, loop_total, loop_vertex
