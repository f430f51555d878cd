# Makes the interchange fixtures under tests/data/interchange with Blender, once:
#
#   blender -b --factory-startup --python tests/interchange/make_fixtures.py
#
# Beside each scene it stores what Blender itself evaluates (expected.json): every object's
# vertices in Blender's world space (Z up, metres), per frame where the scene is animated. The
# tests map those into each format's own axes and compare what the importer makes with them.
# The test command never runs Blender: the files made here are committed.
import json
import math
import os
import sys

import bpy
import mathutils

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "interchange")


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 24


def evaluated(obj):
    """The object's vertices as Blender draws them now, in world space."""
    depsgraph = bpy.context.evaluated_depsgraph_get()
    ev = obj.evaluated_get(depsgraph)
    mesh = ev.to_mesh()
    points = [list(ev.matrix_world @ v.co) for v in mesh.vertices]
    ev.to_mesh_clear()
    return [[round(c, 6) for c in p] for p in points]


def select_only(objects):
    bpy.ops.object.select_all(action="DESELECT")
    for obj in objects:
        obj.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]


def textured_material(name, image_path, colour):
    image = bpy.data.images.new(os.path.basename(image_path), 4, 4)
    pixels = []
    for i in range(16):
        shade = 1.0 if (i + i // 4) % 2 == 0 else 0.3
        pixels += [colour[0] * shade, colour[1] * shade, colour[2] * shade, 1.0]
    image.pixels = pixels
    image.filepath_raw = image_path
    image.file_format = "PNG"
    image.save()
    material = bpy.data.materials.new(name)
    material.use_nodes = True
    nodes = material.node_tree.nodes
    bsdf = nodes["Principled BSDF"]
    bsdf.inputs["Specular"].default_value = 0.25
    bsdf.inputs["Roughness"].default_value = 0.4
    tex = nodes.new("ShaderNodeTexImage")
    tex.image = image
    material.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    return material


def two_objects():
    """Two named objects with their own transforms and one image texture each."""
    reset()
    bpy.ops.mesh.primitive_cube_add(size=1.0, location=(1.5, 0.25, 0.5))
    crate = bpy.context.active_object
    crate.name = "Crate"
    crate.data.name = "CrateMesh"
    crate.rotation_euler = (0.0, 0.0, math.radians(30))
    crate.scale = (1.0, 2.0, 1.0)
    crate.data.materials.append(textured_material("Wood", os.path.join(OUT, "wood.png"), (0.8, 0.5, 0.2)))

    bpy.ops.mesh.primitive_cylinder_add(vertices=6, radius=0.5, depth=2.0, location=(-1.0, -0.5, 1.0))
    pole = bpy.context.active_object
    pole.name = "Pole"
    pole.data.name = "PoleMesh"
    pole.rotation_euler = (math.radians(20), 0.0, 0.0)
    pole.data.materials.append(textured_material("Metal", os.path.join(OUT, "metal.png"), (0.6, 0.6, 0.7)))

    expected = {"Crate": evaluated(crate), "Pole": evaluated(pole)}
    objects = [crate, pole]
    base = os.path.join(OUT, "two_objects")
    select_only(objects)
    bpy.ops.export_scene.gltf(filepath=base + ".glb", export_format="GLB")
    bpy.ops.export_scene.fbx(filepath=base + ".fbx", path_mode="STRIP")
    # An absolute path as another machine would leave it in the material file.
    bpy.ops.wm.obj_export(filepath=base + ".obj", path_mode="ABSOLUTE")
    bpy.ops.wm.collada_export(filepath=base + ".dae", use_texture_copies=False)
    bpy.ops.export_mesh.stl(filepath=base + ".stl")
    # Text: assimp 5.2.5 skips white space after the header of a binary file, and the first
    # byte of this one's data is a line feed.
    bpy.ops.export_mesh.ply(filepath=base + ".ply", use_ascii=True)
    return {"frames": [expected]}


def shape_keys():
    """A plane whose one shape key rises and falls again over frames 1 to 12."""
    reset()
    scene = bpy.context.scene
    scene.frame_start, scene.frame_end = 1, 12
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=3, y_subdivisions=3, size=2.0, location=(0.0, 0.0, 0.5))
    plane = bpy.context.active_object
    plane.name = "Wave"
    plane.data.name = "WaveMesh"
    plane.shape_key_add(name="Basis")
    key = plane.shape_key_add(name="Up")
    for i, point in enumerate(key.data):
        point.co.z += 0.5 + 0.25 * point.co.x
    key.value = 0.0
    key.keyframe_insert("value", frame=1)
    key.value = 1.0
    key.keyframe_insert("value", frame=7)
    key.value = 0.25
    key.keyframe_insert("value", frame=12)
    frames = []
    for frame in range(1, 13):
        scene.frame_set(frame)
        frames.append({"Wave": evaluated(plane)})
    scene.frame_set(1)
    base = os.path.join(OUT, "shape_keys")
    select_only([plane])
    bpy.ops.export_scene.gltf(filepath=base + ".gltf", export_format="GLTF_SEPARATE")
    bpy.ops.export_scene.fbx(filepath=base + ".fbx", bake_anim=True)
    return {"frames": frames}


def skinned():
    """A cylinder of five rings bound to a two-bone armature that bends over frames 1 to 10."""
    reset()
    scene = bpy.context.scene
    scene.frame_start, scene.frame_end = 1, 10
    sides, rings = 6, 5
    verts, faces = [], []
    for r in range(rings):
        for s in range(sides):
            angle = 2 * math.pi * s / sides
            verts.append((0.3 * math.cos(angle), 0.3 * math.sin(angle), 0.5 * r))
    for r in range(rings - 1):
        for s in range(sides):
            a, b = r * sides + s, r * sides + (s + 1) % sides
            faces.append((a, b, b + sides, a + sides))
    mesh = bpy.data.meshes.new("TubeMesh")
    mesh.from_pydata(verts, [], faces)
    tube = bpy.data.objects.new("Tube", mesh)
    scene.collection.objects.link(tube)

    armature_data = bpy.data.armatures.new("RigData")
    rig = bpy.data.objects.new("Rig", armature_data)
    scene.collection.objects.link(rig)
    rig.location = (1.0, 0.5, 0.0)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    lower = armature_data.edit_bones.new("Lower")
    lower.head, lower.tail = (0, 0, 0), (0, 0, 1)
    upper = armature_data.edit_bones.new("Upper")
    upper.head, upper.tail = (0, 0, 1), (0, 0, 2)
    upper.parent = lower
    bpy.ops.object.mode_set(mode="OBJECT")

    tube.parent = rig
    modifier = tube.modifiers.new("Armature", "ARMATURE")
    modifier.object = rig
    group_lower = tube.vertex_groups.new(name="Lower")
    group_upper = tube.vertex_groups.new(name="Upper")
    for i, v in enumerate(verts):
        weight_upper = min(1.0, max(0.0, (v[2] - 0.5) / 1.0))
        if weight_upper < 1.0:
            group_lower.add([i], 1.0 - weight_upper, "REPLACE")
        if weight_upper > 0.0:
            group_upper.add([i], weight_upper, "REPLACE")

    for bone, frames in (("Lower", {1: 0.0, 10: 25.0}), ("Upper", {1: 0.0, 5: -30.0, 10: 60.0})):
        pose = rig.pose.bones[bone]
        pose.rotation_mode = "QUATERNION"
        for frame, degrees in frames.items():
            pose.rotation_quaternion = mathutils.Quaternion((1, 0, 0), math.radians(degrees))
            pose.keyframe_insert("rotation_quaternion", frame=frame)
    frames = []
    for frame in range(1, 11):
        scene.frame_set(frame)
        frames.append({"Tube": evaluated(tube)})
    scene.frame_set(1)
    base = os.path.join(OUT, "skinned")
    select_only([rig, tube])
    bpy.ops.export_scene.gltf(filepath=base + ".glb", export_format="GLB")
    bpy.ops.export_scene.fbx(filepath=base + ".fbx", bake_anim=True, add_leaf_bones=False)
    return {"frames": frames}


def large():
    """One grid of more triangles than one SMF part may hold: 128 by 128 squares, two
    triangles each. A step of 1/32 keeps the coordinates short in the compressed arrays."""
    reset()
    bpy.ops.mesh.primitive_grid_add(x_subdivisions=128, y_subdivisions=128, size=4.0)
    grid = bpy.context.active_object
    grid.name = "Field"
    select_only([grid])
    count = len(grid.data.vertices)
    faces = len(grid.data.polygons)
    bpy.ops.export_scene.fbx(filepath=os.path.join(OUT, "large.fbx"), mesh_smooth_type="OFF")
    return {"vertices": count, "quads": faces}


def main():
    os.makedirs(OUT, exist_ok=True)
    expected = {
        "two_objects": two_objects(),
        "shape_keys": shape_keys(),
        "skinned": skinned(),
        "large": large(),
    }
    with open(os.path.join(OUT, "expected.json"), "w") as out:
        json.dump(expected, out, indent=1)
        out.write("\n")


main()
