#!/usr/bin/env python3
"""Draws Palvo's application icon: a scalable SVG and PNG files of a few sizes, laid out
as an icon theme folder (resources/icons/hicolor/<size>/apps/verinalt.Palvo.*).

The pictures are committed; run this again only to change them:
    tools/app-icon/make_app_icon.py
Plain Python: one list of shapes is written as SVG and drawn into the PNG files with the
PNG encoder below, which needs nothing but zlib.
"""

import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icons", "hicolor")
NAME = "verinalt.Palvo"
CANVAS = 256
PNG_SIZES = (32, 48, 64, 128, 256)

# The tile of the icon: a rounded square with an indigo gradient, top to bottom.
BACKGROUND = dict(x=16, y=16, w=224, h=224, r=52)
GRADIENT_TOP = (0x5B, 0x86, 0xFF)
GRADIENT_BOTTOM = (0x2B, 0x3B, 0xB0)

# A glass shelf along the bottom with four tiles on it; the third is magnified, as under
# the pointer, and has the running dot below it.
SHELF = dict(x=36, y=158, w=184, h=48, r=16, color=(255, 255, 255), alpha=0.26)
TILES = [
    # x, size, colour
    (40, 28, (0xFF, 0x7A, 0x59)),
    (74, 38, (0xFF, 0xC4, 0x47)),
    (118, 54, (0x3D, 0xDC, 0x97)),
    (178, 38, (0x5A, 0xC8, 0xFA)),
]
TILE_BOTTOM = 196
DOT = dict(cx=145, cy=201, r=3.2, color=(255, 255, 255))


def tile_rects():
    rects = []
    for x, size, color in TILES:
        rects.append(dict(x=x, y=TILE_BOTTOM - size, w=size, h=size, r=size * 0.26, color=color))
    return rects


# ---- SVG ----

def svg():
    b = BACKGROUND
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (CANVAS, CANVAS, CANVAS, CANVAS),
        "  <defs>",
        '    <linearGradient id="background" x1="0" y1="%g" x2="0" y2="%g" gradientUnits="userSpaceOnUse">' % (b["y"], b["y"] + b["h"]),
        '      <stop offset="0" stop-color="%s"/>' % hex_color(GRADIENT_TOP),
        '      <stop offset="1" stop-color="%s"/>' % hex_color(GRADIENT_BOTTOM),
        "    </linearGradient>",
        "  </defs>",
        '  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#background)"/>' % (b["x"], b["y"], b["w"], b["h"], b["r"]),
    ]
    s = SHELF
    parts.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" fill-opacity="%g"/>'
                 % (s["x"], s["y"], s["w"], s["h"], s["r"], hex_color(s["color"]), s["alpha"]))
    for t in tile_rects():
        parts.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                     % (t["x"], t["y"], t["w"], t["h"], round(t["r"], 2), hex_color(t["color"])))
    parts.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (DOT["cx"], DOT["cy"], DOT["r"], hex_color(DOT["color"])))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def hex_color(rgb):
    return "#%02x%02x%02x" % rgb


# ---- PNG ----

def rounded_rect_distance(px, py, rect):
    """Signed distance (canvas units) from a point to a rounded rectangle; negative inside."""
    hw, hh = rect["w"] / 2.0, rect["h"] / 2.0
    cx, cy = rect["x"] + hw, rect["y"] + hh
    r = min(rect["r"], hw, hh)
    qx = abs(px - cx) - (hw - r)
    qy = abs(py - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - r


def circle_distance(px, py, circle):
    return math.hypot(px - circle["cx"], py - circle["cy"]) - circle["r"]


def coverage(distance, units_per_pixel):
    """How much of a pixel a shape covers, from the distance at its centre (a one-pixel ramp)."""
    return max(0.0, min(1.0, 0.5 - distance / units_per_pixel))


def over(dst, color, alpha):
    """Source over destination, both premultiplied (r, g, b, a) in 0..1."""
    r, g, b = (c / 255.0 for c in color)
    return (r * alpha + dst[0] * (1 - alpha), g * alpha + dst[1] * (1 - alpha), b * alpha + dst[2] * (1 - alpha), alpha + dst[3] * (1 - alpha))


def draw(size):
    unit = CANVAS / float(size)
    b = BACKGROUND
    tiles = tile_rects()
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            px, py = (x + 0.5) * unit, (y + 0.5) * unit
            pixel = (0.0, 0.0, 0.0, 0.0)
            a = coverage(rounded_rect_distance(px, py, b), unit)
            if a > 0:
                t = max(0.0, min(1.0, (py - b["y"]) / b["h"]))
                color = tuple(top + (bottom - top) * t for top, bottom in zip(GRADIENT_TOP, GRADIENT_BOTTOM))
                pixel = over(pixel, color, a)
                a = coverage(rounded_rect_distance(px, py, SHELF), unit) * SHELF["alpha"]
                if a > 0:
                    pixel = over(pixel, SHELF["color"], a)
                for tile in tiles:
                    a = coverage(rounded_rect_distance(px, py, tile), unit)
                    if a > 0:
                        pixel = over(pixel, tile["color"], a)
                a = coverage(circle_distance(px, py, DOT), unit)
                if a > 0:
                    pixel = over(pixel, DOT["color"], a)
            alpha = pixel[3]
            if alpha <= 0:
                rows += b"\x00\x00\x00\x00"
                continue
            rows += bytes(clamp(channel / alpha * 255) for channel in pixel[:3]) + bytes((clamp(alpha * 255),))
    return bytes(rows)


def clamp(v):
    return max(0, min(255, int(round(v))))


def write_png(path, size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def main():
    scalable = os.path.join(ROOT, "scalable", "apps", NAME + ".svg")
    os.makedirs(os.path.dirname(scalable), exist_ok=True)
    with open(scalable, "w") as f:
        f.write(svg())
    for size in PNG_SIZES:
        write_png(os.path.join(ROOT, "%dx%d" % (size, size), "apps", NAME + ".png"), size, draw(size))


if __name__ == "__main__":
    main()
