#!/usr/bin/env bash
# Runs its arguments as a timing-sensitive test, for scripts/test.sh: once
# no heavy step (a build, a fuzzer) holds the lock QUIBRAX_HEAVY_LOCK, and
# in one of QUIBRAX_TIMED_SLOTS slots, so that no more of them run side by
# side than the cores allow. Without the lock it runs them at once.
set -u
lock=${QUIBRAX_HEAVY_LOCK:-}
[[ -n $lock ]] || exec "$@"
slots=${QUIBRAX_TIMED_SLOTS:-1}
# Every heavy step holds the lock shared from the start: this waits for all.
flock -x "$lock" true
while :; do
    for ((slot = 0; slot < slots; slot++)); do
        exec {fd}> "$lock.slot$slot"
        if flock -n "$fd"; then
            # Closed for the test: nothing it leaves running keeps the slot.
            "$@" {fd}>&-
            exit
        fi
        exec {fd}>&-
    done
    sleep 0.2
done
