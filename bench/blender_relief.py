"""The relief in Blender against Blender's own way to the same thing, in one
headless Blender process on a 257 x 257 sheet, interleaved rounds, medians:

- adding: Add > Mesh > Grelt Relief against a 257 x 257 grid with a
  Displace modifier driven by a 6-octave Clouds texture, each evaluated;
- changing: one setting of object.grelt_relief against one setting of the
  modifier's texture, each evaluated, with the page faults of each;
- the first change after adding, of each;
- and, for the record, Apply Grelt Relief on Blender's own 257 x 257 grid
  (its grid found from the connectivity, then the relief), evaluated.

Prints the medians and the ratios (the goals: adding at most 1, a change at
most 0.7, the first change after adding at most 1), then one line
"ratios: add A change C first F faults P" for scripts that run it in many
fresh processes (Blender's allocator behaves differently from one process
to the next).

    T=$(mktemp -d) && BLENDER_USER_SCRIPTS=$T BLENDER_USER_CONFIG=$T \\
      blender -b --factory-startup --python bench/blender_relief.py -- \\
      build/release/dist/grelt-relief-1.0.zip [ROUNDS]
"""

import os
import resource
import statistics
import sys
import time

import bpy

ARGS = sys.argv[sys.argv.index("--") + 1:]
ZIP = os.path.abspath(ARGS[0])
ROUNDS = int(ARGS[1]) if len(ARGS) > 1 else 21
SIZE = 257

bpy.ops.preferences.addon_install(filepath=ZIP)
bpy.ops.preferences.addon_enable(module="grelt_relief")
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
                                 "first relief change", "first texture change", "apply to a grid")}
faults = {name: 0 for name in timings}


def timed(name, job):
    before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
    start = time.perf_counter()
    result = job()
    timings[name].append(time.perf_counter() - start)
    faults[name] += resource.getrusage(resource.RUSAGE_SELF).ru_minflt - before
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


def first_relief_change():
    obj = add_relief()
    obj.grelt_relief.height = 25
    evaluated(obj)
    return obj


def first_texture_change(texture):
    obj = add_displaced(texture)
    texture.noise_scale = 0.3 if texture.noise_scale != 0.3 else 0.31
    evaluated(obj)
    return obj


for round_ in range(ROUNDS):
    remove(timed("add relief", add_relief))
    remove(timed("add displaced grid", lambda: add_displaced(texture)))
    # The first change of each after it was added: the adding outside the timing.
    obj = add_relief()
    timed("first relief change", lambda: (setattr(obj.grelt_relief, "seed", 50 + round_), evaluated(obj)))
    remove(obj)
    own = bpy.data.textures.new("First", "CLOUDS")
    own.noise_depth, own.noise_scale = 6, 0.25
    obj = add_displaced(own)
    timed("first texture change", lambda: (setattr(own, "noise_scale", 0.26), evaluated(obj)))
    remove(obj)
    bpy.data.textures.remove(own)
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
    print(f"  {name:22s} {value:8.2f} ms  {faults[name] / len(timings[name]):7.1f} page faults")
print("  first in this process: " + ", ".join(f"{name} {value:.2f} ms" for name, value in first.items()))
ratios = (medians["add relief"] / medians["add displaced grid"],
          medians["relief setting"] / medians["texture setting"],
          medians["first relief change"] / medians["texture setting"])
print(f"add relief / add displaced grid = {ratios[0]:.2f} (goal: at most 1)")
print(f"relief setting / texture setting = {ratios[1]:.2f} (goal: at most 0.7)")
print(f"first relief change after adding / texture setting = {ratios[2]:.2f} (goal: at most 1; the first texture "
      f"change after adding: {medians['first texture change'] / medians['texture setting']:.2f})")
print(f"ratios: add {ratios[0]:.2f} change {ratios[1]:.2f} first {ratios[2]:.2f} "
      f"faults {faults['relief setting'] / ROUNDS:.0f} {faults['texture setting'] / ROUNDS:.0f}")
