#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
# A no-op when every package is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libboost-dev libboost-system-dev libboost-date-time-dev
  libprotobuf-dev protobuf-compiler
  zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3-dev python3-pytest python3-pytest-xdist
  clang libclang-rt-dev lld
  tcpdump
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
