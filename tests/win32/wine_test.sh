#!/usr/bin/env bash
# quibrax.exe under Wine: in directories whose files get their DOS
# attributes from Wine's own attrib, with output redirected (checked byte
# for byte), and once on a console drawn in a real terminal (tmux), whose
# screen is captured. Listed files are empty, so no step waits, but for
# the file over 4 GiB, whose wait shows its size was read whole.
set -u
exe=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../cases.sh
source "$(dirname "$0")/../cases.sh"
scratch_folder wine
own_tmux wine
export WINEDEBUG=-all WINEPREFIX=${QUIBRAX_WINEPREFIX:-$work/prefix}
usage_lines+=("${usage_manual[windows]}")

wine wineboot -i > /dev/null 2>&1

# The adapter (see cases.sh): the cases in directories of the host, their
# attributes set and read by Wine's own attrib.
host_cases
case_order_kept=0 case_slash_help=1 case_crlf=1
# Wine's attrib takes one attribute a call.
case_attrib() {
    local attribute
    for attribute in "${@:2}"; do (cd "$work/${1%/*}" && wine attrib "$attribute" "${1##*/}" > /dev/null) || return; done
}
case_run() {
    read_case "$1"
    if [[ $case_dir == SCREEN ]]; then
        # On a console in an 80x25 terminal.
        run_in_tmux s 25 "$work/SCREEN.rc" "cd '$work/SCREEN' && LANG=C.UTF-8 wine '$exe'; echo \$? > ../SCREEN.rc" 60 ||
            fail "SCREEN: the run did not end"
    else
        (cd "$work/$case_dir" && wine "$exe" extra arguments > "$work/$case_dir.out"); echo $? > "$work/$case_dir.rc"
    fi
}
case_attributes() { (cd "$work/${1%/*}" && wine attrib "${1##*/}") | sed 's/[A-Z]:\\.*//' | tr -cd 'RHS'; }

run_cases
# A Unix symbolic link and a hard link at the note's name, both to a file
# outside: Wine shows them as plain files, and neither target may change.
make_case "SYMLINK 78 - A.TXT"
: > "$work/symlink_target" && ln -s "$work/symlink_target" "$work/SYMLINK/LIESMICH.QBX"
make_case "HARDLINK 78 - A.TXT"
: > "$work/hardlink_target" && ln "$work/hardlink_target" "$work/HARDLINK/LIESMICH.QBX"
for dir in SYMLINK HARDLINK; do case_run "$dir"; done

check_cases
for dir in SYMLINK HARDLINK; do
    [[ $(case_status "$dir") == 78 ]] || fail "$dir: exit status $(case_status "$dir"), not 78"
    target=$work/${dir,,}_target
    [[ ! -s $target ]] || fail "$dir: the file outside was written: '$(cat "$target")'"
done
[[ -L $work/SYMLINK/LIESMICH.QBX ]] || fail "SYMLINK: the link is gone"

# A sparse file over 4 GiB beside a small one (1 MiB) that the listing
# gives first, on a console (redirected, nothing is written until the
# end). Their sizes read whole (high 32 bits and low), the big one's share
# is nearly all of 30,000 ms, the small one's 7 ms: the small one's
# counter runs through at once, the big one's first value is half a
# minute away. The small one gets a name that comes first both in the
# file system's order and in the alphabet (Wine sorts, as NTFS does).
mkdir -p "$work/HUGE"
truncate -s $((4 << 30 | 1 << 20)) "$work/HUGE/HUGE.BIN"
for ((i = 0; i < 50; i++)); do
    small=A$i.BIN
    head -c $((1 << 20)) /dev/zero > "$work/HUGE/$small"
    [[ $(find "$work/HUGE" -mindepth 1 -printf '%f\n' | head -1) == "$small" ]] && break
    rm "$work/HUGE/$small"
done
tmux -L "$socket" new-session -d -s huge -x 80 -y 25 "cd '$work/HUGE' && LANG=C.UTF-8 wine '$exe'; sleep 600"
wait_for_screen huge HUGE.BIN 20 || fail "HUGE: the big file was never listed"
# Nothing to watch for: two seconds in which the big one may show no counter.
sleep 2
# The small one listed, then the big one; the small one's last value
# scrolled up from line 25 by the big one's name, which has none yet.
mapfile -t seen < <(capture_screen huge)
[[ $(printf '%s\n' "${seen[@]}" | grep BIN | tr '\n' ' ') == "$small HUGE.BIN " ]] ||
    fail "HUGE: listed $(printf '%s\n' "${seen[@]}" | grep BIN | tr '\n' ' ')"
[[ ${seen[23]-} == "$(printf '%19s' '')119 %" ]] || fail "HUGE: line 24 is '${seen[23]-}', not the small file's 119 %"
[[ ${seen[24]-} == HUGE.BIN ]] || fail "HUGE: line 25 is '${seen[24]-}', not the big file waiting"
tmux -L "$socket" kill-session -t huge

# The console's screen; its names in the host directory's order.
for row in "${cases[@]}"; do [[ $row == "SCREEN "* ]] && screen_row=$row; done
mapfile -t seen < <(capture_screen s)
order=("${seen[1]}")
for ((i = 16; i <= 18; i++)); do order+=("${seen[i]%%  *}"); done
[[ $(printf '%s\n' "${order[@]}" | sort | paste -sd ' ') == "$(case_listed "$screen_row" | sort | paste -sd ' ')" ]] ||
    fail "SCREEN: names ${order[*]}"
printf '%s\n' "${seen[@]}" > "$work/SCREEN.txt"
check_screen SCREEN "$work/SCREEN.txt" 25 ü "${order[@]}"

# Names of 19 columns and more on the console: cut to 18, so column 19
# stays blank before the counter at column 20. A.TXT comes first in any
# order, so each long name has its counter on its line.
mkdir -p "$work/LONG" && : > "$work/LONG/A.TXT"
declare -A long_shown=(["exactly_19_columns_"]="exactly_19_column~" ["Urlaubsfotos_2024.zip"]="Urlaubsfotos_~.zip")
for name in "${!long_shown[@]}"; do : > "$work/LONG/$name"; done
run_in_tmux long 25 "$work/LONG.rc" "cd '$work/LONG' && LANG=C.UTF-8 wine '$exe'; echo \$? > ../LONG.rc" 60 ||
    fail "LONG: the run did not end"
mapfile -t seen < <(capture_screen long)
for name in "${!long_shown[@]}"; do
    printf '%s\n' "${seen[@]}" | grep -qxF "${long_shown[$name]} 119 %" ||
        { fail "LONG: no line '${long_shown[$name]} 119 %' for $name"; printf '%s\n' "${seen[@]}"; }
done

# --- The command line (see cases.sh), redirected; then the answers on a
# console.
case_run_line() {
    local words
    read -ra words <<< "$2"
    (cd "$work/$1" && wine "$exe" "${words[@]}" > "$work/$1.out"); echo $? > "$work/$1.rc"
}
run_arg_cases
check_arg_cases
# Output that cannot be written: to /dev/full, then closed.
case_run_unwritten() {
    local words
    read -ra words <<< "$2"
    rm -f "$work/$1/LIESMICH.QBX"  # the last pass's: its size would count
    if [[ $unwritten == closed ]]; then
        (cd "$work/$1" && wine "$exe" "${words[@]}" >&-)
    else
        (cd "$work/$1" && wine "$exe" "${words[@]}" > /dev/full)
    fi
    echo $? > "$work/$1.rc"
}
for unwritten in full closed; do
    run_unwritten_cases
    check_unwritten_cases
done
check_answers_on_console "wine '$exe'" 60
# --- end of the command line

# --- cls in Wine's cmd, in an 80x25 terminal: "cls & quibrax.exe" clears
# the screen and runs the program at once, the banner's first lines at the
# top; "cls" and then "quibrax.exe" leaves the command typed above the
# banner. Each directory's one file waits 30 s before its first counter.
mkdir -p "$work/bin" && cp "$exe" "$work/bin/quibrax.exe"
# Types $2 at session $1's prompt (Wine's console echoes it late), then Return.
type_at() { tmux -L "$socket" send-keys -t "$1" -l "$2" && wait_for_screen "$1" ">$2" 20 && tmux -L "$socket" send-keys -t "$1" Enter; }
for dir in CLSAND CLSTHEN; do
    mkdir -p "$work/$dir" && head -c 1000 /dev/zero > "$work/$dir/A.DAT"
    tmux -L "$socket" new-session -d -s "$dir" -x 80 -y 25 "cd '$work/$dir' && LANG=C.UTF-8 wine cmd; sleep 600"
done
program='..\bin\quibrax.exe'
{ wait_for_screen CLSAND 'CLSAND>' 60 && type_at CLSAND "cls & $program"; } || fail "CLSAND: cmd took no command"
prompt="Z:${work//\//\\}\\CLSTHEN>"
if wait_for_screen CLSTHEN 'CLSTHEN>' 60 && type_at CLSTHEN cls; then
    # Wine's cmd prompts on the cleared screen's second line.
    prompt_at_top() { [[ $(capture_screen CLSTHEN | head -2) == $'\n'"$prompt" ]]; }
    wait_until 20 prompt_at_top
    type_at CLSTHEN "$program" || fail "CLSTHEN: cmd took no command after cls"
else
    fail "CLSTHEN: cmd took no command"
fi
for dir in CLSAND CLSTHEN; do
    wait_for_screen "$dir" A.DAT 60 || { fail "$dir: the run did not start"; continue; }
    capture_screen "$dir" > "$work/$dir.txt"
    tmux -L "$socket" send-keys -t "$dir" C-c
done
diff <(running_screen 25 ü A.DAT) "$work/CLSAND.txt" || fail "CLSAND: the screen is not the banner's from the top"
diff <(printf '\n%s\n' "$prompt$program"; running_screen 25 ü A.DAT | head -23) "$work/CLSTHEN.txt" ||
    fail "CLSTHEN: not the command typed above the banner"
# --- end of cls

# Wine's console gives every character one cell, wide ones too: the
# counter after a name of wide characters is placed by its characters, not
# its cells, and so lands as much further right in the terminal as the name
# is wider than it is long (on Windows' own console it does not).
mkdir -p "$work/WIDE" && : > "$work/WIDE/A.TXT" && : > "$work/WIDE/がくせい.txt" && : > "$work/WIDE/ねこ.txt"
run_in_tmux wide 25 "$work/WIDE.rc" "cd '$work/WIDE' && LANG=C.UTF-8 wine '$exe'; echo \$? > ../WIDE.rc" 60 ||
    fail "WIDE: the run did not end"
pinned=0
while IFS= read -r line; do
    name=${line%% *}
    [[ $name == *.txt && $line == *"119 %" ]] || continue
    pinned=$((pinned + 1))
    length=$(LC_ALL=C.UTF-8; echo "${#name}")  # in characters, whatever the test's locale
    [[ $line == "$name$(printf '%*s' $((19 - length)) '')119 %" ]] || fail "WIDE: the line '$line'"
done < <(capture_screen wide)
((pinned)) || fail "WIDE: no name of wide characters beside its counter"
# --- end of wide names

# --- Keys typed mid-run, Ctrl-C, and the display kept on. Each run's one
# file waits 120 x 19 ms: 10,000 bytes beside an old note of 15 MB (cut
# at the start, so its own steps do not wait).
keyed() { mkdir -p "$work/$1" && head -c 10000 /dev/zero > "$work/$1/A.DAT" && truncate -s 15000000 "$work/$1/LIESMICH.QBX"; }
typed='hallo q'
# Fails unless session $1's screen shows nothing of what was typed, and
# every counter stands alone at column 20 ($2 names the moment).
nothing_typed() {
    local line
    while IFS= read -r line; do
        [[ $line == *allo* || $line =~ %\ +[^\ ] || ($line == *%* && ! $line =~ ^.{19}[0-9]+\ %$) ]] &&
            fail "$1 $2: the line '$line'"
    done < <(capture_screen "$1")
}
# Started from Wine's cmd: never shown, and nothing of it at cmd's prompt
# after the end, where the console would hand it to cmd as its next command.
keyed KEYCMD
tmux -L "$socket" new-session -d -s KEYCMD -x 80 -y 25 "cd '$work/KEYCMD' && LANG=C.UTF-8 wine cmd; sleep 600"
if wait_for_screen KEYCMD 'KEYCMD>' 60 && type_at KEYCMD "$program" && wait_for_screen KEYCMD ' %' 30; then
    tmux -L "$socket" send-keys -t KEYCMD -l "$typed"
    sleep 0.5
    nothing_typed KEYCMD mid-run
    wait_for_screen KEYCMD FEHLER 30 || fail "KEYCMD: the run did not end"
    # Wine's cmd draws its prompt, and what it reads, late.
    sleep 2
    [[ $(capture_screen KEYCMD | grep -v '^$' | tail -1) == "Z:${work//\//\\}\\KEYCMD>" ]] ||
        fail "KEYCMD: the prompt after the run holds '$(capture_screen KEYCMD | grep -v '^$' | tail -1)'"
else
    fail "KEYCMD: the run did not start from cmd"
fi
# Started at the Unix shell (Wine's console leaves the terminal echoing
# until input is asked for): never capture_screen, and the counter never moved.
keyed KEYRUN
tmux -L "$socket" new-session -d -s KEYRUN -x 80 -y 25 "cd '$work/KEYRUN' && LANG=C.UTF-8 wine '$exe'; echo \$? > ../KEYRUN.rc; sleep 600"
if wait_for_screen KEYRUN ' %' 30; then
    tmux -L "$socket" send-keys -t KEYRUN -l "$typed"
    sleep 0.5
    nothing_typed KEYRUN mid-run
    wait_for_file "$work/KEYRUN.rc" 30 || fail "KEYRUN: the run did not end"
    nothing_typed KEYRUN "at the end"
    [[ $(cat "$work/KEYRUN.rc") == 78 ]] || fail "KEYRUN: exit status $(cat "$work/KEYRUN.rc"), not 78"
else
    fail "KEYRUN: the run did not start"
fi
# Keys, then Ctrl-C: it ends the run as ever (Wine's status for it is 0),
# and what was typed is dropped first (Wine's console traces the flush
# before the system's handler ends the process). The terminal's SIGINT
# reaches the shell too: bash, as a user's shell, waits to see how the
# program ended (sh would end at once).
keyed KEYBREAK
tmux -L "$socket" new-session -d -s KEYBREAK -x 80 -y 25 "bash -c $(printf %q \
    "cd '$work/KEYBREAK' && LANG=C.UTF-8 WINEDEBUG=trace+console wine '$exe' 2> ../KEYBREAK.log; echo \$? > ../KEYBREAK.rc"); sleep 600"
if wait_for_screen KEYBREAK ' %' 30; then
    tmux -L "$socket" send-keys -t KEYBREAK -l "$typed"
    sleep 0.3
    tmux -L "$socket" send-keys -t KEYBREAK C-c
    wait_for_file "$work/KEYBREAK.rc" 5 || fail "KEYBREAK: Ctrl-C did not end the run"
    [[ $(cat "$work/KEYBREAK.rc" 2>/dev/null) == 0 ]] || fail "KEYBREAK: exit status $(cat "$work/KEYBREAK.rc" 2>/dev/null)"
    nothing_typed KEYBREAK "after Ctrl-C"
    grep -m1 -e 'console_input_ioctl flush' -e 'Terminating process' "$work/KEYBREAK.log" | grep -q flush ||
        fail "KEYBREAK: no flush of the typed keys before the end"
else
    fail "KEYBREAK: the run did not start"
fi
# The display and the machine kept awake from before the listing to after
# the last wait, then let go: Wine traces each SetThreadExecutionState
# (ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED, then
# ES_CONTINUOUS alone) with the time, in seconds.
keyed AWAKE
(cd "$work/AWAKE" && WINEDEBUG=+timestamp,warn+ntdll wine "$exe" > /dev/null 2> ../AWAKE.log)
mapfile -t states < <(sed -n 's/^\([0-9.]*\):.*NtSetThreadExecutionState (\(0x[0-9a-f]*\),.*/\1 \2/p' "$work/AWAKE.log")
if [[ ${#states[@]} == 2 && ${states[0]#* } == 0x80000003 && ${states[1]#* } == 0x80000000 ]]; then
    held=$(awk -v a="${states[0]% *}" -v b="${states[1]% *}" 'BEGIN { printf "%d", (b - a) * 1000 }')
    echo "AWAKE: the display held for $held ms, around 2280 ms of waits"
    ((held >= 2280)) || fail "AWAKE: held for $held ms only, not the run's 2280 ms of waits"
else
    fail "AWAKE: the execution states set were: ${states[*]}"
fi
# --- end of the keys

finish
