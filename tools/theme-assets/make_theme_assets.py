#!/usr/bin/env python3
"""Draws the images of the built-in themes (resources/themes/*/) as PNG files.

The pictures are committed; run this again only to change them:
    tools/theme-assets/make_theme_assets.py
Plain Python: the PNG encoder below needs nothing but zlib.
"""

import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "themes")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((clamp(r), clamp(g), clamp(b), clamp(a)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def rounded_alpha(x, y, w, h, r):
    """Coverage of a pixel inside a rounded rectangle (soft edge of one pixel)."""
    cx = min(max(x + 0.5, r), w - r)
    cy = min(max(y + 0.5, r), h - r)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
    return max(0.0, min(1.0, r - d + 0.5))


# Ember: a warm band of embers for the chrome (drawn as a three-slice sprite: the end
# caps keep their size), a glowing divider and a cover picture.
def ember():
    folder = os.path.join(ROOT, "ember")
    w, h = 216, 72

    def band(x, y):
        t = y / (h - 1)
        base = mix((74, 28, 20), (28, 12, 16), t)
        # Glowing caps at both ends, a faint seam of light along the top.
        cap = max(0.0, 1 - min(x, w - 1 - x) / 72.0)
        glow = mix(base, (196, 86, 34), 0.55 * cap * (1 - t))
        seam = max(0.0, 1 - y / 3.0)
        c = mix(glow, (255, 176, 102), 0.6 * seam)
        return (*c, 235 * rounded_alpha(x, y, w, h, 18))

    write_png(os.path.join(folder, "assets", "ember-band.png"), w, h, band)

    def divider(x, y):
        t = abs(y - 47.5) / 48.0
        core = max(0.0, 1 - abs(x - 3.5) / 3.5)
        return (255, 150 + 60 * core, 70, 255 * core * (1 - t * t))

    write_png(os.path.join(folder, "assets", "ember-divider.png"), 8, 96, divider)

    def cover(x, y):
        t = y / 159.0
        sky = mix((42, 16, 24), (148, 56, 30), t)
        d = math.hypot(x - 128, y - 170) / 150.0
        return (*mix(sky, (255, 170, 80), max(0.0, 0.8 - d)), 255)

    write_png(os.path.join(folder, "cover_image.png"), 256, 160, cover)


# Harbor: cool blue glass; only a cover picture.
def harbor():
    folder = os.path.join(ROOT, "harbor")

    def cover(x, y):
        t = y / 159.0
        water = mix((24, 58, 92), (86, 146, 178), t)
        wave = 0.5 + 0.5 * math.sin(x / 14.0 + y / 9.0)
        return (*mix(water, (200, 228, 240), 0.18 * wave * t), 255)

    write_png(os.path.join(folder, "cover_image.png"), 256, 160, cover)


# Paper: a light, flat dock; a cover picture and a hover card.
def paper():
    folder = os.path.join(ROOT, "paper")

    def cover(x, y):
        grain = ((x * 7 + y * 13) % 11) / 11.0
        return (*mix((244, 240, 230), (232, 226, 212), 0.3 * grain), 255)

    write_png(os.path.join(folder, "cover_image.png"), 256, 160, cover)

    def card(x, y):
        return (255, 252, 244, 255 * rounded_alpha(x, y, 64, 64, 12))

    write_png(os.path.join(folder, "assets", "hover-card.png"), 64, 64, card)


if __name__ == "__main__":
    ember()
    harbor()
    paper()
