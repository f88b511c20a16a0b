#!/usr/bin/env bash
# Installs what the tests need (Debian, as root) when it is missing, builds
# every target and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make libgtest-dev tmux faketime dosbox mtools)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
    if [[ $(id -u) != 0 ]]; then
        echo "missing packages: ${missing[*]} (run this as root to install them)" >&2
        exit 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
for target in posix dos; do
    cmake --preset "$target"
    cmake --build --preset "$target" -j "$jobs"
    ctest --preset "$target" -j "$jobs"
done
