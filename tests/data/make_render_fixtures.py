#!/usr/bin/env python3
"""Writes the render fixtures beside this script: box_walk.smf, a model of two boxes in two
frames (the small one moves to the right in frame 2, and wears lid.png), and lid.png, a
red and white checker. Run it again after a change; the files are committed."""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

# The six faces of a box: normal, and two axes across the face.
FACES = [((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
         ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
         ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0))]


def box(centre, half):
    vertices, faces = [], []
    for normal, right, up in FACES:
        first = len(vertices)
        for su, sv, (u, v) in ((-1, -1, (0, 0)), (1, -1, (2, 0)), (1, 1, (2, 2)), (-1, 1, (0, 2))):
            p = [centre[k] + half * (normal[k] + su * right[k] + sv * up[k]) for k in range(3)]
            vertices.append((*p, *normal, u, v))
        faces += [(first, first + 1, first + 2), (first, first + 2, first + 3)]
    return vertices, faces


def number(x):
    return ("%.6f" % x).rstrip("0").rstrip(".") if x != int(x) else str(int(x))


def part(name, texture, frames, faces):
    lines = [name, "0", "0", "%d,%d,%d,0" % (len(frames[0]), len(frames), len(faces)), "1,0,0,0,0," + texture]
    for frame in frames:
        lines += [",".join(number(c) for c in v) for v in frame]
    lines += ["%d,%d,%d" % f for f in faces]
    return lines


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


big, big_faces = box((0, 0, 0), 1.0)
lid1, lid_faces = box((0, 1.5, 0), 0.5)
lid2, _ = box((1.5, 1.5, 0), 0.5)
lines = ["C3DMODEL", "4", "2", "0,50.000000"]
lines += part("Box", "missing.bmp", [big, big], big_faces)
lines += part("Lid", "lid.png", [lid1, lid2], lid_faces)
(HERE / "box_walk.smf").write_bytes(("\r\n".join(lines) + "\r\n").encode())

red, white = b"\xdc\x28\x28", b"\xff\xff\xff"
rows = [b"".join(red if (x // 4 + y // 4) % 2 == 0 else white for x in range(16)) for y in range(16)]
(HERE / "lid.png").write_bytes(png(16, 16, rows))
