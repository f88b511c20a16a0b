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
mapfile -t seen < <(tmux -L "$socket" capture-pane -p -t s)
order=("${seen[1]}")
for ((i = 16; i <= 18; i++)); do order+=("${seen[i]%%  *}"); done
[[ $(printf '%s\n' "${order[@]}" | sort | tr '\n' ' ') == "$(case_listed "$screen_row" | sort | tr '\n' ' ')" ]] ||
    fail "SCREEN: names ${order[*]}"
diff <(expected_screen 25 ü "${order[@]}") <(printf '%s\n' "${seen[@]}") > "$work/diff" ||
    { fail "SCREEN: differs (expected < > seen)"; cat "$work/diff"; }

# --- The command line: --version, --help and /? answer and end at once in
# ARGS, no note made; other arguments are the prank's, each in a directory
# of its own.
mkdir -p "$work/ARGS" && : > "$work/ARGS/A.TXT"
for row in "VERSION --version" "HELP --help" "SLASH /?" "EXTRA --help extra" "LOWER /h"; do
    read -r name words <<< "$row"
    read -ra words <<< "$words"
    dir=ARGS && [[ $name == EXTRA || $name == LOWER ]] && dir=$name && mkdir -p "$work/$dir" && : > "$work/$dir/A.TXT"
    (cd "$work/$dir" && wine "$exe" "${words[@]}" > "$work/$name.out"); rc=$?
    case $name in
        VERSION) expected=("$version_line") ;;
        EXTRA | LOWER) [[ $rc == 78 ]] || fail "$name: exit status $rc, not 78"; check_note "$name" "$(repeat 2)"; continue ;;
        *) expected=("${usage_lines[@]}") ;;
    esac
    [[ $rc == 0 ]] || fail "$name: exit status $rc, not 0"
    cmp -s <(printf '%s\r\n' "${expected[@]}") "$work/$name.out" || fail "$name: prints '$(cat "$work/$name.out")'"
done
[[ ! -e $work/ARGS/LIESMICH.QBX ]] || fail "ARGS: an answer made a note file"
# --- end of the command line

finish
