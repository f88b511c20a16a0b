#!/usr/bin/env bash
# The source release: HEAD's tree in quibrax-VERSION/, every entry with the
# commit's time and the usual modes, whatever git's settings. The one
# recipe that runs in the checkout (it needs git); every other one runs in
# what it makes. Usage: source.sh DIST.
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$1
version=$(git show HEAD:CMakeLists.txt | bash scripts/version.sh -)
mkdir -p "$dist"
git -c tar.umask=0022 archive --format=tar --prefix="quibrax-$version/" HEAD | gzip -9n > "$dist/quibrax-$version.tar.gz"
