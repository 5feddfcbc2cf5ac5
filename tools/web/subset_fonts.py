#!/usr/bin/env python3
"""Font subsets for the browser build.

Reads resources/fonts.json (which faces serve which languages), collects the characters every
text of the game can draw (the UI dictionary, the consent texts, the scenes' and templates'
texts, the non-ASCII literals of the game's code such as the bot names and the Russian download
label, plus digits, punctuation, letters a player may type into the nickname field and the case
forms the labels' upper-case style makes) and writes a subset of every face that keeps its
layout tables (GSUB/GPOS/GDEF with closure, so ligatures, Arabic joining forms and Indic
conjuncts survive).

Faces whose fonts.json entry has "fetch" go to OUT/fetch/fonts (served beside the page, fetched
when a text in their language needs them) and are listed in OUT/base/fonts/packages.json; every
other face goes to OUT/base/fonts (the page's data package). OUT/report.json holds the sizes,
OUT/fonts.d the inputs (a depfile). A face whose characters, source file and subsetter are
as at the last run is not made again (OUT/made.json), so a change to code without new
characters costs a second.

usage: subset_fonts.py --source DIR --out DIR [--depfile-target NAME]
"""

import argparse
import concurrent.futures
import glob
import hashlib
import json
import logging
import os
import re
import subprocess
import sys
import time
import unicodedata

from fontTools import subset
from fontTools.ttLib import TTFont

# The game's own code: literals drawn as they stand (bot names, the Russian download label).
GAME_CODE_DIRS = ["match", "field", "progression", "frontend", "localization", "services", "menus", "sdk"]

# NormalizeLanguage in engine/core/text/font_set.cpp, for the names the texts come under.
ALIASES = {
    "japanese": "ja", "japan": "ja", "ja-jp": "ja", "korean": "ko", "ko-kr": "ko",
    "chineesesimplified": "zh-Hans", "chinesesimplified": "zh-Hans", "chinese": "zh-Hans",
    "zh": "zh-Hans", "zh-hans": "zh-Hans", "zh-cn": "zh-Hans", "zh-sg": "zh-Hans",
    "cn": "zh-Hant", "chinesetraditional": "zh-Hant", "zh-hant": "zh-Hant", "zh-tw": "zh-Hant",
    "zh-hk": "zh-Hant", "zh-mo": "zh-Hant", "ivrit": "he", "iw": "he", "hebrew": "he",
    "arabic": "ar", "persian": "fa", "hindi": "hi", "thai": "th",
}


def normalize_language(name):
    code = name.replace("_", "-").lower()
    return ALIASES.get(code, code)


# Drawn by any text whatever its language: ASCII (timer "1:05", "+1", "100%"), the
# punctuation texts and code compose, and the letters a nickname may be typed in.
COMMON_RANGES = [(0x20, 0x7E), (0xA0, 0x24F), (0x370, 0x3FF), (0x400, 0x4FF), (0x2010, 0x2027),
                 (0x2030, 0x203A), (0x20AC, 0x20AC), (0x2122, 0x2122), (0x2190, 0x2193),
                 (0x2212, 0x2212), (0xFFFD, 0xFFFD)]
# The same for faces of a CJK language: kana, CJK punctuation and full-width forms.
CJK_COMMON_RANGES = [(0x3000, 0x30FF), (0xFF01, 0xFF65)]


def chars_of_ranges(ranges):
    return {chr(c) for lo, hi in ranges for c in range(lo, hi + 1)}


def json_strings(node, language=None):
    """(text, language) of every string in a JSON tree; an object's "language" tags its texts."""
    if isinstance(node, str):
        yield node, language
    elif isinstance(node, dict):
        lang = node.get("language") if isinstance(node.get("language"), str) and node.get("language") else None
        lang = normalize_language(lang) if lang else language
        for value in node.values():
            yield from json_strings(value, lang)
    elif isinstance(node, list):
        for value in node:
            yield from json_strings(value, language)


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r"\\u([0-9a-fA-F]{4})|\\U([0-9a-fA-F]{8})")


def code_literals(path):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    for literal in LITERAL.findall(source):
        text = ESCAPE.sub(lambda m: chr(int(m.group(1) or m.group(2), 16)), literal)
        if any(ord(c) > 0x7E for c in text):
            yield text


def collect_texts(source, inputs):
    """[(text, language or None)]: None for texts drawn in whatever language the device has."""
    res = os.path.join(source, "resources")
    texts = []
    locales_path = os.path.join(res, "locales.json")
    inputs.append(locales_path)
    with open(locales_path, encoding="utf-8") as f:
        locales = json.load(f)
    for code, entries in locales.items():
        # English is what every language without texts of its own shows.
        lang = None if code == "en" else normalize_language(code)
        for value in entries.values():
            texts.append((value if isinstance(value, str) else json.dumps(value, ensure_ascii=False), lang))
    privacy_path = os.path.join(res, "privacy_texts.json")
    inputs.append(privacy_path)
    with open(privacy_path, encoding="utf-8") as f:
        privacy = json.load(f)
    for name, entries in privacy.get("languages", {}).items():
        lang = None if name == "English" else normalize_language(name)
        texts.extend((value, lang) for value in entries.values() if isinstance(value, str))
    for path in sorted(glob.glob(os.path.join(res, "**", "*.json"), recursive=True)):
        if os.path.basename(path) in ("locales.json", "privacy_texts.json", "fonts.json"):
            continue
        inputs.append(path)
        with open(path, encoding="utf-8") as f:
            try:
                doc = json.load(f)
            except ValueError as e:
                sys.exit(f"subset_fonts: {path} is not JSON: {e}")
        texts.extend(json_strings(doc))
    for folder in GAME_CODE_DIRS:
        for path in sorted(glob.glob(os.path.join(source, folder, "**", "*"), recursive=True)):
            if path.endswith((".cpp", ".h")):
                inputs.append(path)
                texts.extend((t, None) for t in code_literals(path))
    return texts


# Characters the shaper puts in for others: Thai and Lao SARA AM split into NIKHAHIT and SARA
# AA, the dotted circle a mark without its base is drawn on.
SHAPER_SPLITS = {"\u0e33": "\u0e4d\u0e32", "\u0eb3": "\u0ecd\u0eb2"}
SHAPER_EXTRAS = "\u25cc"


def with_shaping_forms(chars):
    """Both cases (the labels' upper-case style), the canonical decompositions and compositions
    the shaper may swap in, and the characters it splits others into."""
    out = set(chars)
    for c in chars:
        for form in (c.upper(), c.lower(), unicodedata.normalize("NFD", c), unicodedata.normalize("NFC", c),
                     SHAPER_SPLITS.get(c, "")):
            out.update(form)
    if any("\u0900" <= c <= "\u0e7f" or "\u0600" <= c <= "\u06ff" for c in out):
        out.update(SHAPER_EXTRAS)
    return out


def locate(family, style, wanted_name):
    """(path, index) of an installed face, preferring a file named like the bundled one."""
    pattern = f":family={family}:style={style}"
    try:
        listed = subprocess.run(["fc-list", "-f", "%{file}|%{index}\\n", pattern], check=True,
                                capture_output=True, text=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"subset_fonts: fc-list failed ({e}); install fontconfig")
    found = sorted({tuple(line.rsplit("|", 1)) for line in listed if "|" in line})
    if not found:
        sys.exit(f'subset_fonts: no installed font "{family} {style}": run bash tools/setup.sh')
    for path, index in found:
        if os.path.basename(path) == wanted_name:
            return path, int(index)
    return found[0][0], int(found[0][1])


def read_faces(source):
    """The faces fonts.json names, once each, in chain order, with their languages and package."""
    with open(os.path.join(source, "resources", "fonts.json"), encoding="utf-8") as f:
        config = json.load(f)
    faces = {}
    for role, entries in config.items():
        if role.startswith("_"):
            continue
        for entry in entries:
            if not isinstance(entry, dict) or "family" not in entry:
                continue
            if "file" not in entry:
                sys.exit(f'subset_fonts: "{entry["family"]}" in fonts.json has no bundled "file" for the browser')
            face = faces.setdefault(entry["file"], {
                "file": entry["file"], "family": entry["family"], "style": entry.get("style", "Regular"),
                "lang": [normalize_language(l) for l in ([entry["lang"]] if isinstance(entry.get("lang"), str)
                                                         else entry.get("lang", []))],
                "fetch": entry.get("fetch"), "roles": []})
            face["roles"].append(role)
    return list(faces.values())


def cmap_of(font):
    return set(font.getBestCmap() or {})


def chars_for_faces(faces, texts, cmaps):
    """Characters each face must hold.

    A face for any language gets every character any text uses (it keeps those it has). A face
    for some languages gets the characters of those languages' texts (neighbouring digits and
    punctuation stay in the font of the letters before them) and those of texts drawn in any
    language that no face for any language has.
    """
    everything = set()
    by_language = {}
    untagged_texts = set()
    for text, lang in texts:
        everything.update(text)
        if lang is None:
            untagged_texts.update(text)
        else:
            by_language.setdefault(lang, set()).update(text)
    common = chars_of_ranges(COMMON_RANGES)
    untagged_cover = set()
    for face in faces:
        if not face["lang"]:
            untagged_cover |= cmaps[face["file"]]
    wanted = {}
    for face in faces:
        if not face["lang"]:
            chars = everything | common
        else:
            chars = set(common) | chars_of_ranges(CJK_COMMON_RANGES)
            for lang in face["lang"]:
                chars |= by_language.get(lang, set())
            chars |= {c for c in untagged_texts if ord(c) not in untagged_cover}
        wanted[face["file"]] = with_shaping_forms(chars)
    return wanted


def subset_face(path, index, chars, out_path):
    logging.getLogger("fontTools").setLevel(logging.ERROR)  # tables it drops, e.g. FFTM
    font = TTFont(path, fontNumber=index, lazy=False)
    options = subset.Options()
    options.layout_features = ["*"]  # every feature, with closure over GSUB
    options.layout_scripts = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True  # a missing glyph still draws a box
    options.glyph_names = False
    options.hinting = False  # the rasterizer does not hint
    options.desubroutinize = True  # smaller once compressed
    options.legacy_kern = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars))
    subsetter.subset(font)
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    font.save(out_path)
    font.close()


def write_if_changed(path, text):
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True, help="the repository's root")
    parser.add_argument("--out", required=True)
    parser.add_argument("--depfile-target", default="", help="the output the depfile is written for")
    args = parser.parse_args()
    started = time.monotonic()

    inputs = [os.path.join(args.source, "resources", "fonts.json"), os.path.abspath(__file__)]
    faces = read_faces(args.source)
    texts = collect_texts(args.source, inputs)
    sources = {}
    cmaps = {}
    for face in faces:
        path, index = locate(face["family"], face["style"], os.path.basename(face["file"]))
        sources[face["file"]] = (path, index)
        inputs.append(path)
        cmaps[face["file"]] = cmap_of(TTFont(path, fontNumber=index, lazy=True))
    wanted = chars_for_faces(faces, texts, cmaps)

    report = {"faces": [], "packages": {}}
    packages = {}
    def out_path_of(face):
        return os.path.join(args.out, "fetch" if face["fetch"] else "base", face["file"])

    # What each face was made from; an output made from the same is kept.
    made_path = os.path.join(args.out, "made.json")
    try:
        with open(made_path, encoding="utf-8") as f:
            made = json.load(f)
    except (OSError, ValueError):
        made = {}
    tool = os.stat(os.path.abspath(__file__))
    keys = {}
    for face in faces:
        path, index = sources[face["file"]]
        st = os.stat(path)
        key = hashlib.sha256(json.dumps([sorted(wanted[face["file"]]), path, index, st.st_size, st.st_mtime_ns,
                                         tool.st_size, tool.st_mtime_ns]).encode()).hexdigest()
        keys[face["file"]] = key
    todo = [face for face in faces
            if made.get(face["file"]) != keys[face["file"]] or not os.path.exists(out_path_of(face))]
    # One process per face: the CJK faces take a second or two each.
    if todo:
        with concurrent.futures.ProcessPoolExecutor(max_workers=min(len(todo), os.cpu_count() or 1, 6)) as pool:
            jobs = [pool.submit(subset_face, *sources[face["file"]], wanted[face["file"]], out_path_of(face))
                    for face in todo]
            for job in jobs:
                job.result()
    with open(made_path, "w", encoding="utf-8") as f:
        json.dump(keys, f, indent=1, sort_keys=True)
    for face in faces:
        path, index = sources[face["file"]]
        where = "fetch" if face["fetch"] else "base"
        out_path = out_path_of(face)
        kept = len({ord(c) for c in wanted[face["file"]]} & cmaps[face["file"]])
        size = os.path.getsize(out_path)
        report["faces"].append({"file": face["file"], "source": f"{path}#{index}" if index else path,
                                "where": where, "package": face["fetch"] or "",
                                "bytes_before": os.path.getsize(path), "bytes_after": size,
                                "code_points": kept})
        if face["fetch"]:
            pkg = packages.setdefault(face["fetch"], {"lang": [], "files": []})
            pkg["lang"] = sorted(set(pkg["lang"]) | set(face["lang"]))
            pkg["files"].append({"path": face["file"], "bytes": size})
    report["packages"] = {name: sum(f["bytes"] for f in p["files"]) for name, p in packages.items()}
    report["seconds"] = round(time.monotonic() - started, 2)
    report["made"] = len(todo)

    os.makedirs(os.path.join(args.out, "base", "fonts"), exist_ok=True)
    write_if_changed(os.path.join(args.out, "base", "fonts", "packages.json"),
                     json.dumps({"_about": "Font packages fetched after start, by name: the files (paths under "
                                 "resources/, also their address beside the page) and their sizes.",
                                 "packages": packages}, indent=1, sort_keys=True) + "\n")
    with open(os.path.join(args.out, "report.json"), "w", encoding="utf-8") as f:
        json.dump(report, f, indent=1)
    if args.depfile_target:
        deps = " ".join(os.path.abspath(p).replace(" ", "\\ ") for p in sorted(set(inputs)))
        with open(os.path.join(args.out, "fonts.d"), "w", encoding="utf-8") as f:
            f.write(f"{args.depfile_target}: {deps}\n")
    for face in report["faces"]:
        print(f"subset_fonts: {face['file']:<40} {face['bytes_before']:>9} -> {face['bytes_after']:>8} B "
              f"({face['code_points']} code points, {face['where']}{' ' + face['package'] if face['package'] else ''})")
    print(f"subset_fonts: {len(faces)} faces ({len(todo)} made again) in {report['seconds']} s")


if __name__ == "__main__":
    main()
