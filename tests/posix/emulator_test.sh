#!/usr/bin/env bash
# The README's rehearsal in a terminal emulator that victims use ($2, one
# of the table below; $1 the program), each in a real window on a display
# of its own (Xvfb, openbox), at 80x25 and at the emulator's default size,
# side by side. The emulator starts with a fresh home (its own defaults)
# and an interactive bash, at which "clear; quibrax" is typed as the README
# has it; mid-run, on the file that takes longest, "hallo q" is typed into
# the window. A screenshot then and one at the end, each into
# $QUIBRAX_SCREENSHOTS/terminals (else $3/terminals: the build folder),
# checked cell by cell (terminal_cells.py) against the screen tmux shows
# for the run's text at the same size: the counter at column 20 of line 25
# or of the bottom line, the u-umlaut drawn as one, no typed key, mid-run
# or at the prompt after. Time runs at twice its pace (faketime): the
# rehearsal takes about 4 s. 77 where the machine cannot run it.
set -u
quibrax=$(realpath "$1")
emulator=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/../lib.sh
source "$here/../lib.sh"
shots=${QUIBRAX_SCREENSHOTS:-${3:-$here/../../build}}/terminals

# How each emulator is started: its program, its Debian package, and the
# command line to run the rest of the line (COMMAND) at 80x25 and at its
# default size.
case $emulator in
    xterm) program=xterm package=xterm
        sized=(xterm -geometry 80x25 -e) plain=(xterm -e) ;;
    urxvt) program=urxvt package=rxvt-unicode
        sized=(urxvt -geometry 80x25 -e) plain=(urxvt -e) ;;
    gnome-terminal) program=gnome-terminal package="gnome-terminal dbus-x11 dbus-daemon"
        # Its server is started by D-Bus: a session bus of its own.
        sized=(dbus-run-session -- gnome-terminal --wait --geometry=80x25 --)
        plain=(dbus-run-session -- gnome-terminal --wait --) ;;
    konsole) program=konsole package="konsole dbus-daemon"
        sized=(dbus-run-session -- konsole -p TerminalColumns=80 -p TerminalRows=25 -e)
        plain=(dbus-run-session -- konsole -e) ;;
    kitty) program=kitty package="kitty libgl1-mesa-dri"
        sized=(kitty -o initial_window_width=80c -o initial_window_height=25c) plain=(kitty) ;;
    alacritty) program=alacritty package="alacritty libgl1-mesa-dri"
        sized=(alacritty -o window.dimensions.columns=80 -o window.dimensions.lines=25 -e) plain=(alacritty -e) ;;
    *) echo "no such emulator: $emulator"; exit 2 ;;
esac
for tool in "${sized[0]}" "$program" Xvfb openbox xdotool xwininfo xprop tmux faketime /usr/bin/python3; do
    command -v "$tool" > /dev/null ||
        { echo "cannot run here: $tool missing (Debian: $package xvfb openbox xdotool x11-utils tmux faketime)"; exit 77; }
done
/usr/bin/python3 -c "import numpy, PIL" 2> /dev/null ||
    { echo "cannot run here: NumPy or Pillow missing (Debian: python3-numpy python3-pil)"; exit 77; }

scratch_folder emulator
own_tmux emulator
# Each rehearsal's processes, a group each, by the leader's id in a file of
# its own: ended with their rehearsal, or with the test.
started() { echo "$2" >> "$1/pids"; }
stop() {
    local pids pid i
    [[ -e $1/pids ]] || return 0
    mapfile -t pids < "$1/pids"
    for pid in "${pids[@]}"; do kill -- "-$pid" 2> /dev/null; done
    # Gone before their folder is: an emulator still writes its cache as it
    # ends. A group's leader, our child, stays a zombie until reaped.
    for pid in "${pids[@]}"; do
        for ((i = 0; i < 30; i++)); do
            ps -e -o pgid=,stat= | awk -v g="$pid" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }' || break
            sleep 0.1
        done
    done
    rm -f "$1/pids"
}
at_exit 'for dir in "$work"/*/; do stop "$dir"; done'
cells() { /usr/bin/python3 "$here/terminal_cells.py" "$@"; }
mkdir -p "$shots" 2> /dev/null || { echo "screenshots not kept: $shots cannot be made"; shots=$work; }

# The program as the shell finds it, under its own name (some emulators
# show the running program's name in the title): time at twice its pace,
# its process id and exit status written where the run's folder says.
mkdir -p "$work/bin"
preload=$(faketime -f +0 printenv LD_PRELOAD)
cat > "$work/bin/quibrax" << EOF
#!/bin/sh
sh -c 'echo \$\$ > "\$QUIBRAX_STATUS.pid"; exec env LD_PRELOAD="\$0" FAKETIME="+0 x2" "\$@"' '$preload' '$quibrax' "\$@"
echo \$? > "\$QUIBRAX_STATUS"
EOF
chmod +x "$work/bin/quibrax"

# The README's rehearsal folder.
rehearsal() {
    mkdir -p "$1" && (cd "$1" && truncate -s 4K ANGEBOT.XLS && truncate -s 1K notizen.txt &&
        truncate -s 8K Urlaubsfotos_2024.zip && truncate -s 0 leer.txt && truncate -s 6M LIESMICH.QBX)
}
# The ordinary files of folder $1 in its own order, as the program lists them.
listed() { (cd "$1" && ls -f | while IFS= read -r n; do [[ -f $n && $n != .* ]] && echo "$n"; done); }
# Each name as the listing shows it: one of 19 columns or more is cut to 18.
shown() { [[ $1 == Urlaubsfotos_2024.zip ]] && echo "Urlaubsfotos_~.zip" || echo "$1"; }

# What a terminal gets from a cleared screen on, the names being $2...:
# the whole run ($1 end) and then the prompt, or the run up to the first
# counter of the file that takes the longest ($1 running).
terminal_stream() {
    local state=$1 name i; shift
    printf '%s' $'\n\n\n'"$title"$'\n'"$rule"$'\n\n'"$beta"$'\n\nDas Verzeichnis wird komprimiert.\n'
    for name; do
        printf '\n%s' "$(shown "$name")"
        if [[ $state == running && $name == Urlaubsfotos_2024.zip ]]; then
            printf '\e[25;20H0 %%   '
            return
        fi
        for ((i = 0; i < 120; i++)); do printf '\e[25;20H%d %%   ' "$i"; done
    done
    printf '%s' $'\n\n\n\n'"$closing"$'\n\n$ '
}

# The screen that stream leaves on a terminal of $3 lines and $4 columns,
# as tmux shows it, into file $5: its lines, and last the cursor's line and
# column.
model_screen() {
    local state=$1 dir=$2 lines=$3 columns=$4 out=$5 names session
    session=model_${RANDOM}_$state
    mapfile -t names < <(listed "$dir")
    terminal_stream "$state" "${names[@]}" > "$out.stream"
    tmux -L "$socket" new-session -d -s "$session" -x "$columns" -y "$lines" \
        "cat '$out.stream'; echo > '$out.shown'; sleep 600"
    wait_for_file "$out.shown" 10
    sleep 0.2
    {
        tmux -L "$socket" capture-pane -p -t "$session"
        tmux -L "$socket" display -p -t "$session" '#{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1}'
    } > "$out"
}

# A display of its own with openbox on it; prints the display's name. Xvfb
# picks a free number itself, but one started beside others may say a
# number another took (the screen's height, drawn by lot, tells ours), or
# none for long: then another try, soon.
start_display() {
    local fd number height pid try i
    for try in 1 2 3 4 5; do
        height=$((900 + RANDOM % 100))
        exec {fd}<> <(:)
        setsid Xvfb -displayfd "$fd" -screen 0 "1280x${height}x24" -nolisten tcp > "$1/xvfb.log" 2>&1 &
        pid=$!
        started "$1" "$pid"
        # Its number, once it has one; none if it ended without.
        number=
        for ((i = 0; i < 30; i++)); do
            read -r -t 0.1 -u "$fd" number && break
            kill -0 "$pid" 2> /dev/null || break
        done
        if [[ -n $number ]] && DISPLAY=:$number xwininfo -root 2> /dev/null | grep -qx "  Height: $height"; then
            exec {fd}<&-
            DISPLAY=:$number HOME=$1/home setsid openbox > "$1/openbox.log" 2>&1 &
            started "$1" $!
            for ((i = 0; i < 50; i++)); do
                DISPLAY=:$number xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' &&
                    { echo ":$number"; return 0; }
                sleep 0.1
            done
        fi
        exec {fd}<&-
        stop "$1"
        echo "display ${number:-?} not ours or not started, tried again" >&2
    done
    return 1
}

# The size of the note in folder $1: 15 bytes a file listed so far.
note_size() { stat -c %s "$1/LIESMICH.QBX"; }

# Screenshot $2 of display $1 checked against screen $4 ($3: running or
# end), tried up to three times while command $5 holds: a window caught
# while drawing is not what it shows. Prints the last check's findings.
shoot() {
    local display=$1 shot=$2 state=$3 screen=$4 condition=$5 try
    rm -f "$shot.check"
    for try in 1 2 3; do
        ((try == 1)) || sleep 0.2
        cells grab "$display" "$shot.new"
        eval "$condition" || break
        mv "$shot.new" "$shot"
        cells check "$shot" "$dir/grid" "$screen" "$state" > "$shot.check" && { cat "$shot.check"; return 0; }
    done
    [[ -e $shot.check ]] || { echo "FAIL: $state: the screenshot came too late"; return 1; }
    cat "$shot.check"
    echo "FAIL: $state"
}

# One rehearsal in the emulator, at 80x25 or at its default size.
rehearse() {
    local size=$1 dir=$work/$1 display window start rows columns window_title command names position=0 n i
    # The README's folder, in the home: where a title names it, it shows its own name.
    local demo=$dir/home/quibrax-demo
    if [[ $size == 80x25 ]]; then command=("${sized[@]}"); else command=("${plain[@]}"); fi
    mkdir -p "$dir/home" "$dir/run" && chmod 700 "$dir/run"
    rehearsal "$demo"
    mapfile -t names < <(listed "$demo")
    for n in "${names[@]}"; do position=$((position + 1)); [[ $n == Urlaubsfotos_2024.zip ]] && break; done
    display=$(start_display "$dir") || { echo "FAIL: no display"; return 1; }
    # A fresh home: the emulator's defaults. The shell marks the first and
    # last lines for the cells to be found, says the size, and waits.
    cat > "$dir/bashrc" << EOF
PS1='\$ '
PATH='$work/bin':\$PATH
export QUIBRAX_STATUS='$dir/status'
cd '$demo'
read -r rows columns < <(stty size)
printf '\e[H\e[2J\e[48;5;201m%*s\e[%s;1H%*s\e[m\e[3;1H' "\$columns" "" "\$rows" "\$columns" ""
echo "\$rows \$columns" > '$dir/size'
EOF
    start=$(date +%s%N)
    env -i PATH="$PATH" HOME="$dir/home" DISPLAY="$display" LANG=C.UTF-8 XDG_RUNTIME_DIR="$dir/run" \
        LIBGL_ALWAYS_SOFTWARE=1 SHELL=/bin/bash \
        setsid "${command[@]}" bash --noprofile --rcfile "$dir/bashrc" -i > "$dir/emulator.log" 2>&1 &
    started "$dir" $!
    wait_for_file "$dir/size" 30 || { echo "FAIL: the emulator did not start"; tail -20 "$dir/emulator.log"; return 1; }
    read -r rows columns < "$dir/size"
    # The marks drawn, and the window given the keyboard.
    for ((i = 0; i < 150; i++)); do
        sleep 0.2
        cells grab "$display" "$dir/marks.png" && cells grid "$dir/marks.png" "$rows" "$columns" > "$dir/grid" 2> /dev/null && break
    done
    [[ -s $dir/grid ]] || { cells grid "$dir/marks.png" "$rows" "$columns"; echo "FAIL: marks not found"; return 1; }
    for ((i = 0; i < 50; i++)); do
        window=$(DISPLAY=$display xdotool getactivewindow 2> /dev/null) && break
        sleep 0.2
    done
    [[ -n $window ]] || { echo "FAIL: the window was never given the keyboard"; return 1; }
    echo "ready after $((($(date +%s%N) - start) / 1000000)) ms: ${columns}x$rows"
    for state in running end; do model_screen "$state" "$demo" "$rows" "$columns" "$dir/$state.screen"; done

    DISPLAY=$display xdotool type --delay 20 'clear; quibrax'
    DISPLAY=$display xdotool key Return
    start=$(date +%s%N)
    # Mid-run, on the file that takes the longest: typed at, then shot.
    for ((i = 0; i < 500; i++)); do
        (($(note_size "$demo") == 15 * position)) && break
        sleep 0.02
    done
    (($(note_size "$demo") == 15 * position)) || { echo "FAIL: the run did not start"; return 1; }
    DISPLAY=$display xdotool type --delay 1 "hallo q"
    sleep 0.4
    window_title=$(DISPLAY=$display xdotool getwindowname "$window")
    # Held while it is shot (a stop no handler sees, as kill -STOP gives),
    # so that a loaded machine shoots it still on that file.
    kill -STOP "$(cat "$dir/status.pid")"
    shoot "$display" "$dir/running.png" running "$dir/running.screen" "((\$(note_size '$demo') == 15 * $position)) && [[ ! -e '$dir/status' ]]"
    kill -CONT "$(cat "$dir/status.pid")"
    wait_for_file "$dir/status" 30 || { echo "FAIL: the run did not end"; return 1; }
    echo "run: $((($(date +%s%N) - start) / 1000000)) ms, exit status $(cat "$dir/status")"
    sleep 0.5
    shoot "$display" "$dir/end.png" end "$dir/end.screen" true
    # The window with its frame, for the docs.
    local key value x y width height extents
    while IFS=: read -r key value; do
        case $key in
            *"Absolute upper-left X") x=$value ;; *"Absolute upper-left Y") y=$value ;;
            *Width) width=$value ;; *Height) height=$value ;;
        esac
    done < <(DISPLAY=$display xwininfo -id "$window")
    read -r -a extents < <(DISPLAY=$display xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    for state in running end; do
        cells crop "$dir/$state.png" "$shots/$emulator-$size-$state.png" $((x - extents[0])) $((y - extents[2])) \
            $((width + extents[0] + extents[1])) $((height + extents[2] + extents[3]))
    done
    echo "title: $window_title"
    stop "$dir"
}

for size in 80x25 default; do
    rehearse "$size" > "$work/$size.log" 2>&1 &
done
wait
for size in 80x25 default; do
    echo "== $emulator $size"
    cat "$work/$size.log"
    failures=$((failures + $(grep -c '^FAIL' "$work/$size.log")))
done
finish
