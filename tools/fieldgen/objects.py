#!/usr/bin/env python3
"""Writes the scoring objects of the field: the low-poly models (models/obj_*.json), their
materials (materials/obj/*.json), the object templates (MowerArena/Prefabs/Trees, Objects, Gift),
the Boost behaviour of the two pickup templates and the pickup and gift icons (ui/*.png).
village.py places them on the maps.

Run from the repository root: python3 tools/fieldgen/make_field.py (it calls write_assets()).
Deterministic. Object sizes follow the mower's growth: a mower of level L (scale 1, 1.3, 1.65,
2.05, 2.5, 3.0, 3.6, 4.3) finds things of level L about its own size or smaller.
"""
import json
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
OBJ = "MowerArena/Prefabs/Objects/"
TREES = "MowerArena/Prefabs/Trees/"
ARROW = "MowerArena/Prefabs/arrow"
S2 = math.sqrt(2.0)


def r3(v):
    return [round(float(x), 3) for x in v] if isinstance(v, (list, tuple)) else round(float(v), 3)


def dumps(value, indent=0, width=110):
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + dumps(v, indent + 2, width) for v in value) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + dumps(v, indent + 2, width) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write_json(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps(data) + "\n")


# ---------------------------------------------------------------------------------------------
# Models

def P(prim, pos, scale, color, rot=None):
    part = {"primitive": prim, "position": r3(pos)}
    if rot and any(rot):
        part["rotation"] = r3(rot)
    part["scale"] = r3(scale) if isinstance(scale, (list, tuple)) else r3([scale] * 3)
    part["color"] = color
    return part


def model(name, note, parts):
    write_json("models/obj_%s.json" % name, {"note": note, "parts": parts})
    return "obj_" + name


def roof45(axis, length, half_span, top, overhang, thick, color):
    """The two slabs of a 45-degree roof over walls `top` high; ridge along `axis`."""
    w = half_span * S2 + overhang
    out = []
    for s in (1, -1):
        if axis == "x":
            c = [0, top + half_span / 2, s * half_span / 2]
            c = [c[0], c[1] + thick / 2 / S2 - overhang / 2 / S2, c[2] + s * thick / 2 / S2 + s * overhang / 2 / S2]
            out.append(P("cube", c, [length, thick, w], color, [45 * s, 0, 0]))
        else:
            c = [s * half_span / 2, top + half_span / 2, 0]
            c = [c[0] + s * thick / 2 / S2 + s * overhang / 2 / S2, c[1] + thick / 2 / S2 - overhang / 2 / S2, c[2]]
            out.append(P("cube", c, [w, thick, length], color, [0, 0, -45 * s]))
    return out


def attic(axis, length, half_span, top, color, thin=0.0):
    """The triangle (prism) under a 45-degree roof: a turned box whose lower half hides in the walls."""
    a = half_span * S2
    if axis == "x":
        return P("cube", [0, top, 0], [length - thin, a, a], color, [45, 0, 0])
    return P("cube", [0, top, 0], [a, a, length - thin], color, [0, 0, 45])


C = {
    "leaf": "#2f7d3a", "leafLight": "#46a04f", "leafDark": "#24662f", "bush": "#2b7331", "bushLight": "#3e9444",
    "bushDark": "#215a27", "trunk": "#7a5230", "bark": "#6d4526", "birch": "#ece8dc", "birchLeaf": "#86b83c",
    "pine": "#1d5a37", "pineLight": "#2b7a4a", "berry": "#e53935", "apple": "#d32f2f",
    "picket": "#f7f3ea", "post": "#e2dccd", "wood": "#a0703f", "woodDark": "#7b5234", "woodLight": "#c08a52",
    "soil": "#6d4c33", "stone": "#9ea3a8", "stoneLight": "#b9bec3", "water": "#3a6ea5", "hay": "#e2c05a",
    "hayDark": "#c29f3d", "pumpkin": "#ef7d12", "metal": "#55595e", "glass": "#9fd3f0", "frame": "#fbfaf6",
    "door": "#7b4f2c", "brick": "#9a4a3a", "dark": "#262626", "hub": "#d3d6d9", "light": "#fff3b8",
    "tail": "#e53935", "red": "#d7392f", "blue": "#2f6fd0", "white": "#f4f4f2", "yellow": "#f7b500",
    "green": "#2e8b3e", "barn": "#b5382c", "barnRoof": "#4f4745", "shedRoof": "#6d7178", "slate": "#4f6a8a",
}


def tree_models():
    m = {}
    m["tree_0"] = model("tree_0", "A round leafy tree, 3 units tall: a level-2 tree.", [
        P("cylinder", [0, 0.7, 0], [0.32, 1.4, 0.32], C["trunk"]),
        P("sphere", [0, 2.05, 0], [1.9, 1.7, 1.9], C["leaf"]),
        P("sphere", [0.48, 1.75, -0.32], [1.1, 1.0, 1.1], C["leafLight"]),
        P("sphere", [-0.42, 1.85, 0.36], [1.1, 1.0, 1.1], C["leafDark"]),
        P("sphere", [0.05, 2.65, -0.05], [0.95, 0.8, 0.95], C["leafLight"]),
    ])
    m["tree_1"] = model("tree_1", "A slim birch, 3.7 units tall: a level-2 tree.", [
        P("cylinder", [0, 0.95, 0], [0.22, 1.9, 0.22], C["birch"]),
        P("cube", [0, 0.55, -0.1], [0.1, 0.05, 0.05], C["dark"]),
        P("cube", [0.05, 1.15, -0.1], [0.08, 0.04, 0.05], C["dark"]),
        P("sphere", [0, 2.55, 0], [1.25, 2.1, 1.25], C["birchLeaf"]),
        P("sphere", [0.22, 3.15, -0.1], [0.8, 1.0, 0.8], "#9ccc52"),
        P("sphere", [-0.28, 2.1, -0.12], [0.8, 0.9, 0.8], "#6e9f30"),
    ])
    m["tree_2"] = model("tree_2", "A pine, 4.6 units tall: a level-3 tree.", [
        P("cylinder", [0, 0.5, 0], [0.36, 1.0, 0.36], C["bark"]),
        P("cone", [0, 1.55, 0], [2.3, 1.7, 2.3], C["pine"]),
        P("cone", [0, 2.55, 0], [1.8, 1.5, 1.8], "#22663f"),
        P("cone", [0, 3.45, 0], [1.3, 1.3, 1.3], C["pineLight"]),
        P("cone", [0, 4.2, 0], [0.7, 0.8, 0.7], "#358c58"),
    ])
    apples = [(0.9, 2.3, -0.7), (-0.8, 2.6, -0.8), (0.2, 1.9, -1.25), (1.25, 2.9, 0.1), (-1.3, 2.2, 0.1),
              (0.4, 3.3, -0.6), (-0.3, 3.0, 0.9), (0.8, 2.0, 0.9), (-0.7, 1.8, -0.2), (0.0, 3.55, 0.1)]
    m["tree_apple"] = model("tree_apple", "An apple tree with a wide crown and red apples: a level-3 tree.", [
        P("cylinder", [0, 0.8, 0], [0.42, 1.6, 0.42], C["bark"]),
        P("sphere", [0, 2.5, 0], [2.7, 2.1, 2.7], "#3b8a2f"),
        P("sphere", [0.85, 2.2, 0.35], [1.35, 1.2, 1.35], "#47a038"),
        P("sphere", [-0.75, 2.3, -0.45], [1.4, 1.2, 1.4], "#2f7527"),
    ] + [P("sphere", a, 0.24, C["apple"]) for a in apples])
    return m


def prop_models():
    m = {}
    m["bush_0"] = model("bush_0", "A small round bush: level 0.", [
        P("sphere", [0, 0.36, 0], [0.95, 0.72, 0.95], C["bush"]),
        P("sphere", [0.3, 0.28, -0.15], [0.55, 0.5, 0.55], C["bushLight"]),
        P("sphere", [-0.27, 0.3, 0.14], [0.55, 0.5, 0.55], C["bushDark"]),
        P("sphere", [0.05, 0.6, -0.05], [0.4, 0.32, 0.4], C["bushLight"]),
    ])
    berries = [(0.55, 0.7, -0.35), (-0.5, 0.8, -0.4), (0.1, 1.05, -0.55), (0.65, 0.45, 0.2), (-0.2, 0.5, -0.7)]
    m["bush_1"] = model("bush_1", "A big berry bush: level 1.", [
        P("sphere", [0, 0.6, 0], [1.35, 1.1, 1.35], C["bush"]),
        P("sphere", [0.5, 0.45, -0.3], [0.8, 0.75, 0.8], C["bushLight"]),
        P("sphere", [-0.5, 0.5, 0.25], [0.85, 0.8, 0.85], C["bushDark"]),
        P("sphere", [0.1, 1.0, -0.1], [0.6, 0.5, 0.6], C["bushLight"]),
    ] + [P("sphere", b, 0.15, C["berry"]) for b in berries])
    blooms = ["#e53935", "#fdd835", "#ffffff", "#ab47bc", "#fb8c00", "#ec407a", "#fdd835"]
    parts = [P("cube", [0, 0.08, 0], [1.4, 0.16, 0.6], C["soil"])]
    for i, col in enumerate(blooms):
        x, z = -0.55 + i * 0.183, (0.12 if i % 2 else -0.12)
        parts += [P("cylinder", [x, 0.3, z], [0.05, 0.3, 0.05], C["bushLight"]),
                  P("sphere", [x, 0.48, z], 0.22, col)]
    parts += [P("sphere", [x, 0.2, -z], [0.18, 0.12, 0.18], C["bush"]) for x, z in ((-0.4, 0.1), (0.05, -0.1), (0.45, 0.1))]
    m["flowers"] = model("flowers", "A flower bed: level 0.", parts)
    parts = [P("cube", [x, 0.42, 0], [0.12, 0.84, 0.12], C["post"]) for x in (-0.95, 0.95)]
    parts += [P("cube", [0, y, 0.05], [2.0, 0.07, 0.04], C["picket"]) for y in (0.25, 0.55)]
    for i in range(7):
        x = -0.75 + i * 0.25
        parts += [P("cube", [x, 0.36, -0.0], [0.13, 0.62, 0.04], C["picket"]),
                  P("cube", [x, 0.67, -0.0], [0.092, 0.092, 0.04], C["picket"], [0, 0, 45])]
    m["fence_0"] = model("fence_0", "A white picket fence, 2 units long: level 0.", parts)
    parts = [P("cube", [x, 0.475, 0], [0.17, 0.95, 0.17], C["woodDark"]) for x in (-1.55, 0, 1.55)]
    parts += [P("cube", [0, y, -0.1], [3.2, 0.12, 0.07], C["wood"]) for y in (0.4, 0.75)]
    m["fence_1"] = model("fence_1", "A wooden ranch fence, 3.2 units long: level 1.", parts)
    m["hay"] = model("hay", "A round hay bale: a level-1 village prop.", [
        P("cylinder", [0, 0.55, 0], [1.1, 1.0, 1.1], C["hay"], [0, 0, 90]),
        P("cylinder", [0, 0.55, 0], [0.86, 1.02, 0.86], C["hayDark"], [0, 0, 90]),
        P("cylinder", [0, 0.55, 0], [1.12, 0.08, 1.12], "#a88532", [0, 0, 90]),
    ])
    m["bench"] = model("bench", "A park bench: a level-1 village prop.", [
        P("cube", [0, 0.45, 0], [1.6, 0.08, 0.45], C["wood"]),
        P("cube", [0, 0.78, 0.2], [1.6, 0.32, 0.07], C["woodLight"], [-10, 0, 0]),
        P("cube", [-0.8, 0.58, 0], [0.06, 0.06, 0.45], C["metal"]),
        P("cube", [0.8, 0.58, 0], [0.06, 0.06, 0.45], C["metal"]),
    ] + [P("cube", [x, 0.22, z], [0.08, 0.44, 0.08], C["metal"]) for x in (-0.7, 0.7) for z in (-0.17, 0.17)])
    m["mailbox"] = model("mailbox", "A blue mailbox on a post: a level-0 village prop.", [
        P("cube", [0, 0.45, 0], [0.1, 0.9, 0.1], C["woodDark"]),
        P("cube", [0, 0.97, 0], [0.3, 0.24, 0.45], "#3f6fb5"),
        P("cylinder", [0, 1.09, 0], [0.3, 0.45, 0.3], "#4a7cc4", [90, 0, 0]),
        P("cube", [0.17, 1.15, 0.1], [0.03, 0.24, 0.06], C["berry"]),
    ])
    m["barrel"] = model("barrel", "A wooden barrel: a level-0 village prop.", [
        P("cylinder", [0, 0.4, 0], [0.62, 0.8, 0.62], "#8d5a32"),
        P("cylinder", [0, 0.16, 0], [0.65, 0.07, 0.65], "#3e3e3e"),
        P("cylinder", [0, 0.64, 0], [0.65, 0.07, 0.65], "#3e3e3e"),
        P("cylinder", [0, 0.805, 0], [0.5, 0.02, 0.5], "#6d4424"),
    ])
    m["well"] = model("well", "A stone well with a little roof: a level-2 village prop.", [
        P("cylinder", [0, 0.35, 0], [1.5, 0.7, 1.5], C["stone"]),
        P("cylinder", [0, 0.72, 0], [1.62, 0.08, 1.62], C["stoneLight"]),
        P("cylinder", [0, 0.765, 0], [1.2, 0.02, 1.2], C["water"]),
        P("cube", [0, 1.35, -0.68], [0.12, 1.3, 0.12], C["woodDark"]),
        P("cube", [0, 1.35, 0.68], [0.12, 1.3, 0.12], C["woodDark"]),
        P("cube", [0, 1.62, 0], [0.08, 0.08, 1.4], C["woodDark"]),
        P("cylinder", [0.12, 1.3, 0], [0.26, 0.26, 0.26], "#8d6e63"),
    ] + roof45("z", 1.7, 0.55, 1.95, 0.25, 0.08, "#c0392b") + [P("cube", [0, 2.5, 0], [0.1, 0.1, 1.8], "#8e2a21")])
    m["cart"] = model("cart", "A wooden cart full of pumpkins: a level-2 village prop.", [
        P("cube", [0, 0.7, 0], [1.2, 0.12, 1.6], C["wood"]),
        P("cube", [-0.6, 0.9, 0], [0.08, 0.35, 1.6], C["woodDark"]),
        P("cube", [0.6, 0.9, 0], [0.08, 0.35, 1.6], C["woodDark"]),
        P("cube", [0, 0.9, 0.8], [1.2, 0.35, 0.08], C["woodDark"]),
        P("cube", [0, 0.9, -0.8], [1.2, 0.35, 0.08], C["woodDark"]),
        P("cylinder", [-0.7, 0.45, 0.1], [0.9, 0.1, 0.9], "#5d4037", [0, 0, 90]),
        P("cylinder", [0.7, 0.45, 0.1], [0.9, 0.1, 0.9], "#5d4037", [0, 0, 90]),
        P("cube", [-0.35, 0.68, -1.3], [0.06, 0.06, 1.0], C["woodDark"]),
        P("cube", [0.35, 0.68, -1.3], [0.06, 0.06, 1.0], C["woodDark"]),
        P("sphere", [0.25, 1.0, 0.35], [0.5, 0.42, 0.5], C["pumpkin"]),
        P("sphere", [-0.25, 1.0, -0.3], [0.55, 0.45, 0.55], "#f28c28"),
        P("sphere", [-0.2, 1.02, 0.4], [0.45, 0.38, 0.45], "#e86f0c"),
        P("sphere", [0.25, 1.05, -0.35], [0.4, 0.34, 0.4], C["pumpkin"]),
    ])
    return m


def building_models():
    m = {}
    # Shed: 2.4 x 2.0, walls 1.6, ridge along x.
    parts = [P("cube", [0, 0.8, 0], [2.4, 1.6, 2.0], "#b07a45"), attic("x", 2.4, 1.0, 1.6, "#b07a45", 0.04),
             P("cube", [0.3, 0.75, -1.005], [0.8, 1.4, 0.02], C["door"]),
             P("cube", [0.3, 0.75, -1.012], [0.06, 1.4, 0.02], "#5e3a1f"),
             P("cube", [-0.7, 1.05, -1.005], [0.5, 0.4, 0.02], C["glass"])]
    parts += [P("cube", [x, 0.8, -1.004], [0.03, 1.6, 0.02], "#93643a") for x in (-1.05, -0.35, 0.9)]
    parts += roof45("x", 2.7, 1.0, 1.6, 0.3, 0.1, C["shedRoof"])
    m["shed"] = model("shed", "A garden shed: a level-3 building.", parts)
    # Barn: 6 wide (x) x 8 deep (z), walls 3.5, ridge along z.
    parts = [P("cube", [0, 1.75, 0], [6.0, 3.5, 8.0], C["barn"]), attic("z", 8.0, 3.0, 3.5, C["barn"], 0.04)]
    for x in (-3.0, 3.0):
        for z in (-4.0, 4.0):
            parts.append(P("cube", [x, 1.75, z], [0.2, 3.5, 0.2], C["white"]))
    parts += [P("cube", [0, 1.3, -4.01], [2.6, 2.6, 0.04], "#8e2a21"),
              P("cube", [0, 2.6, -4.03], [2.8, 0.16, 0.04], C["white"]),
              P("cube", [-1.3, 1.3, -4.03], [0.16, 2.6, 0.04], C["white"]),
              P("cube", [1.3, 1.3, -4.03], [0.16, 2.6, 0.04], C["white"]),
              P("cube", [0, 1.3, -4.04], [0.14, 3.3, 0.03], C["white"], [0, 0, 45]),
              P("cube", [0, 1.3, -4.04], [0.14, 3.3, 0.03], C["white"], [0, 0, -45]),
              P("cube", [0, 4.4, -4.01], [1.2, 1.0, 0.04], "#3b2a20"),
              P("cube", [0, 4.4, -4.03], [1.36, 0.12, 0.04], C["white"]),
              P("sphere", [0, 4.05, -4.05], [0.9, 0.35, 0.3], C["hay"])]
    parts += roof45("z", 8.6, 3.0, 3.5, 0.45, 0.16, C["barnRoof"])
    m["barn"] = model("barn", "A red barn: a level-6 building.", parts)
    return m


# Window panes of each house wall, as models of their own: the wall's child "Glass" shows them, and
# on the night map they light up.
GLASS = {}


def glassy(name, note, parts):
    panes = [p for p in parts if p["color"] == C["glass"]]
    mesh = model(name, note, [p for p in parts if p["color"] != C["glass"]])
    if panes:
        GLASS[mesh] = model(name + "_glass", "The window panes of " + name + ".", panes)
    return mesh


def house_models(tag, w, d, h, wall, roof, trim, shutter, floors=1, porch=False):
    """The pieces of a house w (x) by d (z), walls h high, a 45-degree roof with its ridge along x.
    Each piece is a model around its own centre; the returned list gives (name, model, centre,
    rotation, resting height, trigger size)."""
    t = 0.2
    hs = d / 2  # roof half span
    pieces = []

    def windows(face_z, xs, ys, size=(0.72, 0.68)):
        out = []
        for x in xs:
            for y in ys:
                out += [P("cube", [x, y, face_z * 1.0], [size[0] + 0.12, size[1] + 0.12, 0.03], trim),
                        P("cube", [x, y, face_z * 1.25], [size[0], size[1], 0.03], C["glass"]),
                        P("cube", [x, y, face_z * 1.4], [0.05, size[1], 0.02], trim)]
                if shutter:
                    out += [P("cube", [x + sx * (size[0] / 2 + 0.16), y, face_z * 1.0], [0.18, size[1] + 0.1, 0.03], shutter)
                            for sx in (-1, 1)]
        return out

    fz = -(t / 2 + 0.01)  # the outside of a front wall (its -z side) in its own frame
    ys = [(-h / 2 + 1.25)] if floors == 1 else [(-h / 2 + 0.95), (-h / 2 + 2.3)]
    front = [P("cube", [0, 0, 0], [w - 2 * t, h, t], wall),
             P("cube", [0, -h / 2 + 0.7, fz], [0.8, 1.4, 0.03], C["door"]),
             P("cube", [0.25, -h / 2 + 0.7, fz * 1.4], [0.08, 0.08, 0.03], C["yellow"])]
    side_x = [-(w / 2 - 0.9), (w / 2 - 0.9)]
    front += windows(fz, side_x, ys)
    if floors > 1:
        front += windows(fz, [0], ys[1:])
    if porch:
        front += [P("cube", [0, -h / 2 + 1.62, -0.5], [1.5, 0.08, 0.9], roof, [-15, 0, 0])]
    front += [P("cube", [0, -h / 2 + 0.12, fz], [w - 2 * t, 0.24, 0.03], "#8f8a80")]
    pieces.append(("WallFront", glassy("%s_wall_front" % tag, "House wall with the door (front, -z).", front),
                   [0, h / 2, -(d / 2 - t / 2)], [0, 0, 0], h / 2, [w - 2 * t, 1, 0.6]))
    back = [P("cube", [0, 0, 0], [w - 2 * t, h, t], wall)] + windows(-fz, side_x, ys)
    pieces.append(("WallBack", glassy("%s_wall_back" % tag, "House wall at the back (+z).", back),
                   [0, h / 2, d / 2 - t / 2], [0, 0, 0], h / 2, [w - 2 * t, 1, 0.6]))
    for name, sx in (("WallLeft", -1), ("WallRight", 1)):
        side = [P("cube", [0, 0, 0], [t, h, d], wall),
                P("cube", [0, h / 2, 0], [t * 0.8, hs * S2, hs * S2], wall, [45, 0, 0]),
                P("cube", [sx * (t / 2 + 0.01), h / 2 + hs * 0.45, 0], [0.03, 0.5, 0.5], trim),
                P("cube", [sx * (t / 2 + 0.02), h / 2 + hs * 0.45, 0], [0.03, 0.38, 0.38], C["glass"])]
        for y in ys:
            side += [P("cube", [sx * (t / 2 + 0.01), y, 0], [0.03, 0.8, 0.84], trim),
                     P("cube", [sx * (t / 2 + 0.02), y, 0], [0.03, 0.68, 0.72], C["glass"])]
        pieces.append((name, glassy("%s_wall_%s" % (tag, name[4:].lower()), "House side wall with its gable.", side),
                       [sx * (w / 2 - t / 2), h / 2, 0], [0, 0, 0], h / 2, [0.6, 1, d]))
    # Roof slabs: flat models turned by their piece; tiles as darker stripes on top.
    sw = hs * S2 + 0.4
    slab = [P("cube", [0, 0, 0], [w + 0.4, 0.14, sw], roof)]
    slab += [P("cube", [0, 0.075, -sw / 2 + 0.3 + i * (sw - 0.4) / 3], [w + 0.4, 0.02, 0.08], shade(roof, 0.82))
             for i in range(4)]
    rm = model("%s_roof" % tag, "One side of a house roof.", slab)
    for name, s in (("RoofFront", -1), ("RoofBack", 1)):
        cy = h + hs / 2 + 0.07 / S2 - 0.2 / S2
        cz = s * (hs / 2 + 0.07 / S2 + 0.2 / S2)
        # Resting on its lower edge, still turned: half its width along the slope, and a little.
        pieces.append((name, rm, [0, cy, cz], [45 * s, 0, 0], sw / 2 / S2 + 0.06, [w + 0.4, 1, sw / S2]))
    chimney = [P("cube", [0, 0, 0], [0.45, 1.3, 0.45], C["brick"]), P("cube", [0, 0.68, 0], [0.56, 0.1, 0.56], "#5a2e25")]
    pieces.append(("Chimney", model("%s_chimney" % tag, "A brick chimney.", chimney),
                   [w / 2 - 1.0, h + hs * 0.75, hs * 0.35], [0, 0, 0], 0.65, [0.6, 1, 0.6]))
    # What stays when the house is flattened: trodden earth with broken boards, bricks and tiles.
    rubble = [P("cube", [0, 0.05, 0], [w + 0.3, 0.1, d + 0.3], "#7a6a52"),
              P("cube", [0, 0.08, -(d / 2 + 0.35)], [1.0, 0.16, 0.5], "#8c8378")]
    bits = [(-0.32, -0.28, 0.5, 0.18, 25, wall), (0.22, -0.12, 0.7, 0.2, -40, roof), (-0.05, 0.3, 0.45, 0.16, 70, trim),
            (0.35, 0.26, 0.55, 0.22, 10, C["brick"]), (-0.38, 0.1, 0.4, 0.14, -65, roof),
            (0.05, -0.36, 0.35, 0.12, 50, wall), (0.4, -0.34, 0.3, 0.18, -15, C["brick"]),
            (-0.18, 0.05, 0.6, 0.1, 35, "#6b5641")]
    for fx, fz, size, hgt, yaw, col in bits:
        rubble.append(P("cube", [fx * w, 0.1 + hgt / 2, fz * d], [size * 1.6, hgt, size], col, [0, yaw, 0]))
    base = model("%s_base" % tag, "The house's floor and doorstep: trodden earth and rubble once it is flattened.",
                 rubble)
    return base, pieces


def shade(color, k):
    c = color.lstrip("#")
    return "#%02x%02x%02x" % tuple(int(int(c[i:i + 2], 16) * k) for i in (0, 2, 4))


def wheel_models():
    return {
        "wheel": model("wheel", "A car wheel turning about its local X axle; the hub cross shows the turn.", [
            P("cylinder", [0, 0, 0], [0.76, 0.28, 0.76], C["dark"], [0, 0, 90]),
            P("cube", [0, 0, 0], [0.3, 0.36, 0.1], C["hub"]),
            P("cube", [0, 0, 0], [0.3, 0.1, 0.36], C["hub"])]),
        "wheel_big": model("wheel_big", "A tractor's big rear wheel.", [
            P("cylinder", [0, 0, 0], [1.5, 0.5, 1.5], C["dark"], [0, 0, 90]),
            P("cube", [0, 0, 0], [0.52, 0.8, 0.16], C["yellow"]),
            P("cube", [0, 0, 0], [0.52, 0.16, 0.8], C["yellow"])]),
    }


def car_models():
    m = {}

    def hatch(name, body):
        return model(name, "A small car facing +z; its wheels are objects of their own.", [
            P("cube", [0, 0.62, 0], [1.8, 0.6, 3.6], body),
            P("cube", [0, 1.2, -0.25], [1.6, 0.6, 2.0], body),
            P("cube", [0, 1.52, -0.25], [1.5, 0.06, 1.9], shade(body, 0.85)),
            P("cube", [0.81, 1.22, -0.25], [0.02, 0.42, 1.7], C["glass"]),
            P("cube", [-0.81, 1.22, -0.25], [0.02, 0.42, 1.7], C["glass"]),
            P("cube", [0, 1.22, 0.76], [1.45, 0.42, 0.02], C["glass"]),
            P("cube", [0, 1.22, -1.26], [1.45, 0.42, 0.02], C["glass"]),
            P("cube", [0, 0.42, 1.82], [1.82, 0.22, 0.1], C["metal"]),
            P("cube", [0, 0.42, -1.82], [1.82, 0.22, 0.1], C["metal"]),
            P("cube", [0.6, 0.72, 1.81], [0.35, 0.16, 0.02], C["light"]),
            P("cube", [-0.6, 0.72, 1.81], [0.35, 0.16, 0.02], C["light"]),
            P("cube", [0.62, 0.74, -1.81], [0.3, 0.16, 0.02], C["tail"]),
            P("cube", [-0.62, 0.74, -1.81], [0.3, 0.16, 0.02], C["tail"])])

    m["car_red"] = hatch("car_red", C["red"])
    m["car_blue"] = hatch("car_blue", C["blue"])
    m["van"] = model("van", "A delivery van facing +z.", [
        P("cube", [0, 1.25, -0.35], [2.1, 1.9, 3.8], C["white"]),
        P("cube", [0, 0.85, 1.9], [2.05, 1.0, 0.9], C["white"]),
        P("cube", [0, 1.75, 1.56], [1.85, 0.75, 0.02], C["glass"], [-20, 0, 0]),
        P("cube", [1.06, 1.75, 1.1], [0.02, 0.6, 0.7], C["glass"]),
        P("cube", [-1.06, 1.75, 1.1], [0.02, 0.6, 0.7], C["glass"]),
        P("cube", [1.06, 1.2, -0.5], [0.02, 0.35, 3.2], "#2f6fd0"),
        P("cube", [-1.06, 1.2, -0.5], [0.02, 0.35, 3.2], "#2f6fd0"),
        P("cube", [0, 0.42, 2.37], [2.07, 0.24, 0.1], C["metal"]),
        P("cube", [0.7, 0.9, 2.36], [0.35, 0.18, 0.02], C["light"]),
        P("cube", [-0.7, 0.9, 2.36], [0.35, 0.18, 0.02], C["light"]),
        P("cube", [0, 1.2, -2.26], [1.9, 1.6, 0.02], "#dcdcd8"),
        P("cube", [0.8, 1.0, -2.27], [0.2, 0.3, 0.02], C["tail"]),
        P("cube", [-0.8, 1.0, -2.27], [0.2, 0.3, 0.02], C["tail"])])
    m["tractor"] = model("tractor", "A green tractor facing +z; big wheels at the back.", [
        P("cube", [0, 1.0, 0.55], [0.95, 0.8, 1.7], C["green"]),
        P("cube", [0, 1.42, 0.55], [0.8, 0.06, 1.6], shade(C["green"], 0.8)),
        P("cube", [0, 0.7, -0.55], [1.2, 0.5, 1.0], C["green"]),
        P("cube", [0, 1.75, -0.6], [1.2, 1.3, 1.0], C["glass"]),
        P("cube", [0, 2.45, -0.6], [1.35, 0.1, 1.15], C["green"]),
    ] + [P("cube", [x, 1.75, z], [0.08, 1.3, 0.08], C["dark"]) for x in (-0.58, 0.58) for z in (-0.1, -1.1)] + [
        P("cylinder", [0.3, 1.8, 1.0], [0.12, 0.9, 0.12], C["dark"]),
        P("cube", [0, 0.95, 1.42], [0.7, 0.4, 0.04], C["metal"])])
    m["bus"] = model("bus", "A yellow bus facing +z.", [
        P("cube", [0, 1.45, 0], [2.5, 2.2, 7.4], "#f9b110"),
        P("cube", [0, 2.62, 0], [2.4, 0.14, 7.2], shade("#f9b110", 0.86)),
        P("cube", [1.26, 1.0, 0], [0.02, 0.14, 7.4], C["dark"]),
        P("cube", [-1.26, 1.0, 0], [0.02, 0.14, 7.4], C["dark"]),
        P("cube", [0, 1.85, 3.71], [2.2, 0.9, 0.02], C["glass"]),
        P("cube", [0, 0.5, 3.75], [2.52, 0.3, 0.12], C["dark"]),
        P("cube", [0, 0.5, -3.75], [2.52, 0.3, 0.12], C["dark"]),
        P("cube", [0.85, 0.9, 3.72], [0.35, 0.2, 0.02], C["light"]),
        P("cube", [-0.85, 0.9, 3.72], [0.35, 0.2, 0.02], C["light"]),
    ] + [P("cube", [s * 1.26, 1.85, z], [0.02, 0.7, 0.95], C["glass"]) for s in (-1, 1)
         for z in (-2.9, -1.75, -0.6, 0.55, 1.7, 2.85)])
    return m


def gift_model():
    return model("gift", "The match gift: a red box with a golden ribbon and bow (drawn unlit).", [
        P("cube", [0, 0.33, 0], [0.7, 0.66, 0.7], "#e53935"),
        P("cube", [0, 0.33, 0], [0.72, 0.67, 0.16], "#ffd54f"),
        P("cube", [0, 0.33, 0], [0.16, 0.67, 0.72], "#ffd54f"),
        P("cube", [0, 0.72, 0], [0.8, 0.16, 0.8], "#c62828"),
        P("cube", [0, 0.72, 0], [0.82, 0.17, 0.18], "#ffca28"),
        P("cube", [0, 0.72, 0], [0.18, 0.17, 0.82], "#ffca28"),
        P("sphere", [0.17, 0.88, 0], [0.3, 0.2, 0.16], "#ffe082", [0, 0, 25]),
        P("sphere", [-0.17, 0.88, 0], [0.3, 0.2, 0.16], "#ffe082", [0, 0, -25]),
        P("sphere", [0, 0.86, 0], 0.14, "#ffb300")])


# ---------------------------------------------------------------------------------------------
# Materials and templates

DAY, NIGHT = "obj/Objects", "obj/ObjectsNight"


def materials():
    write_json("materials/obj/Objects.json", {
        "note": "Field objects: the models carry their colours; this only lets the sun light them.", "color": "#ffffff"})
    write_json("materials/obj/ObjectsNight.json", {
        "note": "Field objects on the night map: the same colours under a cool moonlight.", "color": "#61709a"})
    write_json("materials/obj/Tree.json", {
        "note": "Trees by day: the models carry their colours.", "color": "#ffffff"})


def comp_score(cls, kind, level, **extra):
    c = {"class": cls, "type": kind, "objLevel": level}
    c.update(extra)
    return c


def renderer(mesh, material=DAY):
    return [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "materials": [material]}]


def circle(r, trigger=True):
    return {"type": "CircleCollider", "isTrigger": trigger, "radius": r}


def box(size, trigger=True):
    return {"type": "BoxCollider", "isTrigger": trigger, "size": r3(size)}


# Every template: its resource name, its data, a footprint radius for the layout, and its kind.
TEMPLATES = {}


SHADOW = "fx/BlobShadow"


def shadow(hx, hz, y=0.05):
    return {"name": "Shadow", "position": [0, y, 0], "scale": r3([2.7 * hx, 1, 2.7 * hz]),
            "components": [{"type": "MeshFilter", "mesh": "plane"}, {"type": "MeshRenderer", "materials": [SHADOW]}]}


def template(rel, data, radius, level, note, half=None):
    """`radius`: how far the object reaches (for the clear zones of the layout); `half`: the half
    sizes of its footprint along its own X and Z (for overlaps), a square of `radius` if not given."""
    data = dict({"note": note}, **data)
    hx, hz = half or (radius, radius)
    if not any(c.get("type") == "Grass" for c in data.get("components", [])):
        # A soft blob under everything that stands on the field, the size of its footprint.
        data.setdefault("children", []).append(shadow(hx, hz))
    write_json(rel + ".json", data)
    TEMPLATES[rel] = {"data": data, "radius": radius, "level": level, "half": half or (radius, radius)}
    return rel


def simple(rel, name, mesh, kind, level, collider, radius, note, material=DAY, half=None):
    return template(rel, {"name": name, "tag": "obj", "components": renderer(mesh, material) + [
        collider, comp_score("objScore", kind, level)]}, radius, level, note, half)


def solid(rel, name, mesh, kind, level, skin, core, radius, note, material=DAY, half=None):
    """An object that also blocks: the engine pushes every mower out of a static solid before it
    looks for contacts, so a mower's trigger never touches the solid itself. The root carries a
    trigger skin a little larger than the solid core (a child), and the skin is what reacts."""
    return template(rel, {"name": name, "tag": "obj", "components": renderer(mesh, material) + [
        skin, comp_score("objScore", kind, level)], "children": [{"name": "Core", "components": [core]}]},
        radius, level, note, half)


def write_templates(mm):
    t = {}
    t["Tree_0"] = solid(TREES + "Tree_0", "Tree_0", mm["tree_0"], "Tree", 2, circle(0.75), circle(0.35, False), 1.0,
                        "A round tree (level 2). Its trunk is solid: smaller mowers slide round it.", "obj/Tree")
    t["Tree_1"] = solid(TREES + "Tree_1", "Tree_1", mm["tree_1"], "Tree", 2, circle(0.6), circle(0.3, False), 0.8,
                        "A birch (level 2). Its trunk is solid.", "obj/Tree")
    t["Tree_2"] = solid(TREES + "Tree_2", "Tree_2", mm["tree_2"], "Tree", 3, circle(0.85), circle(0.45, False), 1.15,
                        "A pine (level 3). Its trunk is solid.", "obj/Tree")
    t["AppleTree"] = solid(OBJ + "AppleTree", "AppleTree", mm["tree_apple"], "Tree", 3, circle(0.9), circle(0.45, False),
                           1.4, "An apple tree of the orchards (level 3). Its trunk is solid.", "obj/Tree")
    t["Bush_0"] = simple(OBJ + "Bush_0", "Bush_0", mm["bush_0"], "Bush", 0, circle(0.5), 0.55, "A small bush (level 0).")
    t["Bush_1"] = simple(OBJ + "Bush_1", "Bush_1", mm["bush_1"], "Bush", 1, circle(0.8), 0.85, "A berry bush (level 1).")
    t["Flowers"] = simple(OBJ + "Flowers", "Flowers", mm["flowers"], "Bush", 0, box([1.4, 1, 0.6]), 0.75,
                          "A flower bed (level 0); it crunches like a bush.", half=(0.7, 0.3))
    t["Fence_0"] = simple(OBJ + "Fence_0", "Fence_0", mm["fence_0"], "Fence", 0, box([2.0, 1, 0.35]), 1.0,
                          "A white picket fence, 2 units along its X (level 0).", half=(1.0, 0.15))
    t["Fence_1"] = simple(OBJ + "Fence_1", "Fence_1", mm["fence_1"], "Fence", 1, box([3.2, 1, 0.4]), 1.6,
                          "A ranch fence, 3.2 units along its X (level 1).", half=(1.6, 0.15))
    t["Mailbox"] = simple(OBJ + "Mailbox", "Mailbox", mm["mailbox"], "Village", 0, circle(0.3), 0.35,
                          "A mailbox (village prop, level 0).")
    t["Barrel"] = simple(OBJ + "Barrel", "Barrel", mm["barrel"], "Village", 0, circle(0.35), 0.4,
                         "A barrel (village prop, level 0).")
    t["Hay"] = simple(OBJ + "Hay", "Hay", mm["hay"], "Village", 1, circle(0.6), 0.65, "A hay bale (village prop, level 1).")
    t["Bench"] = simple(OBJ + "Bench", "Bench", mm["bench"], "Village", 1, box([1.6, 1, 0.6]), 0.85,
                        "A bench (village prop, level 1).", half=(0.8, 0.3))
    t["Well"] = solid(OBJ + "Well", "Well", mm["well"], "Village", 2, circle(1.0), circle(0.75, False), 1.0,
                      "A well (village prop, level 2). Solid.")
    t["Cart"] = simple(OBJ + "Cart", "Cart", mm["cart"], "Village", 2, box([1.5, 1, 2.3]), 1.3,
                       "A cart of pumpkins (village prop, level 2).", half=(0.75, 1.3))
    t["Shed"] = solid(OBJ + "Shed", "Shed", mm["shed"], "Build", 3, box([2.8, 1, 2.4]), box([2.4, 1, 2.0], False), 1.6,
                       "A shed (building, level 3): bots may take it, the player's mower cannot. Solid.", half=(1.35, 1.15))
    t["Barn"] = solid(OBJ + "Barn", "Barn", mm["barn"], "Build", 6, box([6.5, 1, 8.5]), box([6.0, 1, 8.0], False), 4.6,
                       "A barn (building, level 6): bots may take it, the player's mower cannot. Solid.", half=(3.3, 4.3))
    for key, spec in HOUSES.items():
        t[key] = house_template(key, spec)
    for key, spec in CARS.items():
        t[key] = car_template(key, spec, mm)
    t["GiftGame"] = template("MowerArena/Prefabs/Gift/GiftGame", {
        "name": "GiftGame",
        "components": renderer(mm["gift"], "pickup") + [
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            circle(0.6),
            {"type": "GiftGame", "imgGift": "ui/gift", "goArrow": ARROW}]},
        0.6, 0, "The match gift. The map sets its candidate places (RespawnPlace); its own kinematic body "
                "lets it hear the trees it lands on.")
    return t


HOUSES = {
    "House_0": dict(w=4.0, d=3.2, h=2.0, wall="#f2e6cf", roof="#c8453a", trim="#ffffff", shutter="#4c8c4a",
                    level=4, note="A cottage, cream with a red roof (level 4)."),
    "House_1": dict(w=4.0, d=3.2, h=2.0, wall="#f3d98b", roof="#8e5b3a", trim="#ffffff", shutter="#3f6fb5",
                    level=4, note="A cottage, yellow with a brown roof (level 4)."),
    "House_2": dict(w=5.6, d=4.0, h=3.0, wall="#f4f1ea", roof=C["slate"], trim="#e9e2d3", shutter="#8e3b33",
                    level=5, floors=2, porch=True, note="A farmhouse, two floors and a porch (level 5)."),
}


def house_template(key, spec):
    base, pieces = house_models(key.lower(), spec["w"], spec["d"], spec["h"], spec["wall"], spec["roof"],
                                spec["trim"], spec["shutter"], spec.get("floors", 1), spec.get("porch", False))
    children = []
    for i, (name, mesh, pos, rot, rest, trig) in enumerate(pieces):
        node = {"name": name, "tag": "obj", "position": r3(pos)}
        if any(rot):
            node["rotation"] = r3(rot)
        node["components"] = renderer(mesh) + [
            {"type": "Rigidbody", "isKinematic": True, "mass": 1.0, "groundOffset": r3(rest), "bounciness": 0.2,
             "friction": 0.6, "angularVelocity": [0, 0.8 if i % 2 else -0.8, 0]},
            box(trig), comp_score("objScore", "NULL", 1)]
        if mesh in GLASS:
            node["children"] = [{"name": "Glass", "components": renderer(GLASS[mesh])}]
        children.append(node)
    refs = ["@" + c["name"] for c in children]
    # The skin reacts; the core blocks until the house is flattened (see solid()).
    data = {"name": key, "tag": "obj", "components": renderer(base) + [
        box([spec["w"] + 0.5, 1, spec["d"] + 0.5]),
        comp_score("House", "Village", spec["level"], coll="@Core", rbChild=refs, objChild=refs)],
        "children": [{"name": "Core", "components": [box([spec["w"], 1, spec["d"]], False)]}] + children}
    r = math.hypot(spec["w"], spec["d"]) / 2
    return template(OBJ + key, data, r, spec["level"],
                    spec["note"] + " Flattened by the player's mower: the parts fly and stay behind as fences (level 1).",
                    (spec["w"] / 2 + 0.15, spec["d"] / 2 + 0.45))


CARS = {
    "Car_0": dict(mesh="car_red", size=(1.8, 3.6), level=5, wheels=("wheel", 0.38, [(0.92, 1.15), (0.92, -1.15)]),
                  note="A red hatchback (level 5)."),
    "Car_1": dict(mesh="car_blue", size=(1.8, 3.6), level=5, wheels=("wheel", 0.38, [(0.92, 1.15), (0.92, -1.15)]),
                  note="A blue hatchback (level 5)."),
    "Car_2": dict(mesh="van", size=(2.1, 4.7), level=6, wheels=("wheel", 0.4, [(1.06, 1.5), (1.06, -1.6)]),
                  note="A delivery van (level 6)."),
    "Car_3": dict(mesh="tractor", size=(2.2, 3.2), level=5,
                  wheels=("wheel_big", 0.75, [(0.86, -0.6)], "wheel", 0.42, [(0.6, 1.05)]),
                  note="A tractor (level 5)."),
    "Car_4": dict(mesh="bus", size=(2.5, 7.4), level=7, wheels=("wheel", 0.48, [(1.26, 2.5), (1.26, -2.4)]),
                  note="A bus (level 7)."),
}


def car_template(key, spec, mm):
    wheels = []
    w = spec["wheels"]
    groups = [(w[i], w[i + 1], w[i + 2]) for i in range(0, len(w), 3)]
    for mesh, y, spots in groups:
        for x, z in spots:
            for s in (1, -1):
                wheels.append({"name": "Wheel_%d" % len(wheels), "position": r3([s * x, y, z]),
                               "components": renderer(mm[mesh]) + [{"type": "Wheel", "sideRotate": [5, 0, 0]}]})
    if spec["mesh"] == "bus":
        for wh in wheels:
            wh["scale"] = [1.25, 1.25, 1.25]
    body = {"name": "Body", "components": renderer(mm[spec["mesh"]]) + [
        {"type": "Rigidbody", "isKinematic": True, "mass": 1, "groundOffset": 0, "bounciness": 0.3, "friction": 0.8}],
        "children": wheels}
    sx, sz = spec["size"]
    data = {"name": key, "tag": "obj", "components": [
        box([sx + 0.5, 1, sz + 0.5]),
        comp_score("Car", "Car", spec["level"], coll="@Core", rbChild=["@Body"])],
        "children": [{"name": "Core", "components": [box([sx, 1, sz], False)]}, body]}
    return template(OBJ + key, data, math.hypot(sx, sz) / 2, spec["level"],
                    spec["note"] + " Flattened by the player's mower: it jumps and lands where it stood.",
                    (sx / 2 + 0.05, sz / 2 + 0.05))


def pickups():
    """The Boost behaviour on the two pickup templates; their look and trigger stay as they are, and
    the component goes in as text so the rest of each file is left alone."""
    for name, kind, icon in (("BoostSpeed", "SPEED", "ui/boost_speed"), ("BoostExp", "EXP", "ui/boost_exp")):
        path = os.path.join(ROOT, "MowerArena/Prefabs/Pickups/%s.json" % name)
        with open(path) as f:
            text = f.read()
        if '"type": "Boost"' in text:
            continue
        anchor = '      "radius": 0.8\n    }\n'
        boost = ('    },\n    {\n      "type": "Boost",\n      "boostType": "%s",\n      "imgBoost": "%s",\n'
                 '      "goArrow": "%s",\n      "direction": [0, 1, 0]\n    }\n' % (kind, icon, ARROW))
        if anchor not in text:
            raise SystemExit("pickup template %s changed shape; add the Boost component by hand" % name)
        text = text.replace(anchor, anchor[:-len("    }\n")] + boost, 1)
        json.loads(text)
        with open(path, "w") as f:
            f.write(text)


def renderer_paths(node, prefix=""):
    out = []
    if any(c.get("type") == "MeshRenderer" for c in node.get("components", [])):
        out.append(prefix)
    for ch in node.get("children", []):
        if ch.get("name") == "Shadow":
            continue  # the same soft shadow by day and by night
        out += renderer_paths(ch, (prefix + "/" if prefix else "") + ch["name"])
    return out


# ---------------------------------------------------------------------------------------------
# Icons

def write_png_rgba(rel, size, pixel):
    rows = b""
    for y in range(size):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(size))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def inside(poly, x, y):
    n, c = len(poly), False
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            c = not c
    return c


def hexrgb(h):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) for i in (0, 2, 4)]


def icon(rel, disc, shapes, size=96, ss=3):
    """A round badge: a white ring, a coloured disc and shapes ((kind, data, colour), in 0..1 units)."""
    def colour_at(u, v):
        d = math.hypot(u - 0.5, v - 0.5)
        col = None
        if d <= 0.5:
            col = [255, 255, 255]
        if d <= 0.43:
            col = hexrgb(disc)
        for kind, data, c in shapes:
            if kind == "poly" and inside(data, u, v):
                col = hexrgb(c)
            elif kind == "rect" and data[0] <= u <= data[2] and data[1] <= v <= data[3]:
                col = hexrgb(c)
        return col

    def pixel(x, y):
        acc, n = [0, 0, 0], 0
        for i in range(ss):
            for j in range(ss):
                col = colour_at((x + (i + 0.5) / ss) / size, (y + (j + 0.5) / ss) / size)
                if col:
                    acc = [a + b for a, b in zip(acc, col)]
                    n += 1
        if n == 0:
            return [0, 0, 0, 0]
        return [a // n for a in acc] + [255 * n // (ss * ss)]
    write_png_rgba(rel, size, pixel)


def star(cx, cy, r1, r2, k=5):
    pts = []
    for i in range(2 * k):
        a = -math.pi / 2 + i * math.pi / k
        r = r1 if i % 2 == 0 else r2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def icons():
    bolt = [(0.56, 0.16), (0.3, 0.54), (0.47, 0.54), (0.4, 0.86), (0.7, 0.44), (0.53, 0.44), (0.62, 0.16)]
    icon("ui/boost_speed.png", "#1b8fe0", [("poly", bolt, "#ffc21a")])
    icon("ui/boost_exp.png", "#7a3fe0", [("poly", star(0.5, 0.53, 0.33, 0.14), "#ffe066")])
    icon("ui/gift.png", "#e53935", [
        ("rect", (0.26, 0.42, 0.74, 0.78), "#ffffff"), ("rect", (0.22, 0.32, 0.78, 0.44), "#ffffff"),
        ("rect", (0.45, 0.32, 0.55, 0.78), "#ffc21a"), ("rect", (0.22, 0.36, 0.78, 0.41), "#ffc21a"),
        ("poly", [(0.5, 0.32), (0.32, 0.18), (0.3, 0.3)], "#ffc21a"),
        ("poly", [(0.5, 0.32), (0.68, 0.18), (0.7, 0.3)], "#ffc21a")])


def write_assets():
    materials()
    mm = {}
    mm.update(tree_models())
    mm.update(prop_models())
    mm.update(building_models())
    mm.update(wheel_models())
    mm.update(car_models())
    mm["gift"] = gift_model()
    write_templates(mm)
    pickups()
    icons()
