#!/usr/bin/env python3
"""Fails when an #include crosses layers or areas against the tables below.

Layers, bottom up: rpc/, communication/, api/, python/; a layer includes
none above it. tests/, bench/, fuzz/ and examples/ may include anything.
Inside api/ each area (a folder with sources; port/results is an area of
its own) may include itself, the areas on its line of AREAS and, through
them, whatever those may include. The table must stay a layering (no
cycle), name every area and only areas that exist.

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

# Each area of api/, bottom up, and the areas it may include.
AREAS = """
core:
units: core
results: core units
server: core results
port: core server
port/results: core units results port
schedule: core units server
l3: core port
dhcp: core units port l3
icmp: core results port l3
multicast: core results
mld: core schedule l3 multicast
igmp: core schedule l3 multicast
pppoe: core port
http: core port schedule
tcp: core
rx: core
frametag: core rx
stream: core units results port schedule frametag
outofsequence: core units results port frametag
trigger: core units results port rx
latency: core units results port frametag
capture: core server
monitor: core server
rendezvous: core server
"""

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def parse_areas(text):
    table = {}
    for number, line in enumerate(text.strip().splitlines(), 1):
        name, _, allowed = line.partition(":")
        name = name.strip()
        if not name or name in table:
            raise SystemExit(f"check-includes: AREAS line {number}: empty or repeated area {name!r}")
        table[name] = allowed.split()
    return table


def find_cycle(table):
    """One cycle of the table as a list of areas, or None."""
    state = {}  # area -> 1 while on the path, 2 when done

    def visit(area, path):
        state[area] = 1
        path.append(area)
        for lower in table.get(area, []):
            if state.get(lower) == 1:
                return path[path.index(lower):] + [lower]
            if state.get(lower) is None:
                cycle = visit(lower, path)
                if cycle:
                    return cycle
        path.pop()
        state[area] = 2
        return None

    for area in table:
        if state.get(area) is None:
            cycle = visit(area, [])
            if cycle:
                return cycle
    return None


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
    problems = []
    table = parse_areas(AREAS)
    for area, allowed in table.items():
        for lower in allowed:
            if lower not in table:
                problems.append(f"AREAS: {area} names {lower}, which has no line")
    cycle = find_cycle(table)
    if cycle:
        problems.append("AREAS: cycle " + " -> ".join(cycle))
    if problems:
        return problems

    present = {os.path.dirname(p[len("api/"):]) for p in sources(root, "api")}
    present.discard("")
    for area in sorted(present - set(table)):
        problems.append(f"AREAS: api/{area}/ has sources but no line")
    for area in sorted(set(table) - present):
        problems.append(f"AREAS: {area} has a line but api/{area}/ has no sources")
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
