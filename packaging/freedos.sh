#!/usr/bin/env bash
# FreeDOS's package, as FDNPKG and FDIMPLES install it: 8.3 names,
# Deflate, text in CR LF, the standard directories; the release's own
# sources (the source release's tree) in SOURCES.ZIP, where long names may
# stay.
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
fd=$stage/package
build=$src/build/release-dos
mkdir -p "$fd/APPINFO" "$fd/BIN" "$fd/DOC/QUIBRAX" "$fd/SOURCE/QUIBRAX"
cp "$build/QUIBRAX.LSM" "$fd/APPINFO/QUIBRAX.LSM"
cp "$build/QUIBRAX.COM" "$fd/BIN/QUIBRAX.COM"
cp "$build/README.TXT" "$fd/DOC/QUIBRAX/README.TXT"
crlf < "$src/LICENSE" > "$fd/DOC/QUIBRAX/LICENSE.TXT"
# The sources as the source release holds them, not the tree the builds
# left their folders in.
tar -C "$stage" -xzf "$dist/quibrax-$version.tar.gz"
settle "$stage/quibrax-$version"
(cd "$stage/quibrax-$version" && find . -mindepth 1 | sed 's|^\./||' | sort | zip -q -X -9 "$fd/SOURCE/QUIBRAX/SOURCES.ZIP" -@)
settle "$fd"
(cd "$fd" && find APPINFO BIN DOC SOURCE | sort | zip -q -X -9 -k "$dist/quibrax.zip" -@)
