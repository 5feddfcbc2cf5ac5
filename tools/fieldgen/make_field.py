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
    # Shadows and light pools: white with a soft round alpha, tinted by their materials.
    def blob(x, y, size=64):
        d = math.hypot((x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1)
        a = max(0.0, 1.0 - d) ** 1.6 if d < 1 else 0.0
        return [255, 255, 255, int(255 * min(1.0, a * 1.35))]
    objects.write_png_rgba("textures/fx/blob.png", 64, blob)


def materials():
    mats = {
        "Grass": {"note": "Uncut grass of the field regions: a deep green with broad mowing stripes and patches.",
                  "color": "#3f8f2a", "texture": "textures/field/grass", "textureScale": [GRASS_TILE, GRASS_TILE],
                  "pattern": "lawn"},
        "Ground": {"note": "Mown grass under the uncut sheet: short, lighter and yellower, with a fine grain.",
                   "color": "#8cc24e", "texture": "textures/field/ground", "textureScale": [0.12, 0.12],
                   "pattern": "mown"},
        "Border": {"note": "The low hedge round the field.", "color": "#2a6b2c"},
        "GrassNight": {"note": "Uncut grass on the night map: moonlit blue-green.",
                       "color": "#2c6a5e", "texture": "textures/field/grass", "textureScale": [GRASS_TILE, GRASS_TILE],
                       "pattern": "lawn"},
        "GroundNight": {"note": "Mown grass on the night map: lighter than the uncut sheet.", "color": "#4f8a74",
                        "texture": "textures/field/ground", "textureScale": [0.12, 0.12], "pattern": "mown"},
        "BorderNight": {"note": "The hedge on the night map.", "color": "#1c3c40"},
        "Meadow": {"note": "Rough grass beyond the hedge.", "color": "#4c8a34",
                   "texture": "textures/field/grass", "textureScale": [0.05, 0.05]},
        "MeadowNight": {"note": "Rough grass beyond the hedge at night.", "color": "#284a48",
                        "texture": "textures/field/grass", "textureScale": [0.05, 0.05]},
        "Road": {"note": "The country road past the field.", "color": "#5d6166",
                 "texture": "textures/field/ground", "textureScale": [0.2, 0.2]},
        "RoadLine": {"note": "The road's centre dashes.", "color": "#f2eee0"},
        "Verge": {"note": "The gravel verge along the road.", "color": "#a89a7c"},
        "RoadNight": {"note": "The road at night.", "color": "#2a3140",
                      "texture": "textures/field/ground", "textureScale": [0.2, 0.2]},
        "RoadLineNight": {"note": "The road's centre dashes at night.", "color": "#8d93a3"},
        "VergeNight": {"note": "The verge at night.", "color": "#4a4e5a"},
        "Water": {"note": "The pond and the river: still water taking the sky's colour.", "color": "#4a9fd0"},
        "WaterNight": {"note": "Water under the moon.", "color": "#1d3a66"},
        "Bank": {"note": "The sandy bank round water.", "color": "#c9b982"},
        "Wheat": {"note": "A wheat field beyond the hedge.", "color": "#d8b64c",
                  "texture": "textures/field/grass", "textureScale": [0.4, 0.08]},
    }
    for name, data in mats.items():
        write_json("materials/field/%s.json" % name, data)
    fx = {
        "BlobShadow": {"note": "The soft round shadow under every mower and field object.",
                       "color": [0.04, 0.1, 0.03, 0.55], "texture": "textures/fx/blob", "unlit": True, "decal": True},
        "Headlight": {"note": "A mower's headlight beam at night: a faint warm cone.",
                      "color": [1.0, 0.93, 0.65, 0.16], "unlit": True, "decal": True},
        "LightPool": {"note": "The pool of light a lamp or a headlight throws on the ground at night.",
                      "color": [1.0, 0.86, 0.5, 0.38], "texture": "textures/fx/blob", "unlit": True, "decal": True},
        "LampGlow": {"note": "A lit lamp head or window at night: it shines, so the moon does not shade it.",
                     "color": "#ffe08a", "unlit": True},
    }
    for name, data in fx.items():
        write_json("materials/fx/%s.json" % name, data)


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


# Map variants: which regions are left out (col, row), the start position, the night look, the
# light and air, and what lies beyond the hedge.
DAY_SKY = {"skyTop": "#3f8fdc", "skyHorizon": "#cfe8f5", "fogColor": "#c4e0ee", "fogStart": 110, "fogEnd": 300}
VARIANTS = [
    {"missing": [], "start": [40, 0, 35], "night": False, "beyond": "pond",
     "light": dict({"rotation": [52, -35, 0], "color": "#fff4e0", "intensity": 1.05, "ambientColor": "#7d8a99"},
                   **DAY_SKY),
     "note": "The open meadow: the whole field is grass."},
    {"missing": [(3, 3), (4, 3)], "start": [40, 0, 20], "night": False, "beyond": "wheat",
     "light": dict({"rotation": [40, -62, 0], "color": "#ffe3b8", "intensity": 1.1, "ambientColor": "#8a8290"},
                   **dict(DAY_SKY, skyTop="#5a8fd0", skyHorizon="#f3dcc0", fogColor="#e8d9c6")),
     "note": "A mown clearing in the middle of the field, in the late afternoon."},
    {"missing": [(0, 0), (7, 0), (0, 6), (7, 6)], "start": [40, 0, 35], "night": False, "beyond": "river",
     "light": dict({"rotation": [62, 25, 0], "color": "#f6fbff", "intensity": 1.0, "ambientColor": "#7f92a3"},
                   **dict(DAY_SKY, skyTop="#4a9ae6", skyHorizon="#e1f1fa", fogColor="#d6eaf4")),
     "note": "A field with its four corners mown short, on a bright morning."},
    {"missing": [], "start": [30, 0, 30], "night": True, "beyond": "lamps",
     "light": {"rotation": [58, 28, 0], "color": "#a9bcff", "intensity": 0.62, "ambientColor": "#34426a",
               "skyTop": "#040a1e", "skyHorizon": "#1a2c57", "fogColor": "#15244a", "fogStart": 60, "fogEnd": 210},
     "note": "The night map: the whole field under a blue moonlight, lamps along the road, lit windows."},
]


def plane(name, pos, size, mat, y=None):
    return {"name": name, "position": [round(pos[0], 2), y if y is not None else pos[1], round(pos[2], 2)],
            "scale": [round(size[0], 2), 1, round(size[1], 2)],
            "components": [{"type": "MeshFilter", "mesh": "plane"}, {"type": "MeshRenderer", "materials": [mat]}]}


def disc(name, pos, radius, mat, y):
    return {"name": name, "position": [round(pos[0], 2), y, round(pos[1], 2)], "scale": [2 * radius, 0.02, 2 * radius],
            "components": [{"type": "MeshFilter", "mesh": "cylinder"}, {"type": "MeshRenderer", "materials": [mat]}]}


def outskirts(index, v, w, d):
    """What lies beyond the hedge: land to the fog, a road behind the south edge, trees, and one
    feature per map (a pond, a wheat field, a river, or at night lamps along the road). Decoration
    only: no colliders, nothing scores."""
    night = v["night"]
    rnd = random.Random(500 + index)
    sfx = "Night" if night else ""
    kids = [plane("Land", (w / 2, 0, d / 2), (900, 900), "field/Meadow" + sfx, -0.04)]
    road_z = -9.0
    kids += [plane("Road", (w / 2, 0, road_z), (900, 5.5), "field/Road" + sfx, -0.02),
             plane("VergeNorth", (w / 2, 0, road_z + 3.4), (900, 1.3), "field/Verge" + sfx, -0.03),
             plane("VergeSouth", (w / 2, 0, road_z - 3.4), (900, 1.3), "field/Verge" + sfx, -0.03)]
    kids += [plane("Dash_%d" % i, (x, 0, road_z), (2.4, 0.22), "field/RoadLine" + sfx, -0.01)
             for i, x in enumerate(range(-150, 240, 7))]
    keep_out = []  # (x0, z0, x1, z1) where no tree stands
    feature = v["beyond"]
    if feature == "pond":
        kids += [disc("PondBank", (112, 88), 17, "field/Bank", -0.035), disc("Pond", (112, 88), 15, "field/Water", -0.03)]
        keep_out.append((92, 68, 132, 108))
    elif feature == "wheat":
        kids.append(plane("Wheat", (-38, 0, 40), (44, 70), "field/Wheat", -0.03))
        keep_out.append((-62, 3, -14, 77))
    elif feature == "river":
        kids += [plane("RiverBank", (104, 0, 40), (17, 900), "field/Bank", -0.035),
                 plane("River", (104, 0, 40), (13, 900), "field/Water", -0.03)]
        keep_out.append((94, -500, 114, 500))
    elif feature == "lamps":
        kids += [disc("PondBank", (-30, 95), 14, "field/Bank", -0.035),
                 disc("Pond", (-30, 95), 12.5, "field/WaterNight", -0.03)]
        keep_out.append((-46, 79, -14, 111))
        for i, x in enumerate(range(-60, 150, 16)):
            kids.append(lamp("Lamp_%d" % i, x, road_z + 3.6))
    keep_out.append((-6, -16, w + 6, d + 6))       # the field, its hedge and the road
    keep_out.append((-500, road_z - 5, 500, road_z + 4.5))
    trees, tries = [], 0
    meshes = ["obj_tree_0", "obj_tree_1", "obj_tree_2", "obj_tree_0"]
    while len(trees) < 150 and tries < 20000:
        tries += 1
        x, z = rnd.uniform(-70, w + 70), rnd.uniform(-60, d + 80)
        if any(a <= x <= c and b <= z <= e for a, b, c, e in keep_out):
            continue
        # Thick near the hedge, thinning out towards the fog.
        gap = max(max(-x, x - w, 0), max(-z, z - d, 0))
        if rnd.random() > 1.2 - gap / 60:
            continue
        if any((x - t[0]) ** 2 + (z - t[1]) ** 2 < 9 for t in trees):
            continue
        trees.append((x, z))
    tree_mat = "match/NightTree" if night else "obj/Tree"
    for i, (x, z) in enumerate(trees):
        s = round(rnd.uniform(1.1, 1.8), 2)
        kids.append({"name": "Tree_%d" % i, "position": [round(x, 2), 0, round(z, 2)],
                     "rotation": [0, rnd.randrange(0, 360, 15), 0], "scale": [s, s, s],
                     "components": [{"type": "MeshFilter", "mesh": meshes[i % len(meshes)]},
                                    {"type": "MeshRenderer", "materials": [tree_mat]}],
                     "children": [objects.shadow(1.0, 1.0)]})
    return {"name": "Outskirts", "children": kids}


def lamp(name, x, z):
    return {"name": name, "position": [x, 0, z], "children": [
        {"name": "Pole", "position": [0, 1.6, 0], "scale": [0.14, 3.2, 0.14],
         "components": [{"type": "MeshFilter", "mesh": "cylinder"}, {"type": "MeshRenderer", "materials": ["obj/ObjectsNight"]}]},
        {"name": "Head", "position": [0, 3.3, 0], "scale": [0.45, 0.32, 0.45],
         "components": [{"type": "MeshFilter", "mesh": "sphere"}, {"type": "MeshRenderer", "materials": ["fx/LampGlow"]}]},
        {"name": "Pool", "position": [0, 0.02, 0], "scale": [9, 1, 9],
         "components": [{"type": "MeshFilter", "mesh": "plane"}, {"type": "MeshRenderer", "materials": ["fx/LightPool"]}]}]}


def light_node(v):
    l = dict(v["light"])
    rot = l.pop("rotation")
    comp = dict({"type": "Light"}, **l)
    return {"name": "Moon" if v["night"] else "Sun", "rotation": rot, "components": [comp]}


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
                "a ground plane under them, a hedge round it, the map's light and sky, the land beyond the hedge, the start position \"StartSpawnPos\", the tree "
                "spawn points under \"TreeSpawns\" and the village with the match gift under \"Objects\"." % (w, d, w, d),
        "name": "Map_%d" % index,
        "children": [
            {"name": "Ground", "position": [w / 2, 0, d / 2], "scale": [w + 2, 1, d + 2], "components": [
                {"type": "MeshFilter", "mesh": "plane"},
                {"type": "MeshRenderer", "materials": ["field/GroundNight" if night else "field/Ground"]}]},
            {"name": "Field", "children": regions},
            {"name": "Border", "children": border},
            light_node(v),
            outskirts(index, v, w, d),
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
