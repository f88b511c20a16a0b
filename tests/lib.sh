# shellcheck shell=bash
# What the end-to-end tests share: counting failures, the note text, and
# the texts, redirected output and screen a run leaves. Sourced, after
# `set -u`.
# shellcheck disable=SC2034 # the variables are for the tests that source this

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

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
expected_screen() {
    local height=$1 u=$2 rows=() i; shift 2
    local names=("$@") k=$#
    for ((i = 0; i < height; i++)); do rows[i]=""; done
    put() { (($1 >= 0)) && rows[$1]=$2; }
    if ((height > 25)); then
        # The counter stays on line 25; each later name is written on the
        # line below it, over the one before.
        put 3 "$title"
        put 4 "$rule"
        put 6 "$(umlaut "$beta" "$u")"
        put 8 "Das Verzeichnis wird komprimiert."
        put 10 "${names[0]}"
        put 24 "                   119 %"
        local over=""
        for ((i = 1; i < k; i++)); do over="${names[i]}${over:${#names[i]}}"; done
        put 25 "$over"
        put 28 "$(umlaut "$closing" "$u")"
    else
        # The counter stands on the bottom line; every later line break scrolls.
        local bottom=$((height - 1)) scrolls=$((k - 1 + 6))
        put $((3 - scrolls)) "$title"
        put $((4 - scrolls)) "$rule"
        put $((6 - scrolls)) "$(umlaut "$beta" "$u")"
        put $((8 - scrolls)) "Das Verzeichnis wird komprimiert."
        put $((10 - scrolls)) "${names[0]}"
        put $((bottom - scrolls)) "                   119 %"
        for ((i = 1; i < k; i++)); do
            put $((bottom - (k - 1 - i) - 6)) "$(printf '%-19s119 %%' "${names[i]}")"
        done
        put $((bottom - 2)) "$(umlaut "$closing" "$u")"
    fi
    printf '%s\n' "${rows[@]}"
}

# What --version and --help print, line by line (ASCII).
version_line="quibrax $version"
usage_lines=("Usage: quibrax  (no arguments)"
             "An April Fool's prank: fakes compressing this directory for an hour,"
             "then leaves the note LIESMICH.QBX. Ctrl-C stops it."
             "Manual: man 6 quibrax, or README.TXT.")

# Ends the test: the count of failures decides the status.
finish() {
    if ((failures)); then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "all passed"
}
