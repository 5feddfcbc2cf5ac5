#!/usr/bin/env python3
"""Draws the splash screen's pictures as vector art: the game's logo badge (a red mower under the
leader's crown on a striped lawn) and the background (sky into mown stripes). Writes
resources/ui/logo.png and resources/ui/splash_bg.png. Deterministic; the output is committed.

Run from the repository root: python3 tools/logogen/make_splash.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")


def write_png(rel, w, h, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(ROOT, rel), "wb") as f:
        f.write(png)


def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def inside_poly(poly, x, y):
    c = False
    n = len(poly)
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            c = not c
    return c


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def poly(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    box = (min(xs), min(ys), max(xs), max(ys))
    return lambda x, y: box[0] <= x <= box[2] and box[1] <= y <= box[3] and inside_poly(points, x, y)


def rrect(x0, y0, x1, y1, r):
    def f(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return f


def thick_line(ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    n = math.hypot(dx, dy)
    nx, ny = -dy / n * w / 2, dx / n * w / 2
    return poly([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)])


def render(size, shapes, ss=3):
    """shapes: (test, colour-or-function) in painting order; coordinates 0..1, y down."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(ss):
                for sx in range(ss):
                    x, y = (px + (sx + 0.5) / ss) / size, (py + (sy + 0.5) / ss) / size
                    col = None
                    for test, paint in shapes:
                        if test(x, y):
                            col = paint(x, y) if callable(paint) else paint
                    if col:
                        acc[0] += col[0]; acc[1] += col[1]; acc[2] += col[2]; acc[3] += 1
            k = ss * ss
            a = acc[3] / k
            if a > 0:
                row += [int(255 * acc[0] / acc[3] + 0.5), int(255 * acc[1] / acc[3] + 0.5),
                        int(255 * acc[2] / acc[3] + 0.5), int(255 * a + 0.5)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def logo():
    dark, lawn_a, lawn_b = hexrgb("#1d5a20"), hexrgb("#79c442"), hexrgb("#8fd655")
    red, red_dark, black, grey = hexrgb("#e53935"), hexrgb("#b71c1c"), hexrgb("#222222"), hexrgb("#9e9e9e")
    gold, gold_dark, white = hexrgb("#ffd21f"), hexrgb("#e0a800"), hexrgb("#ffffff")

    def stripes(x, y):
        return lawn_a if int((x + y) * 9) % 2 else lawn_b
    crown = [(0.34, 0.3), (0.34, 0.17), (0.4, 0.23), (0.45, 0.12), (0.5, 0.22), (0.55, 0.12), (0.6, 0.23),
             (0.66, 0.17), (0.66, 0.3)]
    shapes = [
        (circle(0.5, 0.5, 0.49), white),
        (circle(0.5, 0.5, 0.455), dark),
        (circle(0.5, 0.5, 0.42), stripes),
        # the cut path the mower leaves, behind it
        (poly([(0.08, 0.62), (0.42, 0.56), (0.44, 0.68), (0.12, 0.78)]), hexrgb("#c5ec8a")),
        # the handle
        (thick_line(0.44, 0.58, 0.24, 0.36, 0.035), black),
        (thick_line(0.2, 0.33, 0.3, 0.39, 0.05), black),
        # the deck and the engine
        (rrect(0.36, 0.5, 0.78, 0.68, 0.05), red_dark),
        (rrect(0.36, 0.47, 0.78, 0.64, 0.05), red),
        (rrect(0.5, 0.38, 0.68, 0.5, 0.035), black),
        (rrect(0.53, 0.35, 0.65, 0.41, 0.025), grey),
        # wheels
        (circle(0.42, 0.69, 0.065), black), (circle(0.42, 0.69, 0.028), grey),
        (circle(0.72, 0.69, 0.065), black), (circle(0.72, 0.69, 0.028), grey),
        # the leader's crown over it
        (poly(crown), gold),
        (poly([(0.34, 0.27), (0.66, 0.27), (0.66, 0.3), (0.34, 0.3)]), gold_dark),
        (circle(0.45, 0.12, 0.018), white), (circle(0.55, 0.12, 0.018), white),
        # grass tufts in front
        (poly([(0.22, 0.86), (0.25, 0.76), (0.27, 0.86)]), dark),
        (poly([(0.26, 0.86), (0.3, 0.74), (0.32, 0.86)]), hexrgb("#2e7d32")),
        (poly([(0.68, 0.86), (0.71, 0.75), (0.73, 0.86)]), hexrgb("#2e7d32")),
        (poly([(0.72, 0.86), (0.75, 0.77), (0.77, 0.86)]), dark),
    ]
    size = 320
    write_png("ui/logo.png", size, size, render(size, shapes))


def background():
    w, h = 180, 320
    top, horizon = hexrgb("#2f7fd0"), hexrgb("#bfe4f5")
    g1, g2 = hexrgb("#3f8f2a"), hexrgb("#4fa335")
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            t = y / (h - 1)
            if t < 0.42:
                k = t / 0.42
                c = [top[i] + (horizon[i] - top[i]) * k for i in range(3)]
            else:
                # Stripes that run to the horizon, as a lawn seen from a mower's seat.
                k = (t - 0.42) / 0.58
                cx = (x / w - 0.5) / max(k, 0.02)
                band = int(math.floor(cx * 3 + 100)) % 2
                c = list(g1 if band else g2)
                c = [v * (0.85 + 0.15 * k) for v in c]
            row += [int(255 * v) for v in c] + [255]
        rows.append(row)
    write_png("ui/splash_bg.png", w, h, rows)


if __name__ == "__main__":
    logo()
    background()
