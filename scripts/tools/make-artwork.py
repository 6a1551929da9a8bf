#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Orvanta's simple pictures into resources/ (run by hand when they change)."""
import struct
import sys
import zlib
from pathlib import Path


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(data)


def cabinet(x, y):
    if 4 <= x <= 27 and 2 <= y <= 29:
        if x in (4, 27) or y in (2, 29, 11, 20):
            return (60, 40, 20, 255)
        if 13 <= x <= 18 and y in (6, 15, 24):
            return (230, 200, 90, 255)
        return (170, 120, 60, 255)
    return (0, 0, 0, 0)


def shelf(x, y):
    if 3 <= x <= 28 and y in (9, 10, 19, 20, 29, 30):
        return (200, 60, 40, 255)
    if x in (3, 28) and 6 <= y <= 30:
        return (120, 40, 30, 255)
    if 6 <= x <= 10 and 4 <= y <= 8 or 14 <= x <= 17 and 14 <= y <= 18:
        return (250, 160, 40, 255)
    return (0, 0, 0, 0)


def folder(x, y):
    if 3 <= x <= 13 and 6 <= y <= 9:
        return (220, 170, 40, 255)
    if 3 <= x <= 28 and 9 <= y <= 26:
        edge = x in (3, 28) or y in (9, 26)
        return (180, 130, 20, 255) if edge else (250, 210, 90, 255)
    return (0, 0, 0, 0)


def app_icon(x, y):
    if (x - 15.5) ** 2 + (y - 15.5) ** 2 <= 15.5 ** 2:
        return folder(x, y) if folder(x, y)[3] else (255, 128, 0, 255)
    return (0, 0, 0, 0)


# The scalable application icon (resources/orvanta.svg) drawn at the sizes a
# desktop asks for.  The shapes use the SVG's 256 x 256 units; each is
# (colour, test) and later shapes cover earlier ones, as in the SVG.
def rounded_rect(x0, y0, x1, y1, r):
    def inside(u, v):
        if not (x0 <= u <= x1 and y0 <= v <= y1):
            return False
        du = max(x0 + r - u, 0, u - (x1 - r))
        dv = max(y0 + r - v, 0, v - (y1 - r))
        return du * du + dv * dv <= r * r
    return inside


ICON_SHAPES = (
    ((255, 128, 0), lambda u, v: (u - 128) ** 2 + (v - 128) ** 2 <= 120 ** 2),  # disc
    ((220, 170, 40), rounded_rect(40, 64, 120, 110, 10)),  # folder tab
    ((180, 130, 20), rounded_rect(40, 84, 216, 192, 12)),  # folder edge
    ((250, 210, 90), rounded_rect(52, 96, 204, 180, 0)),  # folder front
)


def scalable_icon(size):
    # Antialiasing by supersampling: n x n samples a pixel, averaged with
    # premultiplied alpha.  Small sizes get more samples, as their edges
    # matter most.
    n = 16 if size <= 32 else 8 if size <= 64 else 4
    scale = 256 / size
    def pixel(x, y):
        r = g = b = a = 0
        for j in range(n):
            v = (y + (j + 0.5) / n) * scale
            for i in range(n):
                u = (x + (i + 0.5) / n) * scale
                for colour, inside in reversed(ICON_SHAPES):
                    if inside(u, v):
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
                        break
        if a == 0:
            return (0, 0, 0, 0)
        return (round(r / a), round(g / a), round(b / a), round(255 * a / (n * n)))
    return pixel


ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "resources")
    png(out / "cabinet.png", 32, 32, cabinet)
    png(out / "shelf.png", 32, 32, shelf)
    png(out / "folder.png", 32, 32, folder)
    png(out / "orvanta.png", 32, 32, app_icon)
    (out / "icons").mkdir(exist_ok=True)
    for size in ICON_SIZES:
        png(out / "icons" / f"orvanta-{size}.png", size, size, scalable_icon(size))


if __name__ == "__main__":
    main()
