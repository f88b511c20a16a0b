#!/usr/bin/env bash
# Prints the version, as project() in CMakeLists.txt says it: the one place
# it is written. For the release and its test; with - it reads that
# CMakeLists.txt from standard input (another commit's, say).
set -euo pipefail
sed -n 's/^project(quibrax VERSION \([0-9.]*\) .*/\1/p' "${1:-$(dirname "$0")/../CMakeLists.txt}"
