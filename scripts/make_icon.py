#!/usr/bin/env python3
"""Draws the Dicewick icon: a copper twenty-sided die showing 20 on a
transparent background. Writes the PNGs the program embeds and installs:

    scripts/make_icon.py [output folder]     (default: packaging/icons)

Plain Python (zlib only), so the artwork is reproducible from this file."""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
SAMPLES = 4  # per axis, for anti-aliasing

HEX = [(math.cos(math.radians(a)), math.sin(math.radians(a))) for a in (-90, -30, 30, 90, 150, 210)]
TOP = [(0.0, -0.56), (0.50, 0.31), (-0.50, 0.31)]
H0, H1, H2, H3, H4, H5 = HEX
T0, T1, T2 = TOP
# Facets with their brightness under a light from the upper left.
FACETS = [
    ((H5, H0, T0), 1.10), ((H0, H1, T0), 0.95), ((H1, T1, T0), 0.85),
    ((H1, H2, T1), 0.70), ((H2, H3, T1), 0.60), ((T1, H3, T2), 0.72),
    ((H3, H4, T2), 0.78), ((H4, H5, T2), 0.92), ((H5, T0, T2), 1.02),
    ((T0, T1, T2), 1.18),
]
COPPER = (184, 115, 51)
EDGE = (92, 48, 18)
INK = (255, 241, 220)


def inside(p, tri):
    (x, y), ((ax, ay), (bx, by), (cx, cy)) = p, tri
    d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
    d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
    d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def segment_distance(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def two_strokes():
    """The figure 2 as a polyline in a box of width 0.2 and height 0.36."""
    arc = [(0.1 * math.cos(math.radians(a)), -0.08 + 0.1 * math.sin(math.radians(a)))
           for a in range(200, 381, 20)]
    return arc + [(-0.1, 0.18), (0.11, 0.18)]


TWO = two_strokes()
DIGIT_CENTRE_Y = 0.05
STROKE = 0.075


def in_digits(x, y):
    y -= DIGIT_CENTRE_Y
    # "2" left of centre, "0" right of it.
    lx = x + 0.13
    for a, b in zip(TWO, TWO[1:]):
        if segment_distance((lx, y), a, b) < STROKE / 2:
            return True
    rx, ry = (x - 0.13) / 0.095, y / 0.175
    return abs(math.hypot(rx, ry) - 1.0) * 0.095 < STROKE / 2


EDGES = {tuple(sorted((a, b))) for tri, _ in FACETS for a, b in ((tri[0], tri[1]), (tri[1], tri[2]), (tri[2], tri[0]))}


def colour_at(x, y, line):
    for tri, light in FACETS:
        if inside((x, y), tri):
            break
    else:
        return None
    if any(segment_distance((x, y), a, b) < line for a, b in EDGES):
        return EDGE
    if inside((x, y), TOP[0:3]) and in_digits(x, y):
        return INK
    return tuple(min(255, int(c * light)) for c in COPPER)


def render(size):
    margin = 0.96
    line = max(0.018, 0.9 / size)
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / size * 2 - 1) / margin
                    y = ((py + (sy + 0.5) / SAMPLES) / size * 2 - 1) / margin
                    c = colour_at(x, y, line)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = SAMPLES * SAMPLES
            row += bytes((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "packaging", "icons")
    for size in SIZES:
        folder = os.path.join(out, "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "dicewick.png"), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
