"""The relief in Blender against Blender's own way to the same thing, in one
headless Blender process on a 257 x 257 sheet, interleaved rounds, medians:

- adding: Add > Mesh > Grelt Relief against a 257 x 257 grid with a
  Displace modifier driven by a 6-octave Clouds texture, each evaluated;
- changing: one setting of object.grelt_relief against one setting of the
  modifier's texture, each evaluated;
- and, for the record, Apply Grelt Relief on Blender's own 257 x 257 grid
  (its grid found from the connectivity, then the relief), evaluated.

Prints the medians and the two ratios (the goals: at most 1 and 1.5).

    T=$(mktemp -d) && BLENDER_USER_SCRIPTS=$T BLENDER_USER_CONFIG=$T \\
      blender -b --factory-startup --python bench/blender_relief.py -- \\
      build/release/dist/grelt-relief-1.0.zip build/release/bin/libGrelt.so [ROUNDS]
"""

import os
import statistics
import sys
import time

import bpy

ARGS = sys.argv[sys.argv.index("--") + 1:]
ZIP, PLUGIN = (os.path.abspath(path) for path in ARGS[:2])
ROUNDS = int(ARGS[2]) if len(ARGS) > 2 else 21
SIZE = 257

bpy.ops.preferences.addon_install(filepath=ZIP)
bpy.ops.preferences.addon_enable(module="grelt_relief")
bpy.context.preferences.addons["grelt_relief"].preferences.plugin_path = PLUGIN
for obj in list(bpy.data.objects):
    bpy.data.objects.remove(obj)


def evaluated(obj):
    """Evaluates the scene and reads one vertex of the object's result."""
    graph = bpy.context.evaluated_depsgraph_get()
    graph.update()
    return obj.evaluated_get(graph).data.vertices[0].co.z


def remove(obj):
    mesh = obj.data
    bpy.data.objects.remove(obj)
    bpy.data.meshes.remove(mesh)


def add_relief():
    bpy.ops.mesh.grelt_relief_add(shape="SHEET", size_u=SIZE, size_v=SIZE, height=24, scale=4,
                                  persistence=0.5, seed=7)
    obj = bpy.context.active_object
    evaluated(obj)
    return obj


def add_displaced(texture):
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=SIZE - 1, y_subdivisions=SIZE - 1, size=2)
    obj = bpy.context.active_object
    modifier = obj.modifiers.new("Displace", "DISPLACE")
    modifier.texture = texture
    modifier.strength = 24 / 128
    evaluated(obj)
    return obj


texture = bpy.data.textures.new("Clouds", "CLOUDS")
texture.noise_depth = 6  # six octaves, as the relief's noise
texture.noise_scale = 0.25

timings = {name: [] for name in ("add relief", "add displaced grid", "relief setting", "texture setting",
                                 "apply to a grid")}


def timed(name, job):
    start = time.perf_counter()
    result = job()
    timings[name].append(time.perf_counter() - start)
    return result


# The first of each, as a user meets it after starting Blender (the relief's
# topology and shape not yet cached), reported apart from the rounds.
first = {}
for name, job in (("add relief", add_relief), ("add displaced grid", lambda: add_displaced(texture))):
    start = time.perf_counter()
    remove(job())
    first[name] = (time.perf_counter() - start) * 1e3
def apply_to(obj):
    bpy.ops.mesh.grelt_relief_apply(height=24, scale=4, persistence=0.5, seed=7)
    evaluated(obj)
    return obj


for _ in range(ROUNDS):
    remove(timed("add relief", add_relief))
    remove(timed("add displaced grid", lambda: add_displaced(texture)))
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=SIZE - 1, y_subdivisions=SIZE - 1, size=2)
    grid = bpy.context.active_object
    remove(timed("apply to a grid", lambda: apply_to(grid)))

relief = add_relief()
displaced = add_displaced(texture)
for round_ in range(ROUNDS + 1):
    def change_relief():
        relief.grelt_relief.seed = 100 + round_
        evaluated(relief)

    def change_texture():
        texture.noise_scale = 0.25 + 0.001 * (round_ + 1)
        evaluated(displaced)

    if round_ == 0:  # the first change of each, outside the figures
        change_relief()
        change_texture()
        continue
    timed("relief setting", change_relief)
    timed("texture setting", change_texture)

if relief.grelt_relief.message:
    print("the relief did not follow its settings:", relief.grelt_relief.message)
    sys.exit(1)
medians = {name: statistics.median(values) * 1e3 for name, values in timings.items()}
print(f"Blender {bpy.app.version_string}, {SIZE} x {SIZE} sheet, {ROUNDS} interleaved rounds, medians:")
for name, value in medians.items():
    print(f"  {name:20s} {value:8.2f} ms")
print("  first in this process: " + ", ".join(f"{name} {value:.2f} ms" for name, value in first.items()))
print(f"add relief / add displaced grid = {medians['add relief'] / medians['add displaced grid']:.2f} "
      "(goal: at most 1)")
print(f"relief setting / texture setting = {medians['relief setting'] / medians['texture setting']:.2f} "
      "(goal: at most 1.5)")
