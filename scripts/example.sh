#!/usr/bin/env bash
# Sets up, builds everything and runs the smoke tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)"
ctest --test-dir build/release -L smoke --output-on-failure
