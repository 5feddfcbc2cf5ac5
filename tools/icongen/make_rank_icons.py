#!/usr/bin/env python3
"""Draws the 15 rank icons and the light ray behind the dialogs' pictures. A rank icon is a
shield in its tier's colour (bronze, silver, gold, emerald, diamond: three ranks each) with one
to three chevrons for the rank inside the tier. Writes resources/MowerArena/Icons/rank_<r>.png
(128 x 128) and resources/ui/light.png (256 x 256, white rays on transparent, tinted in data).
Pure Python (zlib only), 4x4 supersampled.

    python3 tools/icongen/make_rank_icons.py
"""
import math, os, struct, zlib

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "resources")
SS = 4
TIERS = [(0xc0, 0x7a, 0x3e), (0xb8, 0xc2, 0xcc), (0xf2, 0xc2, 0x2e), (0x2e, 0xc2, 0x7a), (0x5e, 0xc8, 0xf2)]
DARK = (0x2b, 0x2d, 0x33)

def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)

def shield(scale):
    # A rounded top and a point at the bottom, in a 128-unit box; `scale` shrinks it about the centre.
    def f(x, y):
        x, y = 64 + (x - 64) / scale, 64 + (y - 64) / scale
        if y < 14 or y > 118 or x < 16 or x > 112: return False
        if y <= 70: return True
        half = 48 * (118 - y) / 48  # narrows to the point
        return abs(x - 64) <= half
    return f

def chevron(cy, w=56, h=18, t=9):
    def f(x, y):
        dx = abs(x - 64)
        if dx > w / 2: return False
        top = cy - h / 2 + dx * (h / (w / 2)) * 0.9
        return top <= y <= top + t
    return f

def render(size, layers):
    px = bytearray()
    for y in range(size):
        px.append(0)
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    u, v = x + (sx + 0.5) / SS, y + (sy + 0.5) / SS
                    col = None
                    for shape, c in layers:
                        r = shape(u, v)
                        if r is True: col = c + (255,)
                        elif r: col = c + (r,)
                    if col:
                        a = col[3]
                        acc[0] += col[0] * a; acc[1] += col[1] * a; acc[2] += col[2] * a; acc[3] += a
            n = SS * SS
            if acc[3]:
                px += bytes((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], acc[3] // n))
            else:
                px += b"\0\0\0\0"
    return bytes(px)

def png(size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    head = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(rgba, 9)) + chunk(b"IEND", b"")

def rank_layers(rank):
    tier = TIERS[rank // 3]
    count = rank % 3 + 1
    layers = [(shield(1.0), DARK), (shield(0.88), tier), (shield(0.62), shade(tier, 1.2))]
    start = 64 - (count - 1) * 11
    for i in range(count):
        layers.append((chevron(start + i * 22), shade(tier, 0.55)))
    return layers

def rays(size=256, count=12):
    c = size / 2
    def f(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        if r > c or r < 6: return False
        a = (math.atan2(dy, dx) / (2 * math.pi) * count) % 1.0
        if abs(a - 0.5) > 0.22: return False
        return max(1, int(200 * (1 - r / c)))
    return [(f, (255, 255, 255))]

def main():
    out = os.path.join(ROOT, "MowerArena", "Icons")
    for r in range(15):
        with open(os.path.join(out, "rank_%d.png" % r), "wb") as f:
            f.write(png(128, render(128, rank_layers(r))))
    with open(os.path.join(ROOT, "ui", "light.png"), "wb") as f:
        f.write(png(256, render(256, rays())))
    print("wrote 15 rank icons and the light ray")

if __name__ == "__main__":
    main()
