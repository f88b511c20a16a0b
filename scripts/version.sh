#!/usr/bin/env bash
# Prints the version, as project() in CMakeLists.txt says it: the one place
# it is written. For the release and its test.
set -euo pipefail
sed -n 's/^project(quibrax VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$0")/../CMakeLists.txt"
