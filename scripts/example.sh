#!/usr/bin/env bash
# Sets up, builds what the examples need (the module and the simulated
# server, in build/release as scripts/test.sh configures it) and runs
# examples/quickstart.py against the simulated traffic server that the
# example starts itself.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-config.sh

bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja "${KESTRIX_RELEASE_CONFIG[@]}" >/dev/null
cmake --build build/release -j "$(nproc)" --target "${KESTRIX_EXAMPLE_TARGETS[@]}"
PYTHONPATH="$PWD/build/release/python" /usr/bin/python3 examples/quickstart.py "$@"
