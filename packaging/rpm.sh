#!/usr/bin/env bash
# The RPM (Fedora, openSUSE): the static program of the Linux tarball in
# /usr/bin, made by CPack (rpm.cmake) in the build of the release-rpm
# preset.
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
(cd "$src/build/release-rpm" && cpack > "$stage/cpack.log" 2>&1) ||
    { cat "$stage/cpack.log"; echo "rpm: cpack failed" >&2; exit 1; }
cp "$src/build/release-rpm/quibrax-$version-1.x86_64.rpm" "$dist/"
