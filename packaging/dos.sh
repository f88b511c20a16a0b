#!/usr/bin/env bash
# The DOS program, and a 1.44 MB floppy holding it, with a fixed serial
# number and file times.
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
cp "$src/build/release-dos/QUIBRAX.COM" "$stage/QUIBRAX.COM"
settle "$stage/QUIBRAX.COM"
cp "$stage/QUIBRAX.COM" "$dist/QUIBRAX.COM"
image=$dist/quibrax-$version-dos-1440k.img
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
rm -f "$image"
mformat -C -f 1440 -v QUIBRAX -N 51424158 -i "$image" ::
mcopy -m -i "$image" "$stage/QUIBRAX.COM" ::QUIBRAX.COM
