#!/usr/bin/env bash
# One libFuzzer target for a while ($3 seconds, 20 unless told), from its
# committed seeds ($2). New inputs go to a scratch corpus; an input that
# crashes or hangs is kept beside the seeds, so that every later run tries
# it first, and the run fails.
set -u
fuzzer=$1 seeds=$2 seconds=${3:-20}
scratch=$(mktemp -d /tmp/quibrax_fuzz_XXXXXX)
trap 'rm -rf "$scratch"' EXIT
"$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=1024 -print_final_stats=1 \
    -artifact_prefix="$seeds/" "$scratch" "$seeds"
