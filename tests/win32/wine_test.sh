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

finish
