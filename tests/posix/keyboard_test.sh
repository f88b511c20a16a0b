#!/usr/bin/env bash
# The victim at the keyboard: the program ($1) in a tmux terminal, started
# from an interactive shell (dash, which leaves the terminal's settings as
# its jobs leave them, so that nothing is mended behind the program's back),
# typed at mid-run and ended every way a run ends. Typed keys never show,
# none becomes a command afterwards, and the terminal's settings (stty -g)
# are the same after the run as before it, and the user's while it is
# stopped. With standard input no terminal, or for --version and --help,
# the terminal, the signals and the core limit are not touched. As a
# container's first process (PID 1) the signals end it all the same. The
# runs wait for real (no faketime): a rehearsal's directory, whose big old
# note makes the hour a few seconds.
set -u
quibrax=$(realpath "$1")
command -v dash > /dev/null || { echo "skipped: needs dash, a shell that leaves the terminal alone"; exit 77; }
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
scratch_folder keys
own_tmux keys

# What the victim types mid-run: a word, a command with its Enter, half a
# line. None of it may show, and the command must never run.
typed_words=(hallo getippt halbe)
type_keys() {
    tmux -L "$socket" send-keys -t "$1" -l "hallo q"
    tmux -L "$socket" send-keys -t "$1" Enter
    tmux -L "$socket" send-keys -t "$1" -l "touch ../$1.getippt"
    tmux -L "$socket" send-keys -t "$1" Enter
    tmux -L "$socket" send-keys -t "$1" -l "halbe Zeile"
    sleep 0.3
}

# Fails where the screen of session $1 shows a typed word ($2 says when).
check_nothing_typed_shows() {
    local screen word
    screen=$(capture_screen "$1")
    for word in "${typed_words[@]}"; do
        [[ $screen == *"$word"* ]] && { fail "$1: '$word' shows on the screen $2"; printf '%s\n' "$screen"; return; }
    done
}

# A directory whose run waits about $2 seconds: 12 KiB of files beside an
# old note that is cut at the start but counts with its old size.
rehearsal() {
    mkdir -p "$1" && truncate -s 4K "$1/ANGEBOT.XLS" && truncate -s 8K "$1/Urlaub.zip"
    truncate -s $((12 * 3600 / $2))K "$1/LIESMICH.QBX"
}

# The victim's shell starts the program as a job of its own, in a script
# that notes the terminal's settings before and after it, its status and
# its process id. Ctrl-C and Ctrl-\ reach the script too: it goes on.
cat > "$work/victim.sh" <<'EOF'
# A wrapper that Ctrl-C ends at once: the shell takes the terminal back
# before the program's handler has run.
if [ "$2" != wrapped ]; then trap : INT QUIT; fi
stty -g > "../$2.before"
if [ "$2" = ctrl-backslash ]; then ulimit -c unlimited; fi
if [ "$2" = sigpipe ]; then
    { sh -c 'echo $$ > "$0"; exec "$1"' "../$2.pid" "$1"; echo $? > "../$2.rc"; } | true
else
    sh -c 'echo $$ > "$0"; exec "$1"' "../$2.pid" "$1"; echo $? > "../$2.rc"
fi
stty -g > "../$2.after"
EOF

# Waits for the shell's prompt at the end of the last line of session $1
# (after a name where a signal cut the run mid-line), nothing after it.
prompt_shows() { [[ $(capture_screen "$1" | sed '/^$/d' | tail -1) == *'$' ]]; }
wait_for_prompt() { wait_until 10 prompt_shows "$1"; }

# Settings $1 (stty -g) with echo off (ECHO and ECHONL out of the local
# flags, the fourth field), as the run should have them.
quiet_settings() {
    local fields
    IFS=: read -ra fields <<< "$1"
    fields[3]=$(printf '%x' $((0x${fields[3]} & ~0x48)))
    (IFS=:; printf '%s' "${fields[*]}")
}

# Whether process $1 is stopped.
stopped() { [[ $(awk '{print $3}' "/proc/$1/stat" 2> /dev/null) == T ]]; }

# True once the terminal $1 has settings $2 (stty -g), polled for 10 s.
settings_are() { [[ $(stty -g < "$1") == "$2" ]]; }
wait_for_settings() { wait_until 10 settings_are "$1" "$2"; }

# case:status: how the run ends, and the exit status the shell sees.
cases=(closing:78 ctrl-c:130 ctrl-backslash:131 sigterm:143 sighup:129 sigpipe:141 empty:255 ctrl-z:78 background:78
       sigstop:130 wrapped:130)
# One case, in a tmux session of its own.
play() {
    local row=$1 name status dir job tty quiet pid size
    name=${row%:*} status=${row#*:} dir=$work/$name
    case $name in
        empty) mkdir -p "$dir/sub" ;;
        closing | sigpipe | ctrl-z | background) rehearsal "$dir" 6 ;;
        *) rehearsal "$dir" 600 ;;
    esac
    tmux -L "$socket" new-session -d -s "$name" -x 80 -y 25 -c "$dir" "env -u ENV PS1='$ ' LANG=C.UTF-8 dash -i"
    wait_for_prompt "$name" || { fail "$name: no prompt"; return; }
    job="sh ../victim.sh '$quibrax' $name"
    [[ $name == background ]] && job+=" &"
    tmux -L "$socket" send-keys -t "$name" "$job" Enter
    wait_for_file "$work/$name.before" 10 || { fail "$name: the job did not start"; return; }
    tty=$(tmux -L "$socket" display -p -t "$name" '#{pane_tty}')
    quiet=$(quiet_settings "$(cat "$work/$name.before")")
    case $name in
        empty) ;;
        background)
            # Started in the background the run leaves the terminal to the
            # shell in front (and is not stopped for touching it), until fg.
            wait_for_screen "$name" "Das Verzeichnis wird komprimiert." 10 || fail "$name: the run did not start"
            sleep 0.5
            ! stopped "$(cat "$work/$name.pid")" || fail "$name: stopped in the background"
            [[ $(stty -g < "$tty") == "$(cat "$work/$name.before")" ]] || fail "$name: the terminal changed from the background"
            tmux -L "$socket" send-keys -t "$name" fg Enter
            wait_for_settings "$tty" "$quiet" || fail "$name: after fg the settings are $(stty -g < "$tty"), not $quiet"
            type_keys "$name"
            check_nothing_typed_shows "$name" "after fg" ;;
        *)
            # Echo off, all else as it was: Ctrl-C, Ctrl-\ and Ctrl-Z work.
            wait_for_settings "$tty" "$quiet" || fail "$name: mid-run the settings are $(stty -g < "$tty"), not $quiet"
            # Keys typed before a stop no handler sees stay for the shell.
            if [[ $name != sigstop ]]; then
                type_keys "$name"
                check_nothing_typed_shows "$name" mid-run
            fi ;;
    esac
    pid=$(cat "$work/$name.pid")
    case $name in
        ctrl-c) tmux -L "$socket" send-keys -t "$name" C-c ;;
        wrapped)
            # Only the settings tell: the wrapper notes nothing more.
            tmux -L "$socket" send-keys -t "$name" C-c
            wait_for_prompt "$name" && sleep 0.5
            stty -g < "$tty" > "$work/$name.after"
            echo 130 > "$work/$name.rc" ;;
        sigstop)
            # A stop no handler sees, then bg: continued in the background,
            # the run puts the user's settings back (the shell in front,
            # dash, left the run's); after fg they are the run's again.
            kill -STOP -- "-$(ps -o pgid= "$pid" | tr -d ' ')"
            wait_for_prompt "$name" || fail "$name: no prompt after the stop"
            tmux -L "$socket" send-keys -t "$name" bg Enter
            wait_for_settings "$tty" "$(cat "$work/$name.before")" ||
                fail "$name: continued in the background, the settings are $(stty -g < "$tty")"
            tmux -L "$socket" send-keys -t "$name" fg Enter
            wait_for_settings "$tty" "$quiet" || fail "$name: after fg the settings are $(stty -g < "$tty")"
            type_keys "$name"
            check_nothing_typed_shows "$name" "after fg"
            tmux -L "$socket" send-keys -t "$name" C-c ;;
        ctrl-backslash) tmux -L "$socket" send-keys -t "$name" 'C-\' ;;
        sigterm) kill -TERM "$pid" ;;
        sighup) kill -HUP "$pid" ;;
        ctrl-z)
            tmux -L "$socket" send-keys -t "$name" C-z
            wait_for_prompt "$name" || fail "$name: Ctrl-Z gave no prompt"
            # The test's own wrappers in the job stop first, and the shell
            # may show its prompt before the run itself is through with
            # its stop.
            wait_until 10 stopped "$pid" || fail "$name: Ctrl-Z did not stop the run"
            # Stopped, the settings are the user's; typed keys went nowhere.
            tmux -L "$socket" send-keys -t "$name" "stty -g > ../$name.stopped" Enter
            wait_for_file "$work/$name.stopped" 5
            [[ $(cat "$work/$name.stopped") == "$(cat "$work/$name.before")" ]] ||
                fail "$name: while stopped the settings are not the user's"
            [[ -e $work/$name.getippt ]] && fail "$name: what was typed ran as a command at the stop"
            tmux -L "$socket" send-keys -t "$name" fg Enter
            sleep 0.5
            type_keys "$name"
            check_nothing_typed_shows "$name" "after fg" ;;
    esac
    wait_for_file "$work/$name.after" 20 || { fail "$name: the run did not end"; return; }
    wait_for_prompt "$name" || { fail "$name: no prompt after the run"; capture_screen "$name"; }
    sleep 0.3  # for whatever the shell might still read and run
    [[ $(cat "$work/$name.rc") == "$status" ]] || fail "$name: exit status $(cat "$work/$name.rc"), not $status"
    [[ $(cat "$work/$name.after") == "$(cat "$work/$name.before")" ]] ||
        fail "$name: the settings after the run differ: $(cat "$work/$name.before") before, $(cat "$work/$name.after") after"
    check_nothing_typed_shows "$name" "after the run"
    [[ -e $work/$name.getippt ]] && fail "$name: what was typed ran as a command after the run"
    if [[ $name != empty ]]; then
        # Whole copies of the note only, however the run ended.
        size=$(stat -c %s "$dir/LIESMICH.QBX")
        ((size > 0 && size % 15 == 0)) || fail "$name: the note holds $size bytes"
        check_note "$name" $((size / 15)) "$dir/LIESMICH.QBX"
    fi
    # Ctrl-\ leaves no core file, even where core files are allowed.
    if [[ $name == ctrl-backslash ]]; then
        [[ -z $(find "$dir" -name 'core*') ]] || fail "$name: a core file was left: $(ls "$dir")"
        [[ $(cat /proc/sys/kernel/core_pattern) == '|'* ]] &&
            echo "note: core files go to $(cat /proc/sys/kernel/core_pattern), not the directory"
    fi
}

# The cases side by side, each a process of its own whose status says
# whether it failed; their output in turn.
pids=()
for row in "${cases[@]}"; do
    (play "$row"; exit $((failures > 0))) > "$work/${row%:*}.log" 2>&1 &
    pids+=($!)
done
for i in "${!cases[@]}"; do
    wait "${pids[i]}" || failures=$((failures + 1))
    cat "$work/${cases[i]%:*}.log"
done

# The terminal untouched where the program is no prank run: standard input
# no terminal (a pipe, /dev/null, closed), or the answers. The system calls
# that would change the terminal, the signals or the core limit, traced.
dir=$work/untouched && mkdir -p "$dir" && : > "$dir/a"
for name in pipe null closed version help; do
    trace="strace -f -o ../$name.trace -e trace=execve,ioctl,rt_sigaction,prlimit64"
    case $name in
        pipe) run="true | $trace '$quibrax'" ;;
        null) run="$trace '$quibrax' < /dev/null" ;;
        # Closed under strace, whose trace file would take the descriptor.
        closed) run="$trace sh -c 'exec \"\$0\" <&-' '$quibrax'" ;;
        # AddressSanitizer's runtime (preset posix-sanitize) sets the core
        # limit itself unless told not to.
        version | help) run="ASAN_OPTIONS=disable_coredump=0 $trace '$quibrax' --$name" ;;
    esac
    run_in_tmux "$name" 25 "$work/$name.rc" "cd '$dir' && $run; echo \$? > ../$name.rc" 10 || { fail "$name: did not end"; continue; }
    # The program's own calls: those after the last exec (a shell or a
    # wrapper may come first).
    awk '/execve\(.* = 0$/ {n = 0; next} {seen[n++] = $0} END {for (i = 0; i < n; i++) print seen[i]}' \
        "$work/$name.trace" > "$work/$name.own"
    changes=$(grep -E 'TCSETS|TCFLSH' "$work/$name.own")
    [[ -z $changes ]] || fail "$name: the terminal was changed: $changes"
    case $name in
        version | help)
            [[ $(cat "$work/$name.rc") == 0 ]] || fail "$name: exit status $(cat "$work/$name.rc")"
            changes=$(grep -E 'rt_sigaction\(SIG(HUP|INT|QUIT|PIPE|TERM|TSTP|CONT), \{sa_handler=0x|RLIMIT_CORE, \{' "$work/$name.own")
            [[ -z $changes ]] || fail "$name: signals or limits were changed: $changes" ;;
        *)
            [[ $(cat "$work/$name.rc") == 78 ]] || fail "$name: exit status $(cat "$work/$name.rc")"
            grep -q 'rt_sigaction(SIGINT, {' "$work/$name.own" || fail "$name: no signal handled" ;;
    esac
done

# A signal ignored when the run starts stays ignored (nohup, a shell's
# background job): SIGHUP goes by, SIGPIPE too, and the run goes on.
dir=$work/nohup && rehearsal "$dir" 600
(cd "$dir" && exec sh -c "trap '' HUP; exec '$quibrax'" > /dev/null) & pid=$!
for ((i = 0; i < 50; i++)); do [[ $(awk '/^SigCgt/ {print $2}' "/proc/$pid/status") != 0000000000000000 ]] && break; sleep 0.1; done
kill -HUP "$pid" && sleep 0.5
kill -0 "$pid" 2> /dev/null || fail "SIGHUP ignored: it ended the run"
kill -TERM "$pid"; wait "$pid"; rc=$?
[[ $rc == 143 ]] || fail "SIGHUP ignored: SIGTERM then gave status $rc, not 143"
dir=$work/nopipe && rehearsal "$dir" 2
(cd "$dir" && sh -c "trap '' PIPE; '$quibrax'; echo \$? > ../nopipe.rc" | true)
[[ $(cat "$work/nopipe.rc") == 78 ]] || fail "SIGPIPE ignored: exit status $(cat "$work/nopipe.rc"), not 78"

# A container's first process (PID 1), which no signal without a handler
# reaches: each ends it with the status it gives elsewhere. In a PID
# namespace of its own, as root or root of a user namespace.
if unshare --user --map-root-user --pid --fork true 2> /dev/null; then
    for row in TERM:143 INT:130 HUP:129 QUIT:131; do
        signal=${row%:*} status=${row#*:} dir=$work/pid1_$signal
        rehearsal "$dir" 600
        # Started in the background, as the test may be itself, a script's
        # job ignores SIGINT and SIGQUIT: back to their default first.
        (cd "$dir" && exec env --default-signal=INT,QUIT unshare --user --map-root-user --pid --fork "$quibrax" \
            > /dev/null) & outer=$!
        # Once it handles signals.
        for ((i = 0; i < 50; i++)); do
            pid=$(pgrep -P "$outer") && [[ $(awk '/^SigCgt/ {print $2}' "/proc/$pid/status") != 0000000000000000 ]] && break
            sleep 0.1
        done
        grep -q '^NSpid:.*[[:space:]]1$' "/proc/$pid/status" || fail "PID 1: the program is not PID 1 of its namespace"
        kill -"$signal" "$pid"
        timeout 5 tail --pid="$outer" -f /dev/null || { fail "PID 1: SIG$signal did not end the run"; kill -KILL "$pid"; }
        wait "$outer"; rc=$?
        [[ $rc == "$status" ]] || fail "PID 1: SIG$signal gave status $rc, not $status"
    done
else
    echo "note: no PID namespace here (unshare): the first process's signals untried"
fi

finish
