#!/usr/bin/env bash
# quibrax.exe under Wine: in directories whose files get their DOS
# attributes from Wine's own attrib, with output redirected (checked byte
# for byte), and once on a console drawn in a real terminal (tmux), whose
# screen is captured. Listed files are empty, so no step waits, but for
# the file over 4 GiB, whose wait shows its size was read whole.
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

# Makes the directory of row $1, its entries in order, their attributes
# set by Wine's own attrib.
make_case() {
    local entry dir attribute
    read_case "$1"
    dir=$work/$case_dir
    mkdir -p "$dir"
    for entry in "${case_entries[@]}"; do
        read_entry "$entry"
        if [[ $entry_kind == dir ]]; then
            mkdir "$dir/$entry_name"
        else
            if ((entry_size >= 0)); then head -c "$entry_size" /dev/zero; else printf '%s' "$entry_text"; fi > "$dir/$entry_name"
        fi
        # Wine's attrib takes one attribute a call.
        for attribute in "${entry_attributes[@]}"; do (cd "$dir" && wine attrib "$attribute" "$entry_name" > /dev/null); done
    done
}
run_in() { (cd "$work/$1" && wine "$exe" extra arguments > "$work/$1.out"); echo $? > "$work/$1.rc"; }
attributes() { (cd "$work/$1" && wine attrib "$2") | sed 's/[A-Z]:\\.*//' | tr -cd 'RHS'; }
check_rc() { [[ $(cat "$work/$1.rc") == "$2" ]] || fail "$1: exit status $(cat "$work/$1.rc"), not $2"; }
check_note() { [[ $(cat "$work/$1/LIESMICH.QBX" 2>&1) == "$2" ]] || fail "$1: note file holds '$(cat "$work/$1/LIESMICH.QBX" 2>&1)'"; }
check_attributes() { [[ $(attributes "$1" "$2") == "$3" ]] || fail "$1/$2: attributes '$(attributes "$1" "$2")', not '$3'"; }
# The names a run listed, in its order, from its redirected output.
listed() { tr '\r' '\n' < "$work/$1.out" | sed -n 's/^\(.*[^ ]\)0 %   1 %   .*/\1/p'; }

for row in "${cases[@]}"; do
    make_case "$row"
    [[ $case_dir == SCREEN ]] || run_in "$case_dir"
done
# A Unix symbolic link and a hard link at the note's name, both to a file
# outside: Wine shows them as plain files, and neither target may change.
make_case "SYMLINK 78 - A.TXT"
: > "$work/symlink_target" && ln -s "$work/symlink_target" "$work/SYMLINK/LIESMICH.QBX"
make_case "HARDLINK 78 - A.TXT"
: > "$work/hardlink_target" && ln "$work/hardlink_target" "$work/HARDLINK/LIESMICH.QBX"
for dir in SYMLINK HARDLINK; do run_in "$dir"; done

# On a console in an 80x25 terminal.
tmux -L "$socket" new-session -d -s s -x 80 -y 25 \
    "cd '$work/SCREEN' && LANG=C.UTF-8 wine '$exe'; echo \$? > ../SCREEN.rc; sleep 600"
for ((i = 0; i < 600; i++)); do [[ -s $work/SCREEN.rc ]] && break; sleep 0.1; done

# Each directory against its row: the exit status, the note's copies,
# every attribute kept (a new note has none), the names listed (in the
# host directory's order) and the redirected output: CR LF line ends,
# u-umlaut 0x81 (code page 437).
for row in "${cases[@]}"; do
    read_case "$row"
    check_rc "$case_dir" "$case_status"
    if [[ $case_copies != - ]]; then
        check_note "$case_dir" "$(repeat "$case_copies")"
        ((case_old_note)) || check_attributes "$case_dir" LIESMICH.QBX ""
    elif ((!case_old_note)) && [[ -e $work/$case_dir/LIESMICH.QBX ]]; then
        fail "$case_dir: a note file was made"
    fi
    for entry in "${case_entries[@]}"; do
        read_entry "$entry"
        [[ -z $entry_letters ]] || check_attributes "$case_dir" "$entry_name" "$entry_letters"
    done
    [[ $case_dir == SCREEN ]] && screen_row=$row && continue
    [[ $(listed "$case_dir" | sort | tr '\n' ' ') == "$(case_listed "$row" | sort | tr '\n' ' ')" ]] ||
        fail "$case_dir: listed $(listed "$case_dir" | tr '\n' ' ')"
    mapfile -t names < <(listed "$case_dir")
    cmp -s <(redirected_output $'\r\n' $'\x81' "${names[@]}") "$work/$case_dir.out" ||
        fail "$case_dir: redirected output differs"
done
[[ -d $work/NOTEDIR/LIESMICH.QBX ]] || fail "NOTEDIR: the directory is gone"

for dir in SYMLINK HARDLINK; do
    check_rc "$dir" 78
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
huge_screen() { tmux -L "$socket" capture-pane -p -t huge; }
for ((i = 0; i < 200; i++)); do huge_screen | grep -q '^HUGE\.BIN' && break; sleep 0.1; done
sleep 2
# The small one listed, then the big one; the small one's last value
# scrolled up from line 25 by the big one's name, which has none yet.
mapfile -t seen < <(huge_screen)
[[ $(printf '%s\n' "${seen[@]}" | grep BIN | tr '\n' ' ') == "$small HUGE.BIN " ]] ||
    fail "HUGE: listed $(printf '%s\n' "${seen[@]}" | grep BIN | tr '\n' ' ')"
[[ ${seen[23]-} == "$(printf '%19s' '')119 %" ]] || fail "HUGE: line 24 is '${seen[23]-}', not the small file's 119 %"
[[ ${seen[24]-} == HUGE.BIN ]] || fail "HUGE: line 25 is '${seen[24]-}', not the big file waiting"
tmux -L "$socket" kill-session -t huge

# The console's screen; its names in the host directory's order.
mapfile -t seen < <(tmux -L "$socket" capture-pane -p -t s)
order=("${seen[1]}")
for ((i = 16; i <= 18; i++)); do order+=("${seen[i]%%  *}"); done
[[ $(printf '%s\n' "${order[@]}" | sort | tr '\n' ' ') == "$(case_listed "$screen_row" | sort | tr '\n' ' ')" ]] ||
    fail "SCREEN: names ${order[*]}"
diff <(expected_screen 25 ü "${order[@]}") <(printf '%s\n' "${seen[@]}") > "$work/diff" ||
    { fail "SCREEN: differs (expected < > seen)"; cat "$work/diff"; }

finish
