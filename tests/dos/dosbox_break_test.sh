#!/usr/bin/env bash
# Keys pressed for real at a run of QUIBRAX.COM mid-wait: DOSBox in a
# window on a display of its own (Xvfb), typed at by xdotool, on a host
# directory mounted as drive C:. DOSBox's BIOS drops Ctrl+Pause, so
# BREAKIN.COM, resident, makes Alt+B do what a PC's BIOS does at
# Ctrl-Break. Ctrl-C and Ctrl-Break end the run within a second, whatever
# was typed before them, with exit status 0 as DOS gives it; the note holds
# the copies written so far and nothing else in the directory changed;
# DOS's prompt is back: the command typed next runs, and the screen shows
# "^C" after the name and the prompt below it, holding nothing typed
# before. The Ctrl-Break run is started as a prankster would, by a batch
# file of @ECHO OFF, CLS and the program typed at the prompt: the banner's
# first lines stand at the top, nothing typed above them. Other keys end
# nothing and never reach the prompt: typed mid-wait, the run takes them;
# typed where the run waits no more, its end drops them. 77 where the
# machine cannot run it.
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

# The keys that end a run: directory, the keys typed just before it
# ("-": none; xdotool's names, joined by commas), xdotool's name of the
# key, the command typed to start the run, what it is.
enders=('CTRLC  -     ctrl+c \QUIBRAX.COM Ctrl-C'
        'BREAK  -     alt+b  \START       Ctrl-Break'
        'LETTER x     ctrl+c \QUIBRAX.COM x, then Ctrl-C'
        'ESCAPE Escape ctrl+c \QUIBRAX.COM Esc, then Ctrl-C'
        'KEYSBRK a,b,c alt+b \QUIBRAX.COM keys, then Ctrl-Break')
# The runs that go on to their end, keys typed meanwhile: directory, the
# copies its note holds then.
goers=('SHORT 2' 'FLUSH 401')
c=$work/c
mkdir -p "$c" || exit 1
cp "$bin/QUIBRAX.COM" "$bin/SCREEN.COM" "$bin/BREAKIN.COM" "$c" || exit 1
# DOSBox lists a host directory sorted. CTRLC: two empty files, then one
# that takes the whole hour; the other enders: that one alone. SHORT: an
# old note of 1,000,000 bytes, cut at the start, leaves 120 steps of 90 ms
# to the file after it. FLUSH: 400 empty files, listed for some seconds
# with no wait. \NAME.BAT records the exit status of the run before it in
# \NAME.RC; \START.BAT starts the program as the README has it; \LOST.BAT,
# typed during a run, must never run.
for row in "${enders[@]}" "${goers[@]}" LOST; do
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
for ((i = 0; i < 400; i++)); do : > "$c/FLUSH/F$i.TXT"; done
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

# The first line that is not empty after the last line $1 of standard input.
after_last() { LC_ALL=C awk -v line="$1" '$0 == line { found = 1; next } found && $0 != "" { print; found = 0 }' | tail -1; }
# The screen, saved by SCREEN.COM into directory $1; false where it does
# not come. Nothing may be typed meanwhile: the end of a run empties the
# keyboard buffer.
saved_screen() {
    type_line '\SCREEN.COM'
    arrives "$c/$1/SCREEN.TXT" 5000 || return 1
    sleep 0.5
    tr -d '\r' < "$c/$1/SCREEN.TXT" | sed 's/ *$//'
    rm -f "$c/$1/SCREEN.TXT"
}

# Each key during C.DAT's wait: the run has made its note (the empty files
# take no time). The run's end drops what was typed before it, so the next
# command is typed a second after the key: it runs where the run has ended
# by then.
for row in "${enders[@]}"; do
    read -r dir before key start what <<< "$row"
    type_line "cd \\$dir"
    type_line "$start"
    arrives "$c/$dir/LIESMICH.QBX" 20000 || { fail "$what: the run did not start"; continue; }
    sleep 1
    # shellcheck disable=SC2086 # the keys are words
    [[ $before == - ]] || xdotool key --delay 200 ${before//,/ }
    xdotool key "$key"
    sleep 1
    type_line "\\$dir.BAT"
    if arrives "$c/$dir.RC" 5000; then
        [[ $(tr -d '\r\n' < "$c/$dir.RC") == 0 ]] || fail "$what: exit status $(tr -d '\r\n' < "$c/$dir.RC"), not 0"
    else
        fail "$what: the run went on for more than a second after the key"
        continue
    fi
    screen=$(saved_screen "$dir") || { fail "$what: SCREEN.COM did not run"; continue; }
    # The name, "^C" after it, and the prompt with the command (after an
    # empty line, but where a batch file ran the program).
    grep -qxF 'C.DAT^C' <<< "$screen" || fail "$what: no 'C.DAT^C' on the screen: $(cat -v <<< "$screen")"
    [[ $(after_last 'C.DAT^C' <<< "$screen") == "C:\\$dir>\\$dir.BAT" ]] ||
        fail "$what: the prompt is not back under the run, or holds more: $(cat -v <<< "$screen")"
    # Started after CLS: the screen from its top as the run left it, C.DAT
    # listed alone.
    if [[ $start == '\START' ]]; then
        diff <(running_screen 25 $'\x81' 'C.DAT^C' | head -11) <(head -11 <<< "$screen") ||
            fail "$what: the screen's top is not the banner's"
    fi
done

# Keys typed where the run goes on: a command (\LOST.BAT) and Esc, which
# at the prompt would cancel what stands there. SHORT: mid-wait, once
# the old note is cut; the run takes them and goes on to its end. FLUSH:
# once the note is made, where no file has a wait; they wait in the
# keyboard buffer until the run's end drops them. The run's end is its
# note's last copy, written and closed; the command typed after it runs,
# alone on the prompt's line.
for row in "${goers[@]}"; do
    read -r dir copies <<< "$row"
    type_line "cd \\$dir"
    type_line '\QUIBRAX.COM'
    if [[ $dir == SHORT ]]; then
        for ((i = 0; i < 200; i++)); do (($(stat -c %s "$c/SHORT/LIESMICH.QBX") < 1000000)) && break; sleep 0.1; done
        sleep 1
    else
        arrives "$c/$dir/LIESMICH.QBX" 20000 || { fail "$dir: the run did not start"; continue; }
    fi
    typed=$(now)
    xdotool key Escape
    type_line '\LOST.BAT'
    ! arrives "$c/LOST.RC" 2000 || fail "$dir: the run ended at a key that is neither Ctrl-C nor Ctrl-Break"
    for ((i = 0; i < 600; i++)); do
        (($(stat -c %s "$c/$dir/LIESMICH.QBX") >= copies * ${#note})) && break
        sleep 0.1
    done
    echo "$dir: the run's end $(since "$typed") ms after the keys typed"
    sleep 1
    type_line "\\$dir.BAT"
    if arrives "$c/$dir.RC" 5000; then
        [[ $(tr -d '\r\n' < "$c/$dir.RC") == 78 ]] || fail "$dir: exit status $(tr -d '\r\n' < "$c/$dir.RC"), not 78"
    else
        fail "$dir: the command typed after the run did not run"
    fi
    [[ -e $c/LOST.RC ]] && fail "$dir: the command typed during the run ran after it"
    rm -f "$c/LOST.RC"
    screen=$(saved_screen "$dir") || { fail "$dir: SCREEN.COM did not run"; continue; }
    [[ $(after_last "$(umlaut "$closing" $'\x81')" <<< "$screen") == "C:\\$dir>\\$dir.BAT" ]] ||
        fail "$dir: the prompt after the run holds what was typed during it: $(cat -v <<< "$screen")"
    check_note "$dir" "$copies" "$c/$dir/LIESMICH.QBX"
done
type_line 'exit'
for ((i = 0; i < 100; i++)); do kill -0 "$dosbox" 2> /dev/null || break; sleep 0.1; done
kill -0 "$dosbox" 2> /dev/null && fail "DOSBox did not end at exit"
dosbox=

# The note closed as it stood: the copies of the files listed; the rest
# as it was.
for row in "${enders[@]}"; do
    read -r dir _ _ _ what <<< "$row"
    copies=1 && [[ $dir == CTRLC ]] && copies=3
    check_note "$what" "$copies" "$c/$dir/LIESMICH.QBX"
    holds "$dir" | diff "$work/$dir.before" - || fail "$what: the directory changed"
done

finish
