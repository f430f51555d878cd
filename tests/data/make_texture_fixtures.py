"""Writes lid.jpg, lid.bmp and lid.tga beside this script with Blender's own image writers:
the red and white checker of lid.png (16 by 16 pixels, squares of 4), for the textures that
are not PNG. Run as: blender --background --factory-startup --python make_texture_fixtures.py
The files are committed."""
from pathlib import Path

import bpy

HERE = Path(__file__).resolve().parent
SIZE = 16
RED = (0xDC / 255, 0x28 / 255, 0x28 / 255, 1.0)
WHITE = (1.0, 1.0, 1.0, 1.0)

image = bpy.data.images.new("lid", width=SIZE, height=SIZE, alpha=False)
# Blender's rows run from the bottom up, the files' from the top down as lid.png's: red at the
# top left.
pixels = []
for row in range(SIZE):
    y = SIZE - 1 - row
    for x in range(SIZE):
        pixels += RED if (x // 4 + y // 4) % 2 == 0 else WHITE
image.pixels = pixels

scene = bpy.context.scene
# The colours as they are: no view transform between the pixels and the file.
scene.view_settings.view_transform = "Standard"
scene.view_settings.look = "None"
settings = scene.render.image_settings
settings.color_mode = "RGB"
for name, file_format in (("lid.jpg", "JPEG"), ("lid.bmp", "BMP"), ("lid.tga", "TARGA")):
    settings.file_format = file_format
    if file_format == "JPEG":
        settings.quality = 95
    image.save_render(str(HERE / name), scene=scene)
