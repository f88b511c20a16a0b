#!/usr/bin/env bash
# The PE header of quibrax.exe, as Windows's loader reads it: the
# architecture the build was asked for, a console program, the oldest
# Windows it runs on (6.1: Windows 7) as both OS and subsystem version, no
# time stamp, and imports from system DLLs only (static: nothing to ship).
# Usage: pe_header_test.sh OBJDUMP EXE ARCH (x86_64 or i686)
set -u
source "$(dirname "$0")/../lib.sh"
objdump=$1 exe=$2 arch=$3

case $arch in
    x86_64) format=pei-x86-64 magic="020b	(PE32+)" ;;
    i686) format=pei-i386 magic="010b	(PE32)" ;;
    *) echo "unknown architecture '$arch'"; exit 2 ;;
esac
header=$("$objdump" -p "$exe") || { echo "objdump cannot read $exe"; exit 1; }
field() { sed -n "s|^$1[[:space:]]*||p" <<< "$header"; }

grep -q "file format $format\$" <<< "$header" || fail "not $format: $(grep -o 'file format.*' <<< "$header")"
[[ $(field Magic) == "$magic" ]] || fail "Magic is '$(field Magic)', not '$magic'"
[[ $(field Subsystem) == *"(Windows CUI)" ]] || fail "subsystem '$(field Subsystem)', not a console program"
for kind in OSystem Subsystem; do
    version=$(field "Major${kind}Version").$(field "Minor${kind}Version")
    [[ $version == 6.1 ]] || fail "$kind version $version, not 6.1 (Windows 7)"
done
[[ $(field 'Time/Date') == "Thu Jan  1 00:00:00 1970" ]] || fail "time stamp '$(field 'Time/Date')'"
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$header" | tr '[:upper:]' '[:lower:]' | sort | tr '\n' ' ')
[[ $dlls == "kernel32.dll msvcrt.dll user32.dll winmm.dll " ]] || fail "imports from $dlls"

finish
