#!/usr/bin/env bash
# The DOS wait's clock in DOSBox (tests/dos/clock.cpp): the BIOS tick
# refined by the timer chip's count, against the tick itself. Run from a
# host directory mounted as drive C:.
set -u
bin=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
# shellcheck source=SCRIPTDIR/dosbox.sh
source "$(dirname "$0")/dosbox.sh"
scratch_folder dosbox_clock

size=$(stat -c %s "$bin/QUIBRAX.COM")
((size <= 4096)) || fail "QUIBRAX.COM is $size bytes, more than 4 KiB"

mkdir "$work/c" && cp "$bin/CLOCK.COM" "$work/c" || exit 1
run_dosbox "$work" 120 "mount c $work/c" "c:" "CLOCK.COM" || fail "dosbox did not end cleanly"
read -r wait_ticks wait_us shortest longest reads back largest read_ticks read_us edges behind ahead \
    < <(tr -d '\r' < "$work/c/CLOCK.TXT")
echo "10,000 waits of 1 ms: ${wait_ticks:-?} ticks, ${wait_us:-?} us by the clock, each ${shortest:-?} to ${longest:-?} us"
echo "${reads:-?} reads: ${back:-?} back, largest step ${largest:-?} us, ${read_ticks:-?} ticks, ${read_us:-?} us"
echo "${edges:-?} reads at a tick's end: ${behind:-?} behind the tick, ${ahead:-?} ahead"

# A tick is 54,925.49 us; a count of T ticks from an edge is a time in
# [T, T + 1) ticks. $1 us lies there, give or take 1 ms.
within_ticks() { (($1 + 1000 >= $2 * 54925 + $2 / 2 && $1 < ($2 + 1) * 54925 + ($2 + 1) / 2 + 1000)); }

# 1,000 waits of 1 ms take one second within 1% by the tick: 10 s of
# them, within 1%, as far as a tick shows.
((${wait_ticks:-0} * 54925 <= 10100000 && (${wait_ticks:-0} + 1) * 54926 >= 9900000)) ||
    fail "10,000 waits of 1 ms took ${wait_ticks:-?} ticks, not 10 s within 1%"
within_ticks "${wait_us:-0}" "${wait_ticks:-0}" || fail "waits: the clock's ${wait_us:-?} us are not ${wait_ticks:-?} ticks"
# Each wait ends 1 to 2 ms after it was due to start.
((${shortest:-0} >= 1000 && ${longest:-9999} <= 2000)) || fail "waits of 1 ms took ${shortest:-?} to ${longest:-?} us"

# The clock never goes back, never stands still for long, keeps to the tick.
((${reads:-0} == 400000 && ${back:-1} == 0)) || fail "the clock went back ${back:-?} times"
((${largest:-9999} <= 1000)) || fail "the clock stood still for ${largest:-?} us"
within_ticks "${read_us:-0}" "${read_ticks:-0}" || fail "reads: the clock's ${read_us:-?} us are not ${read_ticks:-?} ticks"
((${edges:-0} == 64 && ${behind:-1} == 0 && ${ahead:-1} == 0)) ||
    fail "at a tick's end, ${behind:-?} reads behind the tick and ${ahead:-?} ahead of it"

finish
