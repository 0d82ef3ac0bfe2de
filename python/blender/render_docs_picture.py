"""Renders docs/images/blender-relief.png: the four shapes as the add-on adds
them, in Blender's own Workbench renderer.

    T=$(mktemp -d) && BLENDER_USER_SCRIPTS=$T BLENDER_USER_CONFIG=$T \\
      blender -b --factory-startup --python python/blender/render_docs_picture.py -- \\
      build/demo/dist/grelt-relief-1.0.zip docs/images/blender-relief.png
"""

import math
import os
import sys

import bpy

ZIP, OUT = sys.argv[sys.argv.index("--") + 1:]

bpy.ops.preferences.addon_install(filepath=os.path.abspath(ZIP))
bpy.ops.preferences.addon_enable(module="grelt_relief")

for obj in list(bpy.data.objects):
    bpy.data.objects.remove(obj)

SHAPES = [
    dict(shape="SPHERE", size_u=129, size_v=65, location=(-3.3, 0, 0)),
    dict(shape="TORUS", size_u=161, size_v=65, location=(-0.9, 0, 0)),
    dict(shape="TUBE", size_u=129, size_v=65, location=(1.5, 0, 0), rotation=(math.pi / 2, 0, 0)),
    dict(shape="SHEET", size_u=129, size_v=129, location=(3.7, 0, -0.2), rotation=(0.5, 0, 0)),
]
for arguments in SHAPES:
    bpy.ops.mesh.grelt_relief_add(height=24, scale=4, persistence=0.5, seed=7, seamless=True, **arguments)

scene = bpy.context.scene
scene.render.engine = "BLENDER_WORKBENCH"
scene.display.shading.light = "STUDIO"
scene.display.shading.color_type = "OBJECT"
scene.display.shading.show_cavity = True
scene.display.shading.show_shadows = True
colours = [(0.85, 0.45, 0.3, 1), (0.35, 0.6, 0.85, 1), (0.5, 0.8, 0.45, 1), (0.9, 0.8, 0.4, 1)]
for obj, colour in zip(bpy.data.objects, colours):
    obj.color = colour
scene.render.resolution_x, scene.render.resolution_y = 1400, 480
scene.render.film_transparent = False
scene.world = bpy.data.worlds.new("World") if scene.world is None else scene.world

camera = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
scene.collection.objects.link(camera)
camera.location = (0.2, -11.5, 4.6)
camera.rotation_euler = (math.radians(68.5), 0, 0)
camera.data.lens = 40
scene.camera = camera

scene.render.image_settings.file_format = "PNG"
scene.render.filepath = os.path.abspath(OUT)
bpy.ops.render.render(write_still=True)
