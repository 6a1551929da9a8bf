#!/usr/bin/env python3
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


def background(x, y):
    # A quiet slate gradient with faint diagonal grain.
    t = y / 435
    grain = 6 if (x + y) % 9 == 0 else 0
    return (int(58 + 30 * t) + grain, int(66 + 34 * t) + grain, int(84 + 40 * t) + grain, 255)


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


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "resources")
    png(out / "background.png", 629, 435, background)
    png(out / "cabinet.png", 32, 32, cabinet)
    png(out / "shelf.png", 32, 32, shelf)
    png(out / "folder.png", 32, 32, folder)
    png(out / "orvanta.png", 32, 32, app_icon)


if __name__ == "__main__":
    main()
