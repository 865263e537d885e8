#!/usr/bin/env python3
"""Draws the Zarnell icon and writes it as a Windows .ico with 16, 24, 32, 48 and 64 pixel images.

The picture: a teal tile with rounded corners, a white "Z" and an amber caret on the left edge that
points where a block of code goes in. Every pixel is sampled 8 x 8 times, so the edges are smooth at
every size. Run it from anywhere; it writes ui/win32/res/Zarnell.ico beside the resource script:

    python3 tools/icon/make_icon.py
"""
import os
import struct

SIZES = (16, 24, 32, 48, 64)
SAMPLES = 8

TILE_TOP = (0x2A, 0x8C, 0x8C)
TILE_BOTTOM = (0x17, 0x5A, 0x63)
EDGE = (0x0E, 0x3C, 0x42)
LETTER = (0xFF, 0xFF, 0xFF)
CARET = (0xF2, 0xB1, 0x34)


def inside_rounded_square(x, y, margin, radius):
    left, right = margin, 1.0 - margin
    if x < left or x > right or y < left or y > right:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, left + radius), right - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_convex(x, y, points):
    """True when (x, y) lies inside the convex polygon given clockwise on screen (y grows down)."""
    for i, (ax, ay) in enumerate(points):
        bx, by = points[(i + 1) % len(points)]
        if (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0:
            return False
    return True


Z_TOP = [(0.30, 0.22), (0.82, 0.22), (0.82, 0.35), (0.30, 0.35)]
Z_BOTTOM = [(0.30, 0.65), (0.82, 0.65), (0.82, 0.78), (0.30, 0.78)]
Z_DIAGONAL = [(0.66, 0.35), (0.82, 0.35), (0.46, 0.65), (0.30, 0.65)]
CARET_SHAPE = [(0.08, 0.38), (0.24, 0.50), (0.08, 0.62)]


def colour_at(x, y):
    """The colour (r, g, b) of one sample, or None outside the tile."""
    if not inside_rounded_square(x, y, 0.02, 0.18):
        return None
    if not inside_rounded_square(x, y, 0.06, 0.15):
        return EDGE
    if any(inside_convex(x, y, shape) for shape in (Z_TOP, Z_BOTTOM, Z_DIAGONAL)):
        return LETTER
    if inside_convex(x, y, CARET_SHAPE):
        return CARET
    return tuple(round(t + (b - t) * y) for t, b in zip(TILE_TOP, TILE_BOTTOM))


def render(size):
    """Rows from the top, each a list of (r, g, b, a)."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                alpha = round(255 * covered / (SAMPLES * SAMPLES))
                row.append(tuple(round(c / covered) for c in total) + (alpha,))
        rows.append(row)
    return rows


def icon_image(size):
    """One image of the .ico: a BITMAPINFOHEADER, 32-bit BGRA rows bottom-up, then the AND mask."""
    rows = render(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for px, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[px // 8] |= 0x80 >> (px % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def write_icon(path):
    images = [icon_image(size) for size in SIZES]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b''
    for size, image in zip(SIZES, images):
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, 'wb') as out:
        out.write(directory + entries + b''.join(images))


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, '..', '..', 'ui', 'win32', 'res', 'Zarnell.ico')
    write_icon(os.path.normpath(target))
