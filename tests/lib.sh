# shellcheck shell=bash
# What the end-to-end tests share: counting failures, the note text and
# the closing text. Sourced, after `set -u`.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

note="April, April!  "
closing="FEHLER! Bitte lesen Sie für weitere Informationen die Datei LIESMICH.QBX"

# The note text $1 times, as a note file of $1 listed entries holds it.
repeat() { local s="" i; for ((i = 0; i < $1; i++)); do s+=$note; done; printf '%s' "$s"; }

# Ends the test: the count of failures decides the status.
finish() {
    if ((failures)); then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "all passed"
}
