#!/usr/bin/env bash
# quibrax.exe under Wine: in directories whose files get their DOS
# attributes from Wine's own attrib, with output redirected (checked byte
# for byte), and once on a console drawn in a real terminal (tmux), whose
# screen is captured. Listed files are empty, so no step waits, but for
# the 4 GiB file, whose first wait shows its size was read whole.
set -u
exe=$(realpath "$1")
work=$(mktemp -d /tmp/quibrax_wine_XXXXXX)
socket=quibrax_wine_$$
export WINEDEBUG=-all WINEPREFIX=${QUIBRAX_WINEPREFIX:-$work/prefix}
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
# shellcheck source=SCRIPTDIR/../cases.sh
source "$(dirname "$0")/../cases.sh"

wine wineboot -i > /dev/null 2>&1

# The adapter (see cases.sh): the cases in directories of the host, their
# attributes set and read by Wine's own attrib.
case_order_kept=0
case_mkdir() { mkdir -p "$work/$1"; }
case_put() { cat > "$work/$1"; }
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
case_status() { cat "$work/$1.rc"; }
case_output() { cat "$work/$1.out"; }
case_read() { cat "$work/$1" 2>/dev/null; }
case_is_dir() { [[ -d $work/$1 ]]; }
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

# A sparse file of exactly 4 GiB: its size is all in the high 32 bits,
# without which it would be empty and the run over at once. It waits.
mkdir -p "$work/HUGE"
truncate -s 4G "$work/HUGE/HUGE.BIN"
(cd "$work/HUGE" && exec wine "$exe" > "$work/HUGE.out") &
huge=$!
for ((i = 0; i < 300; i++)); do [[ -s $work/HUGE/LIESMICH.QBX ]] && break; sleep 0.1; done
sleep 1
if kill -0 "$huge" 2> /dev/null; then
    kill "$huge"
else
    fail "HUGE: the run ended at once, as if the 4 GiB file were empty"
fi
wait "$huge"

# The console's screen; its names in the host directory's order.
for row in "${cases[@]}"; do [[ $row == "SCREEN "* ]] && screen_row=$row; done
mapfile -t seen < <(tmux -L "$socket" capture-pane -p -t s)
order=("${seen[1]}")
for ((i = 16; i <= 18; i++)); do order+=("${seen[i]%%  *}"); done
[[ $(printf '%s\n' "${order[@]}" | sort | paste -sd ' ') == "$(case_listed "$screen_row" | sort | paste -sd ' ')" ]] ||
    fail "SCREEN: names ${order[*]}"
printf '%s\n' "${seen[@]}" > "$work/SCREEN.txt"
check_screen SCREEN "$work/SCREEN.txt" 25 ü "${order[@]}"

finish
