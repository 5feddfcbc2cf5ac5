#!/usr/bin/env python3
"""Draws the loading panel's mower icons: one 128 x 128 picture per model and skin, a flat side
view of the model in the skin's body colour (read from resources/materials/skin_<m>_<s>.json).
Writes resources/MowerArena/Icons/car_<m>_<s>.png. Pure Python (zlib only), 4x4 supersampled.

    python3 tools/icongen/make_car_icons.py
"""
import json, math, os, struct, zlib

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "resources")
SIZE, SS = 128, 4
DARK, TYRE, HUB, SEAT, GLASS = (0x2b, 0x2d, 0x33), (0x22, 0x22, 0x26), (0xb8, 0xbc, 0xc4), (0x30, 0x32, 0x38), (0xa9, 0xd8, 0xf2)

def hexrgb(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))

def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c)

# Shapes take a point (x, y) in icon units (0..128, y down) and say whether it is inside.
def rect(x0, y0, x1, y1, r=0):
    def f(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1): return False
        cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return f

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r

def line(x0, y0, x1, y1, w):
    def f(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (w / 2) ** 2
    return f

def wheel(cx, cy, r):
    return [(circle(cx, cy, r), TYRE), (circle(cx, cy, r * 0.45), HUB)]

def model_layers(model, body):
    hi, lo = shade(body, 1.18), shade(body, 0.72)
    if model == 0:  # push mower: deck, motor, handle
        return ([(line(70, 70, 112, 22, 6), DARK), (line(104, 22, 120, 22, 6), DARK),
                 (rect(16, 62, 96, 90, 10), body), (rect(16, 62, 96, 70, 6), hi),
                 (rect(34, 46, 70, 64, 6), lo), (rect(44, 40, 60, 48, 3), DARK)]
                + wheel(30, 94, 12) + wheel(84, 94, 12))
    if model == 1:  # ride-on: deck, hood, seat, steering wheel
        return ([(rect(10, 58, 118, 88, 12), body), (rect(10, 58, 60, 72, 8), hi),
                 (rect(66, 36, 84, 60, 4), SEAT), (rect(62, 30, 90, 40, 5), SEAT),
                 (line(46, 58, 40, 34, 5), DARK), (line(30, 34, 50, 34, 5), DARK),
                 (rect(6, 84, 122, 92, 4), lo)]
                + wheel(28, 96, 14) + wheel(100, 94, 18))
    if model == 2:  # tractor: bonnet, cabin, big rear wheel
        return ([(rect(8, 56, 74, 84, 8), body), (rect(8, 56, 74, 64, 6), hi),
                 (rect(62, 22, 112, 84, 8), body), (rect(70, 30, 104, 54, 4), GLASS),
                 (rect(20, 40, 28, 58, 2), DARK), (rect(4, 82, 124, 88, 3), lo)]
                + wheel(30, 96, 14) + wheel(92, 88, 28))
    # robot mower: low dome with a sensor and a light strip
    return ([(rect(12, 60, 116, 92, 18), lo), (rect(18, 44, 110, 86, 26), body),
             (rect(30, 50, 80, 58, 4), hi), (circle(92, 56, 7), DARK), (circle(92, 56, 3), GLASS),
             (rect(24, 74, 104, 78, 2), shade(body, 0.55))]
            + wheel(32, 98, 9) + wheel(96, 98, 9))

def render(layers):
    px = bytearray()
    for y in range(SIZE):
        px.append(0)  # PNG filter: none
        for x in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    u, v = x + (sx + 0.5) / SS, y + (sy + 0.5) / SS
                    col = None
                    for shape, c in layers:
                        if shape(u, v): col = c
                    if col:
                        acc[0] += col[0]; acc[1] += col[1]; acc[2] += col[2]; acc[3] += 255
            n = SS * SS
            a = acc[3] // n
            if a:
                k = 255 * n / acc[3]
                px += bytes((min(255, int(acc[0] / n * k)), min(255, int(acc[1] / n * k)), min(255, int(acc[2] / n * k)), a))
            else:
                px += b"\0\0\0\0"
    return bytes(px)

def png(rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    head = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(rgba, 9)) + chunk(b"IEND", b"")

def main():
    out = os.path.join(ROOT, "MowerArena", "Icons")
    os.makedirs(out, exist_ok=True)
    for m in range(4):
        for s in range(6):
            with open(os.path.join(ROOT, "materials", "skin_%d_%d.json" % (m, s))) as f:
                body = hexrgb(json.load(f)["color"])
            with open(os.path.join(out, "car_%d_%d.png" % (m, s)), "wb") as f:
                f.write(png(render(model_layers(m, body))))
    print("wrote 24 icons to", os.path.normpath(out))

if __name__ == "__main__":
    main()
