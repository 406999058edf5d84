#!/usr/bin/env python3
"""Fails when a header does not compile on its own.

Every header of the library (rpc/, communication/, api/), the binding
(python/), the simulated server and the test support (tests/) is compiled
alone with -fsyntax-only, in parallel. A unity build includes several
sources into one file, so a header that leans on what a neighbour source
included compiles there and fails in a plain build; this check fails in
every build mode instead.

Usage: scripts/check-headers.py [-j JOBS] [--compiler CXX] [headers...]
(default: every header of the folders above, g++, as many jobs as cores).
Prints each failing header with the compiler's first lines and exits 1.
"""

import argparse
import os
import subprocess
import sys
import sysconfig
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("rpc", "communication", "api", "python", "tests")
# The include paths the build gives these sources (see the CMakeLists.txt
# files): the repository root, the tests, the simulated server's root.
INCLUDES = (".", "tests", "tests/testserver")


def headers():
    found = []
    for folder in FOLDERS:
        for directory, _, files in os.walk(os.path.join(ROOT, folder)):
            found.extend(os.path.join(directory, name) for name in files if name.endswith(".h"))
    return sorted(os.path.relpath(path, ROOT) for path in found)


def command(compiler):
    flags = [compiler, "-std=c++17", "-fsyntax-only", "-Wall", "-Wextra", "-x", "c++",
             "-DBOOST_ALL_NO_LIB"]
    flags += ["-I" + os.path.join(ROOT, path) for path in INCLUDES]
    flags += ["-isystem", sysconfig.get_paths()["include"]]
    return flags + ["-"]


def check(compiler, header):
    # Included from a one-line source, as a source of the build includes it
    # (a header compiled as the main file draws "#pragma once in main file").
    result = subprocess.run(command(compiler), input=f'#include "{header}"\n',
                            capture_output=True, text=True, cwd=ROOT)
    return header, result.returncode, result.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--compiler", default=os.environ.get("CXX", "g++"))
    parser.add_argument("headers", nargs="*", help="headers relative to the repository root")
    options = parser.parse_args()

    chosen = options.headers or headers()
    failed = []
    with ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for header, code, errors in pool.map(lambda h: check(options.compiler, h), chosen):
            if code != 0:
                failed.append(header)
                print(f"{header}: does not compile on its own")
                print("\n".join("    " + line for line in errors.splitlines()[:8]))
    print(f"{len(chosen) - len(failed)} of {len(chosen)} headers compile on their own")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
