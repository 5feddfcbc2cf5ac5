#!/usr/bin/env python3
"""The village layouts of the four maps: clusters (cottages with gardens, a farmhouse, a farm, an
orchard, a village square, parking, hedges) placed at anchors, loose objects, and a seeded
scatter of meadow snacks, checked against the field's edge, the start ring of the map, the places
the match's tests park mowers at, and each other. map_objects() gives the "Objects" node that
make_field.py adds to every map, with the match gift and its candidate places.
"""
import math
import random

from objects import NIGHT, TEMPLATES, TREES, OBJ, r3, renderer_paths


def T(key):
    """Template resource of a layout key."""
    if key in ("Tree_0", "Tree_1", "Tree_2"):
        return TREES + key
    if key == "GiftGame":
        return "MowerArena/Prefabs/Gift/GiftGame"
    return OBJ + key


def cottage(house):
    out = [(house, 0, 0, 0)]
    out += [("Fence_0", sx * x, -3.0, 0) for sx in (-1, 1) for x in (1.6, 3.6)]
    out += [("Fence_0", sx * 4.75, -1.85, 90) for sx in (-1, 1)]
    out += [("Flowers", -2.6, -2.45, 0), ("Flowers", 2.6, -2.45, 0), ("Mailbox", 1.0, -3.6, 0),
            ("Bush_0", -3.8, 1.7, 0), ("Bush_0", 3.9, 1.2, 0), ("Barrel", 2.7, 0.4, 0), ("Tree_0", -3.4, 3.6, 0)]
    return out


def farmhouse(car):
    out = [("House_2", 0, 0, 0), ("Fence_1", -3.1, -3.7, 0), ("Fence_1", 3.1, -3.7, 0),
           ("Bench", -4.9, 0.6, 90), ("Barrel", -3.7, -2.5, 0), ("Barrel", -4.3, -1.7, 0),
           ("Bush_1", 3.9, 3.0, 0), ("Tree_2", -4.6, 3.8, 0), ("Flowers", 1.9, -2.9, 0)]
    if car:
        out.append((car, 5.3, 0.2, 0))
    return out


def farm(paddock=True):
    out = [("Barn", 0, 0, 0), ("Shed", -6.4, 2.6, 0), ("Hay", 5.0, -2.6, 0), ("Hay", 6.35, -2.6, 0),
           ("Hay", 5.7, -1.25, 0), ("Hay", 7.0, -1.25, 0), ("Cart", -4.9, -3.2, 20), ("Car_3", 4.6, -6.6, -20),
           ("Barrel", -2.3, -4.8, 0), ("Barrel", 2.3, -4.8, 0), ("Fence_1", -6.4, -0.6, 0)]
    if paddock:
        out += [("Fence_1", x, z, 0) for x in (9.7, 12.9) for z in (-4.0, 2.4)]
        out += [("Fence_1", x, z, 90) for x in (8.1, 14.5) for z in (-2.4, 0.8)]
    return out


def orchard(nx, nz, step=5.0):
    out = []
    for i in range(nx):
        for j in range(nz):
            out.append(("AppleTree" if (i + j) % 2 == 0 else "Tree_0", i * step, j * step, 0))
            if i < nx - 1 and j < nz - 1 and (i + 2 * j) % 3 != 1:
                out.append(("Bush_0" if (i + j) % 2 else "Bush_1", i * step + step / 2, j * step + step / 2, 0))
    out += [("Bench", (nx - 1) * step / 2, -2.6, 0), ("Barrel", (nx - 1) * step / 2 + 1.6, -2.7, 0)]
    return out


def square():
    return [("Well", 0, 0, 0), ("Bench", 0, -3.2, 0), ("Bench", 0, 3.2, 180), ("Bench", -3.2, 0, 90),
            ("Bench", 3.2, 0, 270), ("Flowers", -2.5, -2.5, 45), ("Flowers", 2.5, -2.5, -45),
            ("Flowers", -2.5, 2.5, -45), ("Flowers", 2.5, 2.5, 45), ("Barrel", 4.0, -3.6, 0), ("Mailbox", -3.9, -3.9, 0)]


def parking(cars, step=2.9):
    return [(c, i * step, 0, 0) for i, c in enumerate(cars)]


def hedge(n, step=1.5, yaw=0):
    a = math.radians(yaw)
    return [("Bush_1" if i % 3 == 1 else "Bush_0", i * step * math.cos(a), -i * step * math.sin(a), 0) for i in range(n)]


def fences(n, kind="Fence_0", yaw=0):
    length = 2.0 if kind == "Fence_0" else 3.2
    a = math.radians(yaw)
    return [(kind, i * length * math.cos(a), -i * length * math.sin(a), yaw) for i in range(n)]


def at(cluster, x, z, nudge=True):
    return {"items": cluster, "x": x, "z": z, "nudge": nudge}


def small(*items):
    """Loose objects at field positions."""
    return [at([(k, 0, 0, yaw)], x, z) for k, x, z, yaw in items]


LAYOUTS = {
    0: dict(
        clusters=[
            at(cottage("House_0"), 10, 57), at(cottage("House_1"), 22, 61.5), at(farmhouse("Car_1"), 33, 60.5),
            at(farm(paddock=False), 69, 56.5), at(fences(2, "Fence_1"), 52.5, 66), at(fences(2, "Fence_1", 90), 50.9, 64.4),
            at(orchard(3, 3), 6, 5), at(cottage("House_0"), 58.5, 9.5), at(cottage("House_1"), 70, 12.5),
            at(parking(["Car_0", "Car_2"], 3.2), 62, 3.2), at([("Car_4", 0, 0, 90)], 47.5, 3.5),
            at(square(), 47, 60), at(hedge(6), 21.5, 8), at(hedge(5), 72.5, 27.5),
            at([("Bench", 0, 0, 0), ("Barrel", 1.6, 0, 0)], 21.5, 11.5),
        ],
        loose=small(("Tree_2", 3.5, 43, 0), ("Tree_2", 76.5, 43, 0), ("Tree_2", 3.5, 27, 0), ("Tree_1", 77, 25, 0),
                    ("Tree_1", 36, 46, 0), ("Tree_0", 30.5, 17, 0), ("Tree_1", 49, 16.5, 0),
                    ("Bush_0", 30, 44, 0), ("Bush_0", 50.5, 43.5, 0), ("Flowers", 28, 27, 0), ("Bush_0", 52, 27.5, 0),
                    ("Bush_1", 33.5, 13.5, 0), ("Flowers", 46.5, 13.5, 0), ("Bush_0", 11, 45, 0), ("Bush_0", 69, 45, 0),
                    ("Bush_1", 10.5, 25.5, 0), ("Bush_0", 69.5, 24.5, 0), ("Mailbox", 24, 42.5, 0),
                    ("Barrel", 56, 42.5, 0), ("Fence_0", 33, 27.5, 30), ("Fence_0", 47, 27.5, -30),
                    ("Flowers", 40, 44.5, 0), ("Bush_0", 40, 26.5, 0), ("Fence_0", 8, 41, 90), ("Fence_0", 72, 41, 90),
                    ("Hay", 60, 47, 0), ("Well", 58.5, 33, 0), ("Cart", 22, 32, 0), ("Bush_1", 62.5, 38.5, 0)),
        gifts=[(16, 52), (28, 54), (58, 51), (26, 15), (66, 21), (40, 64)]),
    1: dict(
        clusters=[
            at(cottage("House_0"), 9, 56.5), at(farmhouse("Car_1"), 22, 57), at(cottage("House_1"), 36.5, 56.5),
            at(cottage("House_0"), 49, 57), at(farm(paddock=False), 69.5, 55.5),
            at(square(), 26.5, 45), at(parking(["Car_0", "Car_1"], 3.0), 45.5, 32.5), at(orchard(3, 2), 66, 4.5), at(fences(4), 57, 44),
            at(parking(["Car_0", "Car_2"], 3.4), 50, 50), at([("Car_4", 0, 0, 0)], 75.5, 30),
            at(hedge(7), 4, 44.5), at([("Hay", 0, 0, 0), ("Hay", 1.35, 0, 0), ("Hay", 0.7, 1.35, 0)], 4.5, 5),
        ],
        loose=small(("Tree_2", 3, 26, 0), ("Tree_2", 6.5, 30, 0), ("Tree_1", 77, 46, 0), ("Tree_0", 48, 27.5, 0),
                    ("Tree_1", 31, 22, 0), ("Tree_2", 76, 21, 0), ("Bush_0", 33, 13.5, 0), ("Bush_0", 47, 13.5, 0),
                    ("Flowers", 40, 11, 0), ("Bush_1", 10, 10, 0), ("Bush_0", 70, 38, 0), ("Flowers", 60, 36, 0),
                    ("Bush_0", 22, 39, 0), ("Mailbox", 28.5, 45, 0), ("Barrel", 52.5, 40.5, 0),
                    ("Fence_0", 12, 34, 90), ("Fence_0", 68, 33, 90), ("Bush_1", 25, 28, 0), ("Bush_0", 55, 27, 0),
                    ("Well", 12.5, 40, 0), ("Cart", 60, 41, 10), ("Bush_0", 46.5, 66, 0), ("Bush_0", 27, 66, 0)),
        gifts=[(16, 52), (42, 52), (56, 51), (73.5, 12.5), (24, 38), (8, 62)]),
    2: dict(
        clusters=[
            at(parking(["Car_0", "Car_1", "Car_2"], 3.0), 2.8, 4.5), at([("Barn", 0, 0, 0), ("Hay", -4.5, -3, 0),
                                                                     ("Hay", -5.5, -2, 0)], 74, 63.5),
            at(cottage("House_1"), 6.5, 63.5), at([("House_2", 0, 0, 0), ("Barrel", -3.6, -2.6, 0)], 73.5, 5.5),
            at([("Car_4", 0, 0, 90)], 62, 4), at(cottage("House_0"), 24, 61), at(farmhouse("Car_0"), 40, 61),
            at(cottage("House_1"), 56, 61.5), at(orchard(3, 2), 17, 5), at(square(), 58, 13),
            at([("Shed", 0, 0, 0), ("Car_3", 3.5, -1.0, -15)], 64, 54), at(hedge(6), 28, 47, ),
            at(hedge(6), 45.5, 47.5),
        ],
        loose=small(("Tree_2", 3.5, 44, 0), ("Tree_2", 76.5, 44, 0), ("Tree_1", 3.5, 26, 0), ("Tree_2", 77, 25, 0),
                    ("Tree_0", 34, 17, 0), ("Tree_1", 47.5, 16.5, 0), ("Bush_0", 11, 45, 0), ("Bush_0", 69, 45.5, 0),
                    ("Flowers", 28, 27, 0), ("Bush_0", 52, 27.5, 0), ("Bush_1", 10.5, 25.5, 0), ("Bush_0", 69.5, 24.5, 0),
                    ("Fence_0", 33, 27.5, 30), ("Fence_0", 47, 27.5, -30), ("Flowers", 40, 44.5, 0),
                    ("Bush_0", 40, 26.5, 0), ("Well", 21.5, 32, 0), ("Cart", 58.5, 34, 0), ("Hay", 62, 40, 0),
                    ("Mailbox", 31, 13, 0), ("Barrel", 36, 11, 0), ("Bush_1", 45, 9.5, 0)),
        gifts=[(14, 58), (32, 56), (48, 56), (28, 13), (66, 17), (8, 14)]),
    3: dict(
        clusters=[
            at(cottage("House_0"), 62, 58), at(cottage("House_1"), 73.5, 47), at(farmhouse("Car_1"), 64, 44),
            at(farm(paddock=False), 71, 20), at(orchard(3, 2), 5, 57), at(square(), 38, 58),
            at(parking(["Car_0", "Car_2"], 3.3), 5, 4.5), at(cottage("House_0"), 22, 5.5),
            at([("Car_4", 0, 0, 90)], 49.5, 3.8), at(hedge(6), 46, 66), at(fences(3, "Fence_1"), 50, 50),
        ],
        loose=small(("Tree_2", 3.5, 45, 0), ("Tree_2", 24, 52, 0), ("Tree_1", 40, 46, 0), ("Tree_2", 50, 30, 0),
                    ("Tree_0", 3.5, 17, 0), ("Tree_1", 58, 33, 0), ("Bush_0", 20, 36, 0), ("Bush_0", 40, 30, 0),
                    ("Flowers", 30, 38, 0), ("Bush_1", 22, 24, 0), ("Bush_0", 38, 22, 0), ("Flowers", 24, 13, 0),
                    ("Bush_0", 10, 12, 0), ("Mailbox", 48, 20, 0), ("Barrel", 57, 12, 0), ("Fence_0", 14, 30, 90),
                    ("Fence_0", 46, 30, 90), ("Well", 52.5, 40.5, 0), ("Hay", 60, 8, 0), ("Cart", 34, 46, 0),
                    ("Bush_1", 75, 35, 0), ("Bush_0", 69, 31, 0)),
        gifts=[(56, 52), (70, 40), (30, 60), (12.5, 66), (62, 24), (30, 8)]),
}

# Places the match's tests and the start need free of objects (all maps): a mower parked there
# must not score something by accident, and no one spawns inside a house.
CLEAR_POINTS = [(45, 45), (40, 35), (55, 35), (15, 35), (40, 23), (40, 5), (20, 35), (79, 69), (0.5, 0.5)]
START_RING = [(0, 16), (-14.11, 12.94), (-22.83, 4.94), (-22.83, -4.94), (-14.11, -12.94), (0, -16),
              (14.11, -12.94), (22.83, -4.94), (22.83, 4.94), (14.11, 12.94)]
BIG = ("House", "Car", "Barn", "Shed", "Well", "Tree", "AppleTree")


def place_item(key, x, z, yaw):
    t = TEMPLATES[T(key)]
    return {"key": key, "x": x, "z": z, "yaw": yaw, "r": t["radius"], "half": t["half"]}


def corners_axes(it):
    a = math.radians(it["yaw"])
    ax = (math.cos(a), -math.sin(a))  # the object's X on the ground (world X, Z) after its yaw
    az = (math.sin(a), math.cos(a))
    hx, hz = it["half"]
    return ax, az, hx, hz


def overlap_depth(a, b):
    """How far two footprints (turned rectangles) overlap, 0 when apart (separating axes)."""
    axa, aza, hxa, hza = corners_axes(a)
    axb, azb, hxb, hzb = corners_axes(b)
    d = (b["x"] - a["x"], b["z"] - a["z"])
    depth = 1e9
    for axis in (axa, aza, axb, azb):
        ra = hxa * abs(axa[0] * axis[0] + axa[1] * axis[1]) + hza * abs(aza[0] * axis[0] + aza[1] * axis[1])
        rb = hxb * abs(axb[0] * axis[0] + axb[1] * axis[1]) + hzb * abs(azb[0] * axis[0] + azb[1] * axis[1])
        depth = min(depth, ra + rb - abs(d[0] * axis[0] + d[1] * axis[1]))
        if depth <= 0:
            return 0.0
    return depth


def blocked(item, placed, start, first_map):
    x, z, r = item["x"], item["z"], item["r"]
    if x - r < 1.2 or x + r > 78.8 or z - r < 1.2 or z + r > 68.8:
        return "edge"
    for px, pz in CLEAR_POINTS:
        if math.hypot(x - px, z - pz) < r + 3.5:
            return "clear point"
    for dx, dz in START_RING:
        if math.hypot(x - start[0] - dx, z - start[2] - dz) < r + 3.0:
            return "spawn point"
    if first_map and 30.5 - r < z < 39.5 + r and x + r > 4:
        return "first-match lane"
    for p in placed:
        if overlap_depth(item, p) > 0.12:
            return "overlap " + p["key"]
    return None


def tree_hits(items, trees):
    n = 0
    for it in items:
        if not it["key"].startswith(BIG):
            continue
        for tx, _, tz in trees:
            if math.hypot(it["x"] - tx, it["z"] - tz) < it["r"] * 0.8 + 1.0:
                n += 1
    return n


def layout(index, variant, trees):
    spec = LAYOUTS[index]
    start = variant["start"]
    placed, report = [], []
    for group in spec["clusters"] + spec["loose"]:
        best = None
        offsets = [(0.0, 0.0)]
        if group["nudge"]:
            offsets += [(dx * 0.5, dz * 0.5) for dx in range(-4, 5) for dz in range(-4, 5) if dx or dz]
        for ox, oz in offsets:
            items = [place_item(k, group["x"] + x + ox, group["z"] + z + oz, yaw) for k, x, z, yaw in group["items"]]
            bad = sum(1 for it in items if blocked(it, placed, start, index == 0))
            cost = (bad, tree_hits(items, trees), abs(ox) + abs(oz))
            if best is None or cost < best[0]:
                best = (cost, items)
        items = best[1]
        for it in items:
            why = blocked(it, placed, start, index == 0)
            if why:
                report.append("map %d: left out %s at (%.1f, %.1f): %s" % (index, it["key"], it["x"], it["z"], why))
            else:
                placed.append(it)
    meadow(index, start, placed)
    return placed, report


# What grows loose on the meadow between the farms: mostly level-0 and level-1 snacks for a small
# mower, some trees for a grown one.
MEADOW = [("Bush_0", 30), ("Flowers", 18), ("Bush_1", 12), ("Fence_0", 10), ("Hay", 6), ("Barrel", 5),
          ("Mailbox", 3), ("Tree_0", 6), ("Tree_1", 5), ("Tree_2", 5)]


def meadow(index, start, placed, spacing=6.0, keep=0.55, gap=2.0):
    rnd = random.Random(200 + index)
    total = sum(w for _, w in MEADOW)
    for i in range(int(80 / spacing) + 1):
        for j in range(int(70 / spacing) + 1):
            x = spacing / 2 + i * spacing + rnd.uniform(-2, 2)
            z = spacing / 2 + j * spacing + rnd.uniform(-2, 2)
            pick, roll = None, rnd.uniform(0, total)
            for key, w in MEADOW:
                roll -= w
                if roll <= 0:
                    pick = key
                    break
            yaw = rnd.choice([0, 90, 30, -30]) if pick == "Fence_0" else 0
            if rnd.random() > keep:
                continue
            it = place_item(pick or "Bush_0", round(x, 2), round(z, 2), yaw)
            if blocked(it, placed, start, index == 0):
                continue
            if any(math.hypot(it["x"] - p["x"], it["z"] - p["z"]) < it["r"] + p["r"] + gap for p in placed):
                continue
            placed.append(it)


def night_set(rel):
    out = {}
    for path in renderer_paths(TEMPLATES[rel]["data"]):
        mat = "match/NightTree" if TEMPLATES[rel]["data"]["components"][-1].get("type") == "Tree" and path == "" \
            else NIGHT
        if path.endswith("Glass"):
            mat = "fx/LampGlow"  # lit windows
        out[path + ":MeshRenderer.materials"] = [mat]
    return out


def map_objects(index, variant, trees):
    """The "Objects" node of a map: the village, and the match gift with its candidate places."""
    placed, report = layout(index, variant, trees)
    counts = {}
    nodes = []
    for it in placed:
        rel = T(it["key"])
        counts[it["key"]] = counts.get(it["key"], 0) + 1
        node = {"template": rel, "name": "%s_%d" % (it["key"], counts[it["key"]]),
                "position": r3([it["x"], 0, it["z"]])}
        if it["yaw"]:
            node["rotation"] = [0, it["yaw"], 0]
        if variant["night"]:
            node["set"] = night_set(rel)
        nodes.append(node)
    places = []
    for i, (x, z) in enumerate(LAYOUTS[index]["gifts"]):
        probe = {"key": "GiftGame", "x": x, "z": z, "yaw": 0, "r": 0.9, "half": (0.9, 0.9)}
        why = blocked(probe, placed, variant["start"], index == 0)
        if why:
            report.append("map %d: gift place %d at (%.1f, %.1f): %s" % (index, i, x, z, why))
            continue
        places.append({"name": "Place_%d" % len(places), "position": r3([x, 0, z])})
    gift = {"template": T("GiftGame"), "name": "GiftGame", "position": r3([places[0]["position"][0], 0.35,
                                                                           places[0]["position"][2]]),
            "set": {":GiftGame.RespawnPlace": ["@Objects/GiftPlaces/" + p["name"] for p in places]}}
    for line in report:
        print(line)
    levels = {}
    for it in placed:
        lv = TEMPLATES[T(it["key"])]["level"]
        levels[lv] = levels.get(lv, 0) + 1
    print("map %d: %d objects, by level %s, %d gift places, %d tree spawn points under big objects" % (
        index, len(placed), dict(sorted(levels.items())), len(places), tree_hits(placed, trees)))
    return {"name": "Objects", "children": nodes + [{"name": "GiftPlaces", "children": places}, gift]}
