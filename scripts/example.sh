#!/usr/bin/env bash
# Sets up, builds everything and runs examples/quickstart.py against the
# simulated traffic server that the example starts itself.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIX_TEST_PROGRAMS=ON >/dev/null
cmake --build build/release -j "$(nproc)"
PYTHONPATH="$PWD/build/release/python" /usr/bin/python3 examples/quickstart.py "$@"
