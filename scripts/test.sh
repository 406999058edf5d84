#!/usr/bin/env bash
# Checks the include directions (scripts/check-includes.py), sets up, checks
# that every header compiles on its own (scripts/check-headers.py), then
# builds and runs every test: an optimized build of the library,
# the module and the simulated server, installed into a prefix under
# build/installed with a C++ example built against it, an AddressSanitizer +
# UndefinedBehaviorSanitizer build (clang) of everything with all C++ test
# programs, a ThreadSanitizer build (-O1) of the test programs that start
# threads, the Python tests against the optimized and the sanitizer build,
# and the fuzz targets for a bounded time. Every stage prints its elapsed
# seconds; a table of them closes the run (also when a stage fails).
set -euo pipefail
cd "$(dirname "$0")/.."

# The tests that bind a fixed port of 127.0.0.1 (9001, 9002) wait for the
# others that use it (a file lock in the temporary directory) and fail,
# rather than skip, when another program holds it: a green run ran them.
export KESTRIX_REQUIRE_FIXED_PORTS=1

JOBS=$(nproc)
FUZZ_SECONDS=${KESTRIX_FUZZ_SECONDS:-20}
# The Python tests mostly wait on the simulated servers: two workers per
# core (at most 8) keep the cores busy.
PYTEST_WORKERS=$((JOBS * 2 > 8 ? 8 : JOBS * 2))

stage_names=()
stage_times=()
current_stage=""
stage_start=0

begin() {  # <stage name>
  current_stage=$1
  stage_start=$SECONDS
  echo "==> $1"
}

end() {
  local took=$((SECONDS - stage_start))
  stage_names+=("$current_stage")
  stage_times+=("$took")
  echo "==> $current_stage: ${took}s (at ${SECONDS}s)"
  current_stage=""
}

summary() {
  local rc=$?
  if [ -n "$current_stage" ]; then
    stage_names+=("$current_stage (FAILED)")
    stage_times+=("$((SECONDS - stage_start))")
  fi
  echo
  echo "==> stage times (${JOBS} jobs)"
  local i
  for i in "${!stage_names[@]}"; do
    printf '    %-48s %6ss\n' "${stage_names[$i]}" "${stage_times[$i]}"
  done
  printf '    %-48s %6ss\n' "total" "$SECONDS"
  exit "$rc"
}
trap summary EXIT

configure() {  # <build dir> <cmake args...>
  local dir=$1
  shift
  begin "configure $dir"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  end
}

build() {  # <build dir> [targets...]
  local dir=$1
  shift
  begin "build $dir${*:+ ($*)}"
  if [ $# -gt 0 ]; then
    cmake --build "$dir" -j "$JOBS" --target "$@"
  else
    cmake --build "$dir" -j "$JOBS"
  fi
  end
}

# --no-tests=error: a label or build that selects no program fails the
# stage instead of passing it with nothing run.
run_ctest() {  # <build dir> [ctest args...]
  local dir=$1
  shift
  begin "ctest $dir${*:+ ($*)}"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$JOBS" "$@"
  end
}

begin "check include directions"
python3 scripts/check-includes.py
end

begin "install dependencies"
bash scripts/install-deps.sh
end

begin "check that every header compiles on its own"
python3 scripts/check-headers.py -j "$JOBS"
end

source scripts/build-config.sh
common=("${KESTRIX_COMMON_CONFIG[@]}")

configure build/release "${KESTRIX_RELEASE_CONFIG[@]}"
build build/release

# The install of build/release into a fresh prefix and the C++ example of
# examples/installed/ built against it, outside the project's tree; the
# Python tests below import the module from that prefix alone and run the
# example against the simulated server (tests/python/examples/test_installed.py).
begin "install build/release, build examples/installed against it"
rm -rf build/installed
cmake --install build/release --prefix "$PWD/build/installed/prefix" >/dev/null
cmake -S examples/installed -B build/installed/example -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$PWD/build/installed/prefix" >/dev/null
cmake --build build/installed/example
export KESTRIX_INSTALL_PREFIX="$PWD/build/installed/prefix"
export KESTRIX_INSTALLED_EXAMPLE="$PWD/build/installed/example/rtp_session"
end

# Built by clang: at -O0 it compiles these sources in half the time GCC
# takes, and its runtime is shared by the programs and the module.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
CC=clang CXX=clang++ configure build/asan -DCMAKE_BUILD_TYPE=Debug -DKESTRIX_SANITIZE=ON -DKESTRIX_BENCH=OFF "${common[@]}"
build build/asan
run_ctest build/asan
unset ASAN_OPTIONS UBSAN_OPTIONS

# ThreadSanitizer where threads are the subject: the programs labelled
# `threads` (tests/CMakeLists.txt says which) and the simulated server. At -O1: a quarter less compile time
# than -O2, and still fast enough under the sanitizer.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIX_TSAN=ON -DKESTRIX_BENCH=OFF "${common[@]}" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
build build/tsan kestrix_thread_tests kestrix-testserver
run_ctest build/tsan -L threads
unset TSAN_OPTIONS

# tests/python: the binding runtime's tests in runtime/, one folder per area
# of api/, testserver/ and examples/; conftest.py at the top serves them all.
if [ -d tests/python ] && [ -n "$(find tests/python -name 'test_*.py' -print -quit)" ]; then
  begin "pytest (build/release)"
  KESTRIX_BUILD_DIR="$PWD/build/release" /usr/bin/python3 -m pytest -q -n "$PYTEST_WORKERS" tests/python
  end
  # The same scripts against the sanitizer build: the interpreter is not
  # instrumented, so the runtime is preloaded and leaks (the interpreter's
  # own at exit) are not reported.
  begin "pytest under AddressSanitizer and UndefinedBehaviorSanitizer (build/asan)"
  LD_PRELOAD="$(clang -print-file-name=libclang_rt.asan-x86_64.so)" \
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    KESTRIX_BUILD_DIR="$PWD/build/asan" /usr/bin/python3 -m pytest -q -n "$PYTEST_WORKERS" -p no:cacheprovider tests/python
  end
fi

if command -v clang++ >/dev/null 2>&1; then
  begin "configure build/fuzz"
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRIX_FUZZ=ON -DKESTRIX_TESTS=OFF -DKESTRIX_BENCH=OFF >/dev/null
  end
  # Only the fuzz targets (and the libraries they link), not the binding.
  fuzz_targets=()
  for source in fuzz/*_fuzz.cpp; do
    target=${source##*/}
    fuzz_targets+=("${target%.cpp}")
  done
  build build/fuzz "${fuzz_targets[@]}"
  begin "fuzz run (${FUZZ_SECONDS}s per target)"
  for target in "${fuzz_targets[@]}"; do
    name=${target%_fuzz}
    corpus=$(mktemp -d)
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    echo "--> $name"
    "build/fuzz/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=0 \
      "$corpus" "${seeds[@]}" 2>&1 | tail -n 3
    rm -rf "$corpus"
  done
  end
else
  echo "==> clang++ not found: fuzz targets skipped"
fi

echo "==> all tests passed in ${SECONDS}s"
