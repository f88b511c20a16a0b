#!/usr/bin/env bash
# Keys typed at a run of QUIBRAX.COM mid-wait in DOSBox-X (tests/dos/dosboxx,
# WebAssembly under Node), whose BIOS, unlike DOSBox 0.74's, makes
# Ctrl+Pause a Ctrl-Break: each key that ends a run, after other keys, ends
# it within a second, "^C" after the name, with exit status 0, and the keys
# typed before it never reach the prompt. 77 where the machine cannot run
# it.
set -u
bin=$(realpath "$1")
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/../lib.sh
source "$here/../lib.sh"
# shellcheck source=SCRIPTDIR/dosbox.sh
source "$here/dosbox.sh"
need_dosboxx
scratch_folder dosboxx_break

# The keys typed before (the runner's names, "-": none), the key that ends
# the run, what it is.
enders=('x        ctrl+c     x, then Ctrl-C'
        'esc      ctrl+c     Esc, then Ctrl-C'
        'a,b,c    ctrl+pause keys, then Ctrl-Break'
        '-        ctrl+pause Ctrl-Break')
# The emulated PC's files below $pc, the test's beside it.
pc=$work/pc
mkdir -p "$pc/c" "$pc/d" && cp "$bin/QUIBRAX.COM" "$pc/d" || exit 1
# One file that takes the whole hour.
head -c 5000 /dev/urandom > "$pc/c/C.DAT"
printf '%s\n' "[cpu]" "cputype=386" "core=normal" "cycles=max" "[mixer]" "nosound=true" \
    "[autoexec]" "mount c $pc/c" "mount d $pc/d" "c:" > "$pc/dosbox.conf"
# One step a line.
for row in "${enders[@]}"; do
    read -r before key _ <<< "$row"
    printf '%s\n' 'type d:\QUIBRAX.COM' "key enter" "seen Das Verzeichnis wird komprimiert. 10000" "sleep 1500"
    [[ $before == - ]] || echo "key ${before//,/ }"
    printf '%s\n' "mark" "key $key" "seen ^C 1000" "sleep 500" "type if errorlevel 1 echo NOT-0" "key enter"
done > "$work/script"
# The runner's sign that the autoexec is done.
printf '%s\n' "type echo QUIBRAX-DOSBOX-X-DONE" "key enter" >> "$work/script"
sed -i '1i sleep 1500' "$work/script"

node "$here/dosboxx/dosboxx.cjs" "$pc" 120 "$work/script" > "$work/out" 2>&1
ran=$?
mapfile -t took < <(sed -n 's/^seen ^C after \([0-9]*\) ms$/\1/p' "$work/out")
i=0
for row in "${enders[@]}"; do
    read -r _ _ what <<< "$row"
    echo "$what: the run ended ${took[i]:-?} ms after the key"
    i=$((i + 1))
done
((ran == 0)) || { cat "$work/out"; fail "DOSBox-X: $(grep '^dosboxx:' "$work/out" | head -1)"; }
log=$(tr -d '\r' < "$pc/dosbox.log")
# After each "^C" (and an empty line), the command typed next alone on
# the prompt's line.
[[ $(grep -cxF 'C.DAT^C' <<< "$log") == "${#enders[@]}" ]] || fail "not every run ended with 'C.DAT^C'"
after=$(awk '$0 == "C.DAT^C" { found = 1; next } found && $0 != "" { print; found = 0 }' <<< "$log" | sort -u)
[[ $after == 'C:\>if errorlevel 1 echo NOT-0' ]] || fail "the prompt held more than the command typed: $(cat -v <<< "$after")"
grep -qxF 'NOT-0' <<< "$log" && fail "a run ended with a status other than 0"
check_note "the runs" 1 "$pc/c/LIESMICH.QBX"

finish
