#!/usr/bin/env bash
# Ctrl-C and Ctrl-Break end a run of QUIBRAX.COM mid-wait, pressed for
# real: DOSBox in a window on a display of its own (Xvfb), typed at by
# xdotool, on a host directory mounted as drive C:. DOSBox's BIOS drops
# Ctrl+Pause, so BREAKIN.COM, resident, makes Alt+B do what a PC's BIOS
# does at Ctrl-Break. Each time the run ends within a second, with exit
# status 0 as DOS gives it; the note holds the copies written so far and
# nothing else in the directory changed; DOS's prompt is back: the command
# typed next runs, and the screen shows "^C" after the name and the prompt
# below it. A key that is neither ends nothing and is not lost: typed
# mid-wait, the command runs once the run is over. The Ctrl-Break run is
# started as a prankster would, by a batch file of @ECHO OFF, CLS and the
# program typed at the prompt: the banner's first lines stand at the top,
# nothing typed above them. 77 where the machine cannot run it.
set -u
bin=$(realpath "$1")
for tool in Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "cannot run here: $tool missing (Debian: xvfb xdotool)"; exit 77; }
done
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
# shellcheck source=SCRIPTDIR/dosbox.sh
source "$(dirname "$0")/dosbox.sh"
scratch_folder dosbox_break
xvfb=
dosbox=
at_exit '[[ -z $dosbox ]] || kill "$dosbox" 2> /dev/null; [[ -z $xvfb ]] || kill "$xvfb" 2> /dev/null'

# The keys that end a run: directory, xdotool's name of the key, what it
# is, the command typed to start the run.
enders=('CTRLC ctrl+c Ctrl-C \QUIBRAX.COM' 'BREAK alt+b Ctrl-Break \START')
c=$work/c
mkdir -p "$c/SHORT" || exit 1
cp "$bin/QUIBRAX.COM" "$bin/SCREEN.COM" "$bin/BREAKIN.COM" "$c" || exit 1
# DOSBox lists a host directory sorted. CTRLC: two empty files, then one
# that takes the whole hour; BREAK: that one alone. SHORT: an old note of
# 1,000,000 bytes, cut at the start, leaves 120 steps of 90 ms to the file
# after it. \NAME.BAT records the exit status of the run before it in
# \NAME.RC; \START.BAT starts the program as the README has it.
for row in "${enders[@]}" "SHORT"; do
    read -r dir _ <<< "$row"
    mkdir -p "$c/$dir"
    mapfile -t status < <(record_status "\\$dir.RC" R)
    write_bat "$c/$dir.BAT" "${status[@]}"
done
: > "$c/CTRLC/A.TXT"
: > "$c/CTRLC/B.TXT"
for row in "${enders[@]}"; do read -r dir _ <<< "$row"; head -c 5000 /dev/urandom > "$c/$dir/C.DAT"; done
write_bat "$c/START.BAT" CLS '\QUIBRAX.COM'
head -c 3000 /dev/urandom > "$c/SHORT/A.DAT"
head -c 1000000 /dev/zero > "$c/SHORT/LIESMICH.QBX"
# What each directory holds, but the note and the screen: names, sizes,
# contents, times.
holds() { (cd "$c/$1" && find . -type f ! -name LIESMICH.QBX ! -name SCREEN.TXT -printf '%p %s %T@ ' -exec md5sum {} \; | sort); }
for row in "${enders[@]}"; do read -r dir _ <<< "$row"; holds "$dir" > "$work/$dir.before"; done

{
    printf '%s\n' "[sdl]" "output=surface" "[cpu]" "cycles=max" "[mixer]" "nosound=true" \
        "[speaker]" "pcspeaker=false" "[sblaster]" "sbtype=none" "[gus]" "gus=false" "[midi]" "mpu401=none" \
        "[autoexec]" "mount c $c" "c:"
} > "$work/dosbox.conf"
# A display of its own (Xvfb picks a free number) and DOSBox's window on
# it; tried anew where Xvfbs started side by side took the same number.
start_dosbox() {
    local fd number i
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
    xvfb=$!
    read -r -t 10 -u "$fd" number || return 1
    export DISPLAY=:$number
    HOME=$work SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" > "$work/dosbox.log" 2>&1 &
    dosbox=$!
    for ((i = 0; i < 100; i++)); do
        sleep 0.1
        kill -0 "$dosbox" 2> /dev/null || return 1
        window=$(xdotool search --name DOSBox 2> /dev/null | head -1)
        # With no window manager the keys go where the pointer is.
        [[ -n $window ]] && xdotool mousemove --window "$window" 100 100 && return 0
    done
    return 1
}
for ((try = 0; try < 3; try++)); do
    start_dosbox && break
    kill "$dosbox" "$xvfb" 2> /dev/null
    dosbox='' xvfb=''
done
[[ -n $dosbox ]] || { cat "$work/xvfb.log" "$work/dosbox.log"; fail "no DOSBox window"; finish; }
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
# DOSBox takes keys once its prompt is there: a command typed until it runs.
for ((i = 0; i < 15; i++)); do
    type_line 'md \READY'
    arrives "$c/READY" 2000 && break
done
[[ -e $c/READY ]] || { cat "$work/dosbox.log"; fail "DOSBox took no keys"; finish; }
type_line '\BREAKIN.COM'

# Each key during C.DAT's wait: the run has made its note (the empty files
# take no time). The next command is typed at once and comes through only
# once the prompt is back.
for row in "${enders[@]}"; do
    read -r dir key what start <<< "$row"
    type_line "cd \\$dir"
    type_line "$start"
    arrives "$c/$dir/LIESMICH.QBX" 20000 || { fail "$what: the run did not start"; continue; }
    sleep 1
    pressed=$(now)
    xdotool key "$key"
    type_line "\\$dir.BAT"
    typing=$(since "$pressed")
    if arrives "$c/$dir.RC" 5000; then
        took=$(since "$pressed")
        echo "$what: the prompt back after $took ms (the next command typed in $typing ms of them)"
        ((took - typing < 1000)) || fail "$what: the run ended $took ms after the key"
        [[ $(tr -d '\r\n' < "$c/$dir.RC") == 0 ]] || fail "$what: exit status $(tr -d '\r\n' < "$c/$dir.RC"), not 0"
    else
        fail "$what: the run went on"
        continue
    fi
    type_line '\SCREEN.COM'
    arrives "$c/$dir/SCREEN.TXT" 5000 || { fail "$what: SCREEN.COM did not run"; continue; }
    sleep 0.5
    screen=$(tr -d '\r' < "$c/$dir/SCREEN.TXT" | sed 's/ *$//')
    # The name, "^C" after it, and the prompt with the command (after an
    # empty line, but where a batch file ran the program).
    grep -qxF 'C.DAT^C' <<< "$screen" || fail "$what: no 'C.DAT^C' on the screen: $(cat -v <<< "$screen")"
    [[ $(grep -A2 -xF 'C.DAT^C' <<< "$screen" | grep -v '^$' | sed -n 2p) == "C:\\$dir>\\$dir.BAT" ]] ||
        fail "$what: the prompt is not back under the run: $(cat -v <<< "$screen")"
    # Started after CLS: the screen from its top as the run left it, C.DAT
    # listed alone.
    if [[ $start == '\START' ]]; then
        diff <(running_screen 25 $'\x81' 'C.DAT^C' | head -11) <(head -11 <<< "$screen") ||
            fail "$what: the screen's top is not the banner's"
    fi
done

# Another key, mid-wait: the run goes on to its end, and the command typed
# then runs after it (the BIOS holds 15 keys). The run has begun once the
# old note is cut.
type_line 'cd \SHORT'
type_line '\QUIBRAX.COM'
for ((i = 0; i < 200; i++)); do (($(stat -c %s "$c/SHORT/LIESMICH.QBX") < 1000000)) && break; sleep 0.1; done
sleep 1
typed=$(now)
type_line '\SHORT.BAT'
! arrives "$c/SHORT.RC" 2000 || fail "the run ended at a key that is neither"
if arrives "$c/SHORT.RC" 30000; then
    echo "another key: the command typed ran $(since "$typed") ms later, after the run"
    [[ $(tr -d '\r\n' < "$c/SHORT.RC") == 78 ]] || fail "SHORT: exit status $(tr -d '\r\n' < "$c/SHORT.RC"), not 78"
else
    fail "the command typed during the run was lost"
fi
type_line 'exit'
for ((i = 0; i < 100; i++)); do kill -0 "$dosbox" 2> /dev/null || break; sleep 0.1; done
kill -0 "$dosbox" 2> /dev/null && fail "DOSBox did not end at exit"
dosbox=

# The note closed as it stood: the copies of the files listed; the rest
# as it was.
for row in "${enders[@]}"; do
    read -r dir _ what _ <<< "$row"
    copies=3 && [[ $dir == BREAK ]] && copies=1
    check_note "$what" "$copies" "$c/$dir/LIESMICH.QBX"
    holds "$dir" | diff "$work/$dir.before" - || fail "$what: the directory changed"
done
check_note SHORT 2 "$c/SHORT/LIESMICH.QBX"

finish
