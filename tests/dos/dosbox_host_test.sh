#!/usr/bin/env bash
# QUIBRAX.COM in DOSBox on a directory of the host mounted as drive C:, as
# the README plays it. Host names can hold control bytes that DOSBox's
# console acts on as ANSI.SYS does (ESC [2J clears the screen, BEL beeps);
# the listing shows each of them as "?". The screen is read back from
# video memory by SCREEN.COM.
set -u
bin=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
# shellcheck source=SCRIPTDIR/dosbox.sh
source "$(dirname "$0")/dosbox.sh"
scratch_folder dosbox_host

mkdir "$work/host" "$work/bin" || exit 1
cp "$bin/QUIBRAX.COM" "$bin/SCREEN.COM" "$bin/LINES50.COM" "$work/bin" || exit 1
# DOSBox lists a host directory sorted: the clearing name comes first, so
# it is printed right under the banner; the last, the longest, stays on
# line 26, where each later name is written over the one before.
for name in $'\e[2J' $'A\x7f.TXT' $'B\aEL.TXT' $'C\x01\x1f.DAT' PLAIN.TXT $'ZZZZ\aZZZ.TXT'; do
    : > "$work/host/$name" || exit 1
done

# The run on a VGA screen of 50 lines, then once more with the output
# redirected to a file.
run_dosbox "$work" 120 "@echo off" "mount c $work/host" "mount d $work/bin" "c:" \
    'd:\LINES50.COM' 'd:\QUIBRAX.COM' 'd:' 'SCREEN.COM' 'c:' 'd:\QUIBRAX.COM > d:\LISTED.OUT' ||
    fail "dosbox did not end cleanly"

# Every name, each control byte a "?"; no byte below 20h but the line ends.
mapfile -t listed < <(tr -d '\r' < "$work/bin/LISTED.OUT" | sed -n 's/^\([^ ]*\)0 %.*/\1/p')
[[ ${listed[*]} == "?[2J A?.TXT B?EL.TXT C??.DAT LIESMICH.QBX PLAIN.TXT ZZZZ?ZZZ.TXT" ]] ||
    fail "listed names: '$(cat -v <<< "${listed[*]}")'"
if LC_ALL=C grep -q $'[\x01-\x09\x0b\x0c\x0e-\x1f\x7f]' "$work/bin/LISTED.OUT"; then
    fail "control bytes in the output: $(LC_ALL=C grep -o $'[\x01-\x09\x0b\x0c\x0e-\x1f\x7f].' "$work/bin/LISTED.OUT" | cat -v | head -3)"
fi
check_note "the host directory" 7 "$work/host/LIESMICH.QBX"

# The screen of the first run, the names in the same order.
tr -d '\r' < "$work/bin/SCREEN.TXT" | sed 's/ *$//' > "$work/screen.txt"
check_screen "50 lines" "$work/screen.txt" 50 $'\x81' "${listed[@]}"

finish
