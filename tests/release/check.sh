#!/usr/bin/env bash
# One release check, as CTest runs it, on a release made before (bash
# scripts/release.sh puts it in dist/), in a scratch folder of its own.
# Most compare the release with the commit it was made from, and install
# into scratch roots: 77 where there is no release, no git checkout or no
# root. Usage: check.sh DIST CHECK (a script's name here,
# without .sh).
set -u
here=$(cd "$(dirname "$0")" && pwd)
dist=$1 check=$2
skip() { echo "skipped: $*"; exit 77; }
[[ -f $dist/SHA256SUMS ]] || skip "no release in $dist: make one with bash scripts/release.sh"
case $check in
    freedos_test | linux_console_test) ;;
    *) [[ $(id -u) == 0 ]] || skip "$check needs root (chroot, runuser, scratch roots)" ;;
esac
[[ $check == linux_console_test ]] || git -C "$here" rev-parse --git-dir > /dev/null 2>&1 ||
    skip "no git checkout here that this user may read: the release is compared with its commit"
# shellcheck source=SCRIPTDIR/../lib.sh
source "$here/../lib.sh"
scratch_folder check

if [[ $check == linux_console_test ]]; then
    # The static x86_64 program, as its tarball gives it.
    name=quibrax-$version-linux-x86_64
    tar -C "$work" -xzf "$dist/$name.tar.gz" "$name/quibrax" || exit 1
    bash "$here/$check.sh" "$work/$name/quibrax" ${QUIBRAX_SCREENSHOTS:+"$QUIBRAX_SCREENSHOTS/linux-console.png"}
else
    bash "$here/$check.sh" "$dist" "$work"
fi
