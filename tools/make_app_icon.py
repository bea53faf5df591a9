#!/usr/bin/env python3
"""Draws the application icon and writes it as a Windows .ico file.

The icon is a blue rounded square with four white bars, the outline of a
structogram. Every size is drawn from the same shapes with smooth edges, as a
32-bit image with an alpha channel.

Usage: make_app_icon.py OUTPUT.ico
"""

import struct
import sys

SIZES = (16, 24, 32, 48, 64, 128, 256)
BLUE = (0x15, 0x65, 0xC0)
WHITE = (0xFF, 0xFF, 0xFF)

# Shapes in a unit square: (left, top, right, bottom, corner radius).
TILE = (0.03, 0.03, 0.97, 0.97, 0.20)
BAR_HEIGHT = 0.09
BAR_RIGHT = 0.78
# Left edge and vertical centre of each bar; the middle two are indented like
# the body of a loop.
BARS = ((0.22, 0.29), (0.32, 0.43), (0.32, 0.57), (0.22, 0.71))


def rounded_rect_distance(x, y, shape):
    """Signed distance from (x, y) to the outline of a rounded rectangle."""
    left, top, right, bottom, radius = shape
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = (max(qx, 0.0) ** 2 + max(qy, 0.0) ** 2) ** 0.5
    return outside + min(max(qx, qy), 0.0) - radius


def coverage(x, y, shape, size):
    """How much of the pixel at (x, y) the shape covers, from 0 to 1."""
    return min(max(0.5 - rounded_rect_distance(x, y, shape) * size, 0.0), 1.0)


def bar_shapes():
    for left, centre in BARS:
        half = BAR_HEIGHT / 2
        yield (left, centre - half, BAR_RIGHT, centre + half, half)


def draw(size):
    """Rows of (r, g, b, a) from top to bottom."""
    bars = list(bar_shapes())
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            x, y = (i + 0.5) / size, (j + 0.5) / size
            alpha = coverage(x, y, TILE, size)
            white = max(coverage(x, y, bar, size) for bar in bars)
            rgb = tuple(round(b + (w - b) * white) for b, w in zip(BLUE, WHITE))
            row.append(rgb + (round(alpha * 255),))
        rows.append(row)
    return rows


def dib(size, rows):
    """One icon image: a bottom-up 32-bit DIB followed by its 1-bit mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for i, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[i // 8] |= 0x80 >> (i % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def ico(images):
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dimension = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    return bytes(out)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    images = [(size, dib(size, draw(size))) for size in SIZES]
    with open(argv[1], "wb") as output:
        output.write(ico(images))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
