#!/usr/bin/env bash
# Ctrl-C ends a run of QUIBRAX.COM mid-wait, pressed for real: DOSBox in a
# window on a display of its own (Xvfb), typed at by xdotool, on a host
# directory mounted as drive C:. The run ends within a second, the note
# holds the copies written so far, and DOS's prompt is back: the command
# typed next runs, and the screen shows "^C" after the name and the prompt
# below it. A key that is not Ctrl-C ends nothing and is not lost: typed
# mid-wait, the command runs once the run is over. 77 where the machine
# cannot run it.
set -u
bin=$(realpath "$1")
for tool in Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "cannot run here: $tool missing (Debian: xvfb xdotool)"; exit 77; }
done
work=$(mktemp -d /tmp/quibrax_dosbox_break_XXXXXX)
xvfb=
dosbox=
cleanup() {
    [[ -z $dosbox ]] || kill "$dosbox" 2> /dev/null
    [[ -z $xvfb ]] || kill "$xvfb" 2> /dev/null
    [[ -n ${KEEP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"

mkdir -p "$work/c/LONG" "$work/c/SHORT" || exit 1
cp "$bin/QUIBRAX.COM" "$bin/SCREEN.COM" "$work/c" || exit 1
# DOSBox lists a host directory sorted. LONG: two empty files, then one
# that takes the whole hour. SHORT: an old note of 1,000,000 bytes, cut at
# the start, leaves 120 steps of 90 ms to the file after it.
: > "$work/c/LONG/A.TXT"
: > "$work/c/LONG/B.TXT"
head -c 5000 /dev/zero > "$work/c/LONG/C.DAT"
head -c 3000 /dev/zero > "$work/c/SHORT/A.DAT"
head -c 1000000 /dev/zero > "$work/c/SHORT/LIESMICH.QBX"

# A display of its own: Xvfb picks a free number.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 10 -u "$fd" number || { cat "$work/xvfb.log"; fail "Xvfb did not start"; finish; }
export DISPLAY=:$number

{
    printf '%s\n' "[sdl]" "output=surface" "[cpu]" "cycles=max" "[mixer]" "nosound=true" \
        "[speaker]" "pcspeaker=false" "[sblaster]" "sbtype=none" "[gus]" "gus=false" "[midi]" "mpu401=none" \
        "[autoexec]" "mount c $work/c" "c:"
} > "$work/dosbox.conf"
HOME=$work SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" > "$work/dosbox.log" 2>&1 &
dosbox=$!
window=
for ((i = 0; i < 100; i++)); do
    sleep 0.1
    window=$(xdotool search --name DOSBox 2> /dev/null | head -1)
    [[ -z $window ]] || break
done
[[ -n $window ]] || { cat "$work/dosbox.log"; fail "no DOSBox window"; finish; }
# With no window manager the keys go where the pointer is.
xdotool mousemove --window "$window" 100 100
sleep 1
type_line() { xdotool type --delay 20 "$1"; xdotool key Return; }
# Milliseconds since the epoch, and since $1.
now() { date +%s%3N; }
since() { echo $(($(now) - $1)); }
# Waits up to $2 ms for file $1; gives whether it came.
arrives() {
    local until=$(($(now) + $2))
    while [[ ! -e $1 ]]; do
        (($(now) > until)) && return 1
        sleep 0.05
    done
}

# Ctrl-C during C.DAT's wait. The next command is typed at once and comes
# through only once the prompt is back.
type_line 'cd \LONG'
type_line '\QUIBRAX.COM'
sleep 3
pressed=$(now)
xdotool key ctrl+c
type_line 'md \ENDED'
if arrives "$work/c/ENDED" 2000; then
    took=$(since "$pressed")
    echo "Ctrl-C: the prompt back after $took ms (the next command typed in that time)"
    ((took < 1500)) || fail "the run ended $took ms after Ctrl-C"
else
    fail "the run went on after Ctrl-C"
fi
type_line '\SCREEN.COM'
arrives "$work/c/LONG/SCREEN.TXT" 5000 || fail "SCREEN.COM did not run"
sleep 0.5
screen=$(tr -d '\r' < "$work/c/LONG/SCREEN.TXT" | sed 's/ *$//')
# The name, "^C" after it, an empty line, and the prompt with the command.
grep -qxF 'C.DAT^C' <<< "$screen" || fail "no 'C.DAT^C' on the screen: $(cat -v <<< "$screen")"
[[ $(grep -A2 -xF 'C.DAT^C' <<< "$screen" | tail -1) == 'C:\LONG>md \ENDED' ]] ||
    fail "the prompt is not back under the run: $(cat -v <<< "$screen")"

# Another key, mid-wait: the run goes on to its end, and the command typed
# then runs after it (the BIOS holds 15 keys).
type_line 'cd \SHORT'
type_line '\QUIBRAX.COM'
sleep 3
typed=$(now)
type_line 'md \AFTER'
! arrives "$work/c/AFTER" 2000 || fail "the run ended at a key that is not Ctrl-C"
if arrives "$work/c/AFTER" 20000; then
    echo "another key: the command typed ran $(since "$typed") ms later, after the run"
else
    fail "the command typed during the run was lost"
fi
type_line 'exit'
for ((i = 0; i < 100; i++)); do kill -0 "$dosbox" 2> /dev/null || break; sleep 0.1; done
kill -0 "$dosbox" 2> /dev/null && fail "DOSBox did not end at exit"
dosbox=

# The note closed as it stood: the copies of the three files listed.
check_note LONG 3 "$work/c/LONG/LIESMICH.QBX"
check_note SHORT 2 "$work/c/SHORT/LIESMICH.QBX"

finish
