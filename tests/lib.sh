# shellcheck shell=bash
# What the end-to-end tests share: counting failures, the note text, and
# the texts, redirected output and screen a run leaves. Sourced, after
# `set -u`.
# shellcheck disable=SC2034 # the variables are for the tests that source this

# Once, however many of the shared files source it.
[[ -z ${lib_sourced:-} ]] || return 0
lib_sourced=1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Shell command $1 runs when the test ends, however it ends; the last
# given runs first (a scratch folder goes after what was started in it).
exit_steps=()
at_exit() { exit_steps=("$1" "${exit_steps[@]}"); trap run_exit_steps EXIT; }
run_exit_steps() { local step; for step in "${exit_steps[@]}"; do eval "$step"; done; }

# Sets work to a scratch folder of the test's own, /tmp/quibrax_$1_XXXXXX,
# removed when the test ends (kept where KEEP is set, to look into).
scratch_folder() {
    work=$(mktemp -d "/tmp/quibrax_$1_XXXXXX") || { echo "cannot make a scratch folder"; exit 1; }
    [[ -n ${KEEP:-} ]] || at_exit "rm -rf $(printf %q "$work")"
}

# A tmux server of the test's own ($socket, named after $1), ended with
# the test. tmux starts each pane's command with $SHELL, else the login
# shell, which for a system user such as nobody is nologin.
own_tmux() {
    socket=quibrax_$1_$$
    export SHELL=/bin/sh
    at_exit 'tmux -L "$socket" kill-server 2> /dev/null'
}

# Makes directory $1 holding the empty files $2... (a and b unless told),
# for a run whose note then holds one copy more.
victim() {
    local dir=$1 name; shift
    (($#)) || set -- a b
    mkdir -p "$dir" || return
    for name; do : > "$dir/$name" || return; done
}

note="April, April!  "
version=$(bash "$(dirname "${BASH_SOURCE[0]}")/../scripts/version.sh")
title="Quibrax $version  (C) Die Quibrax-Entwickler"
rule="--------------------------------------- Fraktalbasiertes Archivierungssystem"
beta="Dies ist eine BetaVersion und darf nur für Vorführzwecke verwendet werden!"
closing="FEHLER! Bitte lesen Sie für weitere Informationen die Datei LIESMICH.QBX"

# The note text $1 times, as a note file of $1 listed entries holds it.
repeat() { local s="" i; for ((i = 0; i < $1; i++)); do s+=$note; done; printf '%s' "$s"; }

# Text $1 with its u-umlauts written as $2 (the byte 0x81 in code page
# 437, 0xFC in Latin-1, "ue" where there is none).
umlaut() { local text=$1; printf '%s' "${text//ü/$2}"; }

# The output of a run that lists names $3..., redirected: line ends $1
# (LF, or CR LF as on DOS and Windows), u-umlauts as $2. With no names it
# is the banner alone, as a run with nothing to list writes it.
redirected_output() {
    local eol=$1 u=$2 name steps="" i; shift 2
    for ((i = 0; i < 120; i++)); do steps+="$i %   "; done
    printf '%s' "$eol$eol$eol$title$eol$rule$eol$eol"
    umlaut "$beta" "$u"
    printf '%s' "$eol${eol}Das Verzeichnis wird komprimiert.$eol"
    (($#)) || return 0
    for name; do printf '%s' "$eol$name$steps"; done
    printf '%s' "$eol$eol$eol$eol$(umlaut "$closing" "$u")$eol$eol"
}

# The screen a run that lists names $3... leaves on a cleared screen of 80
# columns and $1 lines, u-umlauts as $2: one line per row, trailing blanks
# cut, as tmux captures it.
expected_screen() { screen_of end "$@"; }
# The same screen mid-run, the last name being listed: its counter, which
# may stand at any step, left out.
running_screen() { screen_of running "$@"; }
screen_of() {
    local state=$1 height=$2 u=$3 rows=() printed=() i; shift 3
    local names=("$@") k=$#
    for ((i = 0; i < height; i++)); do rows[i]=""; done
    if ((height > 25)); then
        # The counter stays on line 25; each later name is written on the
        # line below it, over the one before.
        rows[3]=$title rows[4]=$rule rows[6]=$(umlaut "$beta" "$u")
        rows[8]="Das Verzeichnis wird komprimiert." rows[10]=${names[0]}
        [[ $state == running ]] || rows[24]="                   119 %"
        local over=""
        for ((i = 1; i < k; i++)); do over="${names[i]}${over:${#names[i]}}"; done
        rows[25]=$over
        [[ $state == running ]] || rows[28]=$(umlaut "$closing" "$u")
    else
        # The counter stands on the bottom line, each later name with its
        # own on the line below; every line break past the bottom scrolls
        # the lines as printed up by one.
        local bottom=$((height - 1)) scrolls=$((k - 1))
        printed[3]=$title printed[4]=$rule printed[6]=$(umlaut "$beta" "$u")
        printed[8]="Das Verzeichnis wird komprimiert." printed[10]=${names[0]}
        printed[bottom]="                   119 %"
        # Padded by characters (as the locale counts them), not bytes.
        local pad="                   "
        for ((i = 1; i < k; i++)); do printed[bottom + i]="${names[i]}${pad:${#names[i]}}119 %"; done
        if [[ $state == running ]]; then
            if ((k == 1)); then printed[bottom]=""; else printed[bottom + k - 1]=${names[k - 1]}; fi
        else
            printed[bottom + k + 3]=$(umlaut "$closing" "$u")
            scrolls=$((scrolls + 6))
        fi
        for ((i = 0; i < height; i++)); do rows[i]=${printed[i + scrolls]:-}; done
    fi
    printf '%s\n' "${rows[@]}"
}

# Fails unless the screen in file $2 is expected_screen $3... ($1 names
# the run); shows how they differ.
check_screen() {
    local what=$1 seen=$2; shift 2
    diff <(expected_screen "$@") "$seen" > "$seen.diff" ||
        { fail "$what: the screen differs (expected < > seen)"; cat -v "$seen.diff"; }
}

# Fails unless file $3, the note file of run $1 (or what a command reads
# of it: <(...)), holds the note text $2 times, byte for byte.
check_note() {
    local seen
    seen=$(mktemp)
    cat "$3" > "$seen" 2>/dev/null
    cmp -s "$seen" <(repeat "$2") || fail "$1: the note file holds '$(head -c 200 "$seen" | cat -v)'"
    rm -f "$seen"
}

# True once command $2... is, tried every tenth of a second for up to $1
# seconds.
wait_until() {
    local seconds=$1 i; shift
    for ((i = 0; i < seconds * 10; i++)); do "$@" && return 0; sleep 0.1; done
    "$@"
}

# True once file $1 is there and not empty, polled for up to $2 seconds.
wait_for_file() { wait_until "$2" test -s "$1"; }

# Runs shell command $4 in a terminal of 80 columns and $2 lines, tmux
# session $1 on the test's own server ($socket), kept open afterwards for
# its screen to be captured; true once the command has made file $3,
# waited for up to $5 seconds.
# shellcheck disable=SC2154 # socket is the test's own
run_in_tmux() {
    tmux -L "$socket" new-session -d -s "$1" -x 80 -y "$2" "$4; sleep 600"
    wait_for_file "$3" "$5"
}

# What tmux session $1 shows, one line per row.
capture_screen() { tmux -L "$socket" capture-pane -p -t "$1"; }

screen_shows() { capture_screen "$1" | grep -qF -- "$2"; }
# True once the screen of tmux session $1 shows text $2 (as it is, not a
# pattern), polled for up to $3 seconds.
wait_for_screen() { wait_until "$3" screen_shows "$1" "$2"; }

# What --version and --help print, line by line (ASCII). The usage's last
# line is the target's: where the manual is in what its download carries
# (a test adds it: usage_lines+=("${usage_manual[dos]}")).
version_line="quibrax $version"
usage_lines=("Usage: quibrax  (no arguments)"
             "An April Fool's prank: fakes compressing this directory for an hour,"
             "then leaves the note LIESMICH.QBX. Ctrl-C stops it.")
declare -gA usage_manual=([posix]="Manual: man 6 quibrax (from the tarball: man ./quibrax.6)."
                           [windows]="Manual: README.txt, in the zip beside quibrax.exe."
                           [dos]='Manual: DOC\QUIBRAX\README.TXT, in the FreeDOS package.')

# Ends the test: the count of failures decides the status.
finish() {
    if ((failures)); then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "all passed"
}
