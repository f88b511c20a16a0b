#!/usr/bin/env bash
# QUIBRAX.COM in DOSBox on a directory of the host mounted as drive C:, as
# the README plays it. Host names can hold control bytes that DOSBox's
# console acts on as ANSI.SYS does (ESC [2J clears the screen, BEL beeps);
# the listing shows each of them as "?". The screen is read back from
# video memory by SCREEN.COM.
set -u
bin=$(realpath "$1")
work=$(mktemp -d /tmp/quibrax_dosbox_host_XXXXXX)
[[ -n ${KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/dosbox.sh"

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

screen=$(tr -d '\r' < "$work/bin/SCREEN.TXT" | sed 's/ *$//')
row() { sed -n "$(($1 + 1))p" <<< "$screen"; }
expect_row() { [[ $(row "$1") == "$2" ]] || fail "screen line $1: '$(row "$1" | cat -v)', not '$2'"; }
expect_row 3 "Quibrax 0.80  (C) Die Quibrax-Entwickler"
expect_row 4 "--------------------------------------- Fraktalbasiertes Archivierungssystem"
expect_row 8 "Das Verzeichnis wird komprimiert."
expect_row 10 "?[2J"
expect_row 24 "                   119 %"
expect_row 25 "ZZZZ?ZZZ.TXT"
expect_row 28 $'FEHLER! Bitte lesen Sie f\x81r weitere Informationen die Datei LIESMICH.QBX'

# Every name, each control byte a "?"; no byte below 20h but the line ends.
listed=$(tr -d '\r' < "$work/bin/LISTED.OUT" | sed -n 's/^\([^ ]*\)0 %.*/\1/p' | tr '\n' ' ')
[[ $listed == "?[2J A?.TXT B?EL.TXT C??.DAT LIESMICH.QBX PLAIN.TXT ZZZZ?ZZZ.TXT " ]] ||
    fail "listed names: '$(cat -v <<< "$listed")'"
if LC_ALL=C grep -q $'[\x01-\x09\x0b\x0c\x0e-\x1f\x7f]' "$work/bin/LISTED.OUT"; then
    fail "control bytes in the output: $(LC_ALL=C grep -o $'[\x01-\x09\x0b\x0c\x0e-\x1f\x7f].' "$work/bin/LISTED.OUT" | cat -v | head -3)"
fi
[[ $(cat "$work/host/LIESMICH.QBX") == "$(repeat 7)" ]] || fail "note file: '$(cat "$work/host/LIESMICH.QBX")'"

finish
