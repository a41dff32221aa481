#!/usr/bin/env python3
"""Writes the sample scene samples/courtyard.3ds with its two textures.

A tiled floor, a brick block on it and a plain red pyramid beside it, in metres with z up.
Run it again after changing it; the output is the same on every run.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "samples")


def png(width, height, pixel):
    """PNG bytes of an RGB image; pixel(x, y) gives (r, g, b)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def tiles(x, y):
    # Four light stone tiles with dark joints; each texel row varies a little.
    if x % 64 < 3 or y % 64 < 3:
        return (70, 66, 60)
    shade = 190 + ((x // 64 + y // 64) % 2) * 30 + ((x * 7 + y * 13) % 11)
    return (shade, shade - 12, shade - 30)


def bricks(x, y):
    row = y // 32
    offset = 32 if row % 2 else 0
    if y % 32 < 3 or (x + offset) % 64 < 3:
        return (200, 195, 185)
    tone = ((x + offset) // 64 * 37 + row * 53) % 40
    return (150 + tone, 60 + tone // 2, 40)


def chunk(cid, *parts):
    body = b"".join(parts)
    return struct.pack("<HI", cid, 6 + len(body)) + body


def colour(r, g, b):
    return chunk(0x0011, bytes((r, g, b)))


def material(name, diffuse, texture=None):
    parts = [chunk(0xA000, name.encode() + b"\0"),
             chunk(0xA010, colour(*[c // 3 for c in diffuse])),
             chunk(0xA020, colour(*diffuse)),
             chunk(0xA030, colour(40, 40, 40))]
    if texture:
        parts.append(chunk(0xA200, chunk(0x0030, struct.pack("<H", 100)),
                           chunk(0xA300, texture.encode() + b"\0")))
    return chunk(0xAFFF, *parts)


def mesh(name, vertices, uvs, faces, material_name):
    body = [chunk(0x4110, struct.pack("<H", len(vertices)),
                  *[struct.pack("<3f", *v) for v in vertices])]
    if uvs:
        body.append(chunk(0x4140, struct.pack("<H", len(uvs)),
                          *[struct.pack("<2f", *t) for t in uvs]))
    body.append(chunk(0x4160, struct.pack("<12f", 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)))
    groups = chunk(0x4130, material_name.encode() + b"\0", struct.pack("<H", len(faces)),
                   *[struct.pack("<H", i) for i in range(len(faces))])
    body.append(chunk(0x4120, struct.pack("<H", len(faces)),
                      *[struct.pack("<4H", a, b, c, 7) for a, b, c in faces], groups))
    return chunk(0x4000, name.encode() + b"\0", chunk(0x4100, *body))


def floor():
    s = 4.0
    vertices = [(-s, -s, 0), (s, -s, 0), (s, s, 0), (-s, s, 0)]
    uvs = [(0, 0), (4, 0), (4, 4), (0, 4)]
    return mesh("Floor", vertices, uvs, [(0, 1, 2), (0, 2, 3)], "Tiles")


def block():
    # A box of 2 x 1.2 x 1.4 m standing on the floor; each side has its own corners so that
    # its edges stay hard and its texture runs along it.
    x0, x1, y0, y1, z0, z1 = -1.4, 0.6, -0.6, 0.6, 0.0, 1.4
    sides = [
        [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)],
        [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)],
        [(x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)],
        [(x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)],
        [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)],
    ]
    vertices, uvs, faces = [], [], []
    for corners in sides:
        base = len(vertices)
        vertices += corners
        uvs += [(0, 0), (2, 0), (2, 1.4), (0, 1.4)]
        faces += [(base, base + 1, base + 2), (base, base + 2, base + 3)]
    return mesh("Block", vertices, uvs, faces, "Bricks")


def pyramid():
    cx, cy, r, h = 1.9, 0.8, 0.6, 1.1
    base = [(cx - r, cy - r, 0), (cx + r, cy - r, 0), (cx + r, cy + r, 0), (cx - r, cy + r, 0)]
    vertices, faces = [], []
    for i in range(4):
        a, b = base[i], base[(i + 1) % 4]
        n = len(vertices)
        vertices += [a, b, (cx, cy, h)]
        faces.append((n, n + 1, n + 2))
    return mesh("Pyramid", vertices, None, faces, "Red")


def scene():
    editor = chunk(0x3D3D, chunk(0x3D3E, struct.pack("<I", 3)),
                   material("Tiles", (255, 255, 255), "TILES.PNG"),
                   material("Bricks", (255, 255, 255), "BRICKS.PNG"),
                   material("Red", (200, 40, 30)),
                   chunk(0x0100, struct.pack("<f", 1 / 0.0254)),
                   floor(), block(), pyramid())
    return chunk(0x4D4D, chunk(0x0002, struct.pack("<I", 3)), editor)


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "TILES.PNG"), "wb") as f:
        f.write(png(256, 256, tiles))
    with open(os.path.join(OUT, "BRICKS.PNG"), "wb") as f:
        f.write(png(256, 256, bricks))
    with open(os.path.join(OUT, "courtyard.3ds"), "wb") as f:
        f.write(scene())


if __name__ == "__main__":
    main()
