"""Times how kestrixll.kestrix builds its classes over the flat functions.

Run by hand:

    python3 bench/kestrixll_import_bench.py [--source FILE] [--build-dir DIR]
        [--classes N] [--functions N] [--runs N]

Synthetic: a stand-in module with N classes and N flat functions (hooks,
constructors, destroy functions, methods, a few free functions) and a
stand-in runtime module; prints the median time of ``_build`` over the runs.
Real: with --build-dir, imports the built _kestrix in a fresh interpreter
for each run and prints the median time of loading the package module.
--source picks the kestrix.py to time (default: the one in python/).
"""

import argparse
import importlib.util
import random
import statistics
import subprocess
import sys
import time
import types
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
SOURCE = REPO / "python" / "kestrixll" / "kestrix.py"
METHOD_WORDS = ["Get", "Set", "Start", "Stop", "Add", "Remove", "Count", "Enable", "Disable", "Value", "Clear",
                "Refresh", "Result", "Config", "Name", "Length", "Type", "Size", "Rate", "Mode"]


def synthetic(classes, functions, seed=7):
    """A stand-in module and runtime with that many classes and functions."""
    rng = random.Random(seed)
    names = []
    while len(names) < classes:
        # Some names extend others, so that the longest prefix has to win.
        if names and rng.random() < 0.3:
            name = rng.choice(names) + rng.choice(["Result", "List", "Info", "Config", "_V2"])
        else:
            name = "".join(rng.choice(METHOD_WORDS) for _ in range(3)) + str(len(names))
        if name not in names:
            names.append(name)
    module = types.ModuleType("_kestrix")
    conventions = {}

    def add(attr, convention):
        def function(*args):
            return None
        function.__name__ = attr
        setattr(module, attr, function)
        conventions[function] = convention

    bases = {}
    for i, name in enumerate(names):
        add(name + "_register", "o")
        add(name + "_init", "varargs")
        add("new_" + name, "varargs")
        add("delete_" + name, "o")
        if i and rng.random() < 0.6:
            bases[name] = (names[rng.randrange(i)],)
    methods = functions - 4 * classes - 10
    for k in range(methods):
        cls = names[k % classes]
        word = METHOD_WORDS[(k // classes) % len(METHOD_WORDS)] + str(k // (classes * len(METHOD_WORDS)))
        attr = cls + "_" + (word if k % 7 else "__" + word.lower() + "__")
        add(attr, "noargs" if k % 50 == 0 else "o" if k % 3 else "varargs")
    for k in range(10):
        add("FreeFunction" + str(k), "varargs")
        setattr(module, "Constant_" + str(k), k)
    module.cvar = object()

    runtime = types.ModuleType("_kestrix_runtime_v2")
    runtime.flat_convention = conventions.__getitem__
    runtime.class_bases = bases
    return module, runtime, len(conventions)


def load(source, name):
    spec = importlib.util.spec_from_file_location(name, source)
    loaded = importlib.util.module_from_spec(module_spec)
    spec.loader.exec_module(loaded)
    return loaded


def bench_synthetic(source, classes, functions, runs):
    module, runtime, count = synthetic(classes, functions)
    sys.modules["_kestrix"] = module
    sys.modules["_kestrix_runtime_v2"] = runtime
    package = load(source, "kestrix_bench_target")  # builds once at import
    times, cpu = [], []
    for _ in range(runs):
        start, start_cpu = time.perf_counter(), time.process_time()
        package._build(module)
        times.append(time.perf_counter() - start)
        cpu.append(time.process_time() - start_cpu)
    print("synthetic: %d classes, %d flat functions: _build median %.2f ms (min %.2f, max %.2f; "
          "processor time median %.2f ms; %d runs)"
          % (classes, count, 1000 * statistics.median(times), 1000 * min(times), 1000 * max(times),
             1000 * statistics.median(cpu), runs))


REAL_RUN = """
import importlib.util, sys, time
sys.path.insert(0, sys.argv[1])
import _kestrix
module_spec = importlib.util.spec_from_file_location("kestrixll.kestrix", sys.argv[2])
module = importlib.util.module_from_spec(module_spec)
start, start_cpu = time.perf_counter(), time.process_time()
module_spec.loader.exec_module(module)
print(time.perf_counter() - start, time.process_time() - start_cpu, sum(1 for v in vars(_kestrix).values() if callable(v)))
"""


def bench_real(source, build_dir, runs):
    times, cpu = [], []
    count = 0
    for _ in range(runs):
        out = subprocess.run([sys.executable, "-c", REAL_RUN, str(Path(build_dir) / "python"), str(source)],
                             check=True, capture_output=True, text=True).stdout.split()
        times.append(float(out[0]))
        cpu.append(float(out[1]))
        count = int(out[2])
    print("real module: %d flat functions: import median %.2f ms (min %.2f, max %.2f; "
          "processor time median %.2f ms; %d runs)"
          % (count, 1000 * statistics.median(times), 1000 * min(times), 1000 * max(times),
             1000 * statistics.median(cpu), runs))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source", default=str(SOURCE))
    parser.add_argument("--build-dir")
    parser.add_argument("--classes", type=int, default=300)
    parser.add_argument("--functions", type=int, default=3100)
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    if args.build_dir:
        bench_real(args.source, args.build_dir, args.runs)
    bench_synthetic(args.source, args.classes, args.functions, args.runs)


if __name__ == "__main__":
    main()
