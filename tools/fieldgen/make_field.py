#!/usr/bin/env python3
"""Writes the grass field data: the grass region template, its stand-in model, the field
materials and textures, and the four map variants (3 is the night map). objects.py writes the
scoring objects and village.py places them under each map's "Objects".

Run from the repository root: python3 tools/fieldgen/make_field.py
The output is committed; run again after changing a layout below. Deterministic (fixed seed).
"""
import json
import math
import os
import random
import struct
import zlib

import objects
import village

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")

# A region: 43 x 43 cells a quarter unit apart, so the nodes span 10.5 units and the full sheet
# (0.7 of a cell in from the zero border) 10.15. Regions stand 10 units apart: neighbouring
# sheets overlap by 0.15 and their grids line up, so a cut over the seam is one round hole.
CELLS = 43
CELL = 0.25
STEP = 10.0
COLS, ROWS = 8, 7  # 80 x 70 world units
SHEET = (CELLS - 1 - 1.4) * CELL
GRASS_Y = 0.03
# Texture repeats per world unit on the grass: STEP * GRASS_TILE is whole, so the grain runs on
# across region seams (each region's texture coordinates are its own local positions).
GRASS_TILE = 0.3

REGION = "MowerArena/Prefabs/Field/GrassRegion"


def dumps(value, indent=0, width=110):
    """JSON with every value that fits on one line kept on one line."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dumps(v, indent + 2, width) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write_json(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps(data) + "\n")


def write_png(rel, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def tileable_noise(size, seed, octaves):
    """Value noise that wraps at the texture's edges, 0..1."""
    rnd = random.Random(seed)
    out = [[0.0] * size for _ in range(size)]
    total = 0.0
    for period, weight in octaves:
        lattice = [[rnd.random() for _ in range(period)] for _ in range(period)]
        for y in range(size):
            for x in range(size):
                fx, fy = x * period / size, y * period / size
                x0, y0 = int(fx), int(fy)
                tx, ty = fx - x0, fy - y0
                tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
                a = lattice[y0 % period][x0 % period]
                b = lattice[y0 % period][(x0 + 1) % period]
                c = lattice[(y0 + 1) % period][x0 % period]
                d = lattice[(y0 + 1) % period][(x0 + 1) % period]
                out[y][x] += weight * ((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty)
        total += weight
    return [[v / total for v in row] for row in out]


def textures():
    # Light, near-white tiles: the material colour gives the hue, the texture only a soft grain.
    grass = tileable_noise(64, 7, [(4, 0.5), (8, 0.3), (32, 0.2)])
    write_png("textures/field/grass.png", 64, 64,
              lambda x, y: [int(228 + 27 * grass[y][x])] * 3)
    ground = tileable_noise(64, 11, [(4, 0.4), (16, 0.3), (64, 0.3)])
    write_png("textures/field/ground.png", 64, 64,
              lambda x, y: [int(205 + 50 * ground[y][x])] * 3)


def materials():
    mats = {
        "Grass": {"note": "Uncut grass of the field regions: a fresh green.",
                  "color": "#4a9a30", "texture": "textures/field/grass", "textureScale": [GRASS_TILE, GRASS_TILE]},
        "Ground": {"note": "Mown ground under the grass: a shorter, slightly darker green.",
                   "color": "#5b7f2f", "texture": "textures/field/ground", "textureScale": [0.12, 0.12]},
        "Border": {"note": "The low hedge round the field.", "color": "#2a6b2c"},
        "GrassNight": {"note": "Uncut grass on the night map: moonlit blue-green.",
                       "color": "#24545e", "texture": "textures/field/grass", "textureScale": [GRASS_TILE, GRASS_TILE]},
        "GroundNight": {"note": "Mown ground on the night map.", "color": "#1c3046",
                        "texture": "textures/field/ground", "textureScale": [0.12, 0.12]},
        "BorderNight": {"note": "The hedge on the night map.", "color": "#142c38"},
    }
    for name, data in mats.items():
        write_json("materials/field/%s.json" % name, data)


def region_template():
    write_json("models/field/GrassRegionFull.json", {
        "note": "Stand-in for a region's mesh before its first rebuild: the full sheet, in the region's "
                "local X-Y plane facing -Z, so a fresh region is drawn and culled at its real size.",
        "parts": [{"primitive": "plane", "rotation": [-90, 0, 0], "scale": [round(SHEET, 4), 1, round(SHEET, 4)]}],
    })
    half = CELLS * CELL / 2 - CELL / 2  # node span / 2
    write_json(REGION + ".json", {
        "note": "One grass region of the field: %d x %d cells %.2f apart (%.1f x %.1f world units). Turned so that "
                "local X runs along world X and local Y along world Z; keep it at unit scale." %
                (CELLS, CELLS, CELL, 2 * half, 2 * half),
        "name": "GrassRegion",
        "rotation": [90, 0, 0],
        "components": [
            {"type": "RegionGenerator", "scale": CELL, "width": CELLS, "height": CELLS},
            {"type": "MeshGenerator", "hightY": GRASS_Y},
            {"type": "MeshFilter", "mesh": "field/GrassRegionFull"},
            {"type": "MeshRenderer", "materials": ["field/Grass"]},
            {"type": "BoxCollider", "isTrigger": True, "size": [2 * half, 1, 2 * half]},
            {"class": "Grass", "type": "Grass", "objLevel": 0},
        ],
    })


# Map variants: which regions are left out (col, row), the start position, the night look.
VARIANTS = [
    {"missing": [], "start": [40, 0, 35], "night": False,
     "note": "The open meadow: the whole field is grass."},
    {"missing": [(3, 3), (4, 3)], "start": [40, 0, 20], "night": False,
     "note": "A mown clearing in the middle of the field."},
    {"missing": [(0, 0), (7, 0), (0, 6), (7, 6)], "start": [40, 0, 35], "night": False,
     "note": "A field with its four corners mown short."},
    {"missing": [], "start": [30, 0, 30], "night": True,
     "note": "The night map: the whole field under a blue moonlight."},
]


def tree_points(rnd, missing):
    pts = []
    spacing = 7.0
    for i in range(11):
        for j in range(10):
            x = 5 + i * spacing + rnd.uniform(-2.5, 2.5)
            z = 4 + j * spacing + rnd.uniform(-2.5, 2.5)
            x, z = min(max(x, 2), 78), min(max(z, 2), 68)
            pts.append([round(x, 2), 0, round(z, 2)])
    return pts


def map_variant(index, v):
    rnd = random.Random(100 + index)
    night = v["night"]
    grass_mat = "field/GrassNight" if night else "field/Grass"
    w, d = COLS * STEP, ROWS * STEP
    regions = []
    for c in range(COLS):
        for r in range(ROWS):
            if (c, r) in v["missing"]:
                continue
            node = {"template": REGION, "name": "Region_%d_%d" % (c, r),
                    "position": [STEP / 2 + c * STEP, GRASS_Y, STEP / 2 + r * STEP]}
            if night:
                node["set"] = {":MeshRenderer.materials": [grass_mat]}
            regions.append(node)
    border_mat = "field/BorderNight" if night else "field/Border"
    t, h = 1.0, 0.8  # hedge thickness and height

    def wall(name, pos, size):
        return {"name": name, "position": pos, "scale": size, "components": [
            {"type": "MeshFilter", "mesh": "cube"},
            {"type": "MeshRenderer", "materials": [border_mat]},
            {"type": "BoxCollider", "size": [1, 1, 1]}]}

    border = [
        wall("South", [w / 2, h / 2, -t / 2], [w + 2 * t, h, t]),
        wall("North", [w / 2, h / 2, d + t / 2], [w + 2 * t, h, t]),
        wall("West", [-t / 2, h / 2, d / 2], [t, h, d]),
        wall("East", [w + t / 2, h / 2, d / 2], [t, h, d]),
    ]
    trees = [{"name": "SpawnTree_%d" % k, "position": p, "components": [{"type": "SpawnTree"}]}
             for k, p in enumerate(tree_points(rnd, v["missing"]))]
    data = {
        "note": v["note"] + " %d x %d world units of grass regions from (0, 0) to (%d, %d) on world X and Z, "
                "a ground plane under them, a hedge round it, the start position \"StartSpawnPos\", the tree "
                "spawn points under \"TreeSpawns\" and the village with the match gift under \"Objects\"." % (w, d, w, d),
        "name": "Map_%d" % index,
        "children": [
            {"name": "Ground", "position": [w / 2, 0, d / 2], "scale": [w + 6, 1, d + 6], "components": [
                {"type": "MeshFilter", "mesh": "plane"},
                {"type": "MeshRenderer", "materials": ["field/GroundNight" if night else "field/Ground"]}]},
            {"name": "Field", "children": regions},
            {"name": "Border", "children": border},
            {"name": "StartSpawnPos", "position": v["start"]},
            {"name": "TreeSpawns", "children": trees},
        ],
    }
    data["children"].append(village.map_objects(index, v, [t["position"] for t in trees]))
    write_json("MowerArena/Prefabs/Maps/Map_%d.json" % index, data)


def main():
    textures()
    materials()
    region_template()
    objects.write_assets()
    for i, v in enumerate(VARIANTS):
        map_variant(i, v)


if __name__ == "__main__":
    main()
