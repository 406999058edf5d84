#!/usr/bin/env python3
"""Fails when an #include crosses layers or areas against the tables below.

Layers, bottom up: rpc/, communication/, api/, python/; a layer includes
none above it. tests/, bench/, fuzz/ and examples/ may include anything.
Inside api/ each area (a folder with sources; port/results is an area of
its own) may include itself, the areas its declaration names (the
kestrix_area lines of CMakeLists.txt: `kestrix_area(<area> INCLUDES
<areas...>)`) and, through them, whatever those may include. The
declarations must stay a layering (each names only areas declared before
it) and name every folder of api/ with sources.

Usage: scripts/check-includes.py [repository root]   (default: this
script's repository). Prints one line per broken rule and exits 1.
"""

import os
import re
import sys

# Each layer and the layers it may include (its own besides).
LAYERS = {
    "rpc": [],
    "communication": ["rpc"],
    "api": ["rpc", "communication"],
    "python": ["rpc", "communication", "api"],
}

# One area's declaration in CMakeLists.txt.
DECLARATION = re.compile(r"^\s*kestrix_area\(([^)]*)\)", re.M)

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def parse_areas(root):
    """{area: the areas it may include} in declaration order, and the
    problems of the declarations."""
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as lists:
        text = lists.read()
    table, problems = {}, []
    for match in DECLARATION.finditer(text):
        words = match.group(1).split()
        name, allowed, key = words[0], [], None
        for word in words[1:]:
            if word in ("INCLUDES", "ROLE"):
                key = word
            elif key == "INCLUDES":
                allowed.append(word)
        if name in table:
            problems.append(f"CMakeLists.txt: {name} declared twice")
        for lower in allowed:
            if lower not in table:
                problems.append(f"CMakeLists.txt: {name} includes {lower}, which is not declared before it")
        table[name] = allowed
    return table, problems


def reachable(table):
    """Each area with every area it may include (itself and below)."""
    closure = {}

    def below(area):
        if area not in closure:
            found = {area}
            for lower in table[area]:
                found |= below(lower)
            closure[area] = found
        return closure[area]

    for area in table:
        below(area)
    return closure


def sources(root, top):
    for directory, subdirs, files in os.walk(os.path.join(root, top)):
        subdirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def area_of(path, areas):
    """The area of a path under api/: its longest area folder, or None."""
    folder = os.path.dirname(path[len("api/"):])
    while folder:
        if folder in areas:
            return folder
        folder = os.path.dirname(folder)
    return None


def check(root):
    table, problems = parse_areas(root)
    if problems:
        return problems

    present = {os.path.dirname(p[len("api/"):]) for p in sources(root, "api")}
    present.discard("")
    for area in sorted(present - set(table)):
        problems.append(f"CMakeLists.txt: api/{area}/ has sources but no kestrix_area line")
    may_include = reachable(table)

    for layer, lower_layers in LAYERS.items():
        for path in sources(root, layer):
            own = area_of(path, table) if layer == "api" else None
            for number, target in includes(root, path):
                head = target.split("/", 1)[0] if "/" in target else None
                where = f"{path}:{number}: #include {target}"
                if head in LAYERS or head in ("tests", "bench", "fuzz", "examples"):
                    if head != layer and head not in lower_layers:
                        problems.append(f"{where}: {layer}/ may include {', '.join(lower_layers) or 'no other layer'}")
                        continue
                if layer != "api" or head != "api" or own is None:
                    continue
                other = area_of(target, table)
                if other is None:
                    problems.append(f"{where}: no area of api/ holds it")
                elif other not in may_include[own]:
                    allowed = " ".join(table[own]) or "no other area"
                    problems.append(f"{where}: area {own} may include {allowed} (and below), not {other}")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = check(root)
    if problems:
        print("check-includes: includes against the allowed directions:")
        for problem in problems:
            print("  " + problem)
        return 1
    print("check-includes: every include follows the allowed directions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
