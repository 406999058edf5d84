#!/usr/bin/env bash
# Sets up, builds and runs every test: an optimized build, an
# AddressSanitizer + UndefinedBehaviorSanitizer build, a ThreadSanitizer
# build, and the fuzz targets for a bounded time when clang is present.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

JOBS=$(nproc)
FUZZ_SECONDS=${KESTRIX_FUZZ_SECONDS:-20}

run_suite() {  # <build dir> <cmake args...>
  local dir=$1
  shift
  echo "==> configure $dir $*"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  echo "==> build $dir"
  cmake --build "$dir" -j "$JOBS"
  echo "==> test $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" --timeout 300
  echo "==> $dir done at ${SECONDS}s"
}

run_suite build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DKESTRIX_SANITIZE=ON -DKESTRIX_BENCH=OFF

TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  run_suite build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIX_TSAN=ON -DKESTRIX_BENCH=OFF

# tests/python: the binding runtime's tests in runtime/, one folder per area
# of api/, testserver/ and examples/; conftest.py at the top serves them all.
if [ -d tests/python ] && [ -n "$(find tests/python -name 'test_*.py' -print -quit)" ]; then
  echo "==> pytest"
  KESTRIX_BUILD_DIR="$PWD/build/release" /usr/bin/python3 -m pytest -q tests/python
  # The same scripts against the sanitizer build: the interpreter is not
  # instrumented, so the runtimes are preloaded and leaks (the
  # interpreter's own at exit) are not reported.
  echo "==> pytest under AddressSanitizer and UndefinedBehaviorSanitizer"
  LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)" \
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    KESTRIX_BUILD_DIR="$PWD/build/asan" /usr/bin/python3 -m pytest -q -s -p no:cacheprovider tests/python
fi

if command -v clang++ >/dev/null 2>&1; then
  echo "==> fuzz targets (${FUZZ_SECONDS}s each)"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRIX_FUZZ=ON -DKESTRIX_TESTS=OFF -DKESTRIX_BENCH=OFF >/dev/null
  fuzz_targets=$(cd fuzz && ls *_fuzz.cpp | sed 's/\.cpp$//')
  # shellcheck disable=SC2086
  cmake --build build/fuzz -j "$JOBS" --target $fuzz_targets
  for target in build/fuzz/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    corpus=$(mktemp -d)
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    echo "--> $name"
    "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=0 \
      "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
    rm -rf "$corpus"
  done
else
  echo "==> clang++ not found: fuzz targets skipped"
fi

echo "==> all tests passed in ${SECONDS}s"
