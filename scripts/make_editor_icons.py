#!/usr/bin/env python3
"""Draws the filter editor's toolbar, list and brush pictures.

Each picture is 16 x 16 pixels, drawn from a few shapes and written as a PNG
into assets/Images/Editor/. The output is committed; run this script again
after changing a drawing ("--check" tells whether the files are current).
"""
import math
import pathlib
import struct
import sys
import zlib

root = pathlib.Path(__file__).resolve().parent.parent
out_dir = root / "assets/Images/Editor"
N = 16

INK = (40, 50, 70)
BLUE = (40, 90, 190)
PAPER = (250, 250, 245)
YELLOW = (240, 200, 40)
RED = (200, 50, 40)
GREEN = (50, 150, 60)
GREY = (150, 150, 150)


class Pic:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * N for _ in range(N)]

    def dot(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < N and 0 <= y < N:
            self.px[y][x] = c + (255,) if len(c) == 3 else c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def box(self, x0, y0, x1, y1, c, inside=None):
        if inside:
            self.fill(x0, y0, x1, y1, inside)
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.dot(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def disc(self, cx, cy, r, c, ring=None):
        for y in range(N):
            for x in range(N):
                d = math.hypot(x - cx, y - cy)
                if d <= r:
                    self.dot(x, y, c)
                if ring and r - 1 < d <= r:
                    self.dot(x, y, ring)

    def poly(self, pts, c):
        for y in range(N):
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= y + 0.5 < y1) or (y1 <= y + 0.5 < y0):
                    xs.append(x0 + (y + 0.5 - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(math.ceil(a - 0.5), math.floor(b - 0.5) + 1):
                    self.dot(x, y, c)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def arrow(p, redo):
    pts = [(3, 7), (7, 3), (7, 5), (11, 5), (13, 8), (13, 12), (11, 9), (7, 9), (7, 11)]
    if redo:
        pts = [(N - 1 - x, y) for x, y in pts]
    p.poly(pts, BLUE)


def magnifier(p, sign):
    p.disc(6, 6, 4.5, PAPER, INK)
    p.line(9, 9, 14, 14, INK)
    p.line(10, 9, 14, 13, INK)
    p.line(4, 6, 8, 6, INK)
    if sign == "+":
        p.line(6, 4, 6, 8, INK)


def draw(name):
    p = Pic()
    if name == "Open":
        p.poly([(1, 4), (6, 4), (7, 6), (14, 6), (14, 13), (1, 13)], YELLOW)
        p.box(1, 6, 14, 13, INK)
    elif name == "Save":
        p.box(2, 2, 13, 13, INK, BLUE)
        p.fill(4, 3, 11, 7, PAPER)
        p.fill(5, 10, 10, 13, GREY)
    elif name == "Print":
        p.box(4, 1, 11, 6, INK, PAPER)
        p.box(1, 6, 14, 11, INK, GREY)
        p.box(4, 10, 11, 14, INK, PAPER)
    elif name in ("Undo", "Redo"):
        arrow(p, name == "Redo")
    elif name == "Scroll":
        p.poly([(4, 7), (6, 3), (8, 7), (8, 2), (10, 2), (10, 7), (12, 4), (13, 9), (11, 14), (5, 14), (2, 9)], PAPER)
        p.line(2, 9, 5, 14, INK)
        p.line(5, 14, 11, 14, INK)
        p.line(11, 14, 13, 9, INK)
        p.line(8, 2, 8, 8, INK)
        p.line(10, 2, 10, 8, INK)
    elif name == "Crop":
        p.line(4, 1, 4, 11, INK)
        p.line(4, 11, 14, 11, INK)
        p.line(1, 4, 11, 4, INK)
        p.line(11, 4, 11, 14, INK)
        p.line(5, 10, 10, 5, RED)
    elif name == "ZoomIn":
        magnifier(p, "+")
    elif name == "ZoomOut":
        magnifier(p, "-")
    elif name == "RealSize":
        p.box(1, 2, 14, 13, INK, PAPER)
        p.line(4, 5, 4, 10, INK)
        p.line(11, 5, 11, 10, INK)
        p.dot(7, 6, INK)
        p.dot(7, 9, INK)
        p.dot(8, 6, INK)
        p.dot(8, 9, INK)
    elif name == "FitMode":
        p.box(1, 2, 14, 13, INK, PAPER)
        for a, b in ((3, 4), (12, 4), (3, 11), (12, 11)):
            p.dot(a, b, BLUE)
        p.fill(5, 6, 10, 9, BLUE)
    elif name == "Resize":
        p.box(1, 6, 8, 13, INK, PAPER)
        p.line(6, 9, 13, 2, BLUE)
        p.poly([(9, 2), (14, 1), (13, 6)], BLUE)
    elif name == "Orientation":
        p.disc(8, 8, 6, PAPER, BLUE)
        p.poly([(10, 0), (14, 3), (10, 6)], BLUE)
        p.fill(6, 6, 10, 10, INK)
    elif name == "Sharpen":
        p.poly([(8, 1), (14, 14), (2, 14)], INK)
        p.poly([(8, 5), (11, 12), (5, 12)], PAPER)
    elif name == "Soften":
        p.disc(8, 8, 6, GREY)
        p.disc(8, 8, 4, PAPER)
    elif name == "Despeckle":
        p.box(1, 1, 14, 14, INK, PAPER)
        for x, y in ((4, 4), (10, 5), (6, 10), (11, 11)):
            p.dot(x, y, GREY)
        p.line(3, 13, 13, 3, GREEN)
    elif name == "Brightness":
        p.disc(8, 8, 3.5, YELLOW)
        for k in range(8):
            a = k * math.pi / 4
            p.line(round(8 + 5 * math.cos(a)), round(8 + 5 * math.sin(a)),
                   round(8 + 7 * math.cos(a)), round(8 + 7 * math.sin(a)), YELLOW)
    elif name == "Contrast":
        p.disc(8, 8, 6.5, PAPER, INK)
        p.poly([(8, 2), (8, 14), (3, 12), (1, 8), (3, 4)], INK)
    elif name == "Saturation":
        p.disc(5, 6, 4, RED)
        p.disc(11, 6, 4, GREEN)
        p.disc(8, 11, 4, BLUE)
    elif name == "Filter":
        p.poly([(1, 2), (14, 2), (9, 8), (9, 14), (6, 12), (6, 8)], BLUE)
    elif name == "Texturize":
        for y in range(1, 15):
            for x in range(1, 15):
                p.dot(x, y, INK if (x // 3 + y // 3) % 2 else YELLOW)
    elif name == "PanView":
        p.box(1, 2, 14, 13, INK, (20, 20, 20))
        p.box(4, 5, 10, 10, YELLOW)
    elif name == "ListItem":
        p.disc(7.5, 7.5, 5.5, BLUE, INK)
        p.disc(6, 6, 1.5, PAPER)
    elif name.startswith("Brush"):
        kind = int(name[-1])
        p.line(12, 1, 6, 9, (140, 90, 40))
        p.line(13, 2, 7, 10, (140, 90, 40))
        if kind == 1:
            p.disc(5, 11, 3, INK)
        elif kind == 2:
            for x, y in ((2, 10), (4, 13), (6, 12), (3, 14), (1, 12), (6, 14)):
                p.dot(x, y, INK)
        elif kind == 3:
            p.fill(2, 10, 7, 14, RED)
        else:
            p.disc(5, 11, 3, PAPER, GREY)
    elif name == "Copy":
        p.box(1, 1, 9, 11, INK, PAPER)
        p.box(5, 4, 14, 14, INK, PAPER)
    elif name == "Paste":
        p.box(2, 2, 12, 14, INK, (180, 140, 80))
        p.fill(5, 1, 9, 3, GREY)
        p.box(6, 6, 14, 14, INK, PAPER)
    return p


NAMES = ["Open", "Save", "Print", "Undo", "Redo", "Scroll", "Crop", "ZoomIn", "ZoomOut", "RealSize",
         "FitMode", "Resize", "Orientation", "Sharpen", "Soften", "Despeckle", "Brightness", "Contrast",
         "Saturation", "Filter", "Texturize", "ListItem", "Brush1", "Brush2", "Brush3", "Brush4",
         "Copy", "Paste", "PanView"]

if __name__ == "__main__":
    stale = []
    for name in NAMES:
        data = draw(name).png()
        path = out_dir / (name + ".png")
        if "--check" in sys.argv:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
        else:
            out_dir.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    if stale:
        print("stale:", " ".join(stale))
        sys.exit(1)
