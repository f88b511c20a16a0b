#!/usr/bin/env bash
# Windows, 64-bit and 32-bit: the program (stripped by the linker), a
# short read-me and the licence, in CR LF.
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
for build in release-win32:x86_64 release-win32-i686:i686; do
    win=$stage/quibrax-$version-windows-${build#*:}
    mkdir -p "$win"
    cp "$src/build/${build%:*}/quibrax.exe" "$src/build/${build%:*}/README.txt" "$win/"
    crlf < "$src/LICENSE" > "$win/LICENSE.txt"
    settle "$win"
    rm -f "$dist/${win##*/}.zip"
    (cd "$win" && zip -q -X -9 "$dist/${win##*/}.zip" LICENSE.txt README.txt quibrax.exe)
done
