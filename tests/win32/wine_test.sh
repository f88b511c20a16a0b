#!/usr/bin/env bash
# quibrax.exe under Wine: in directories whose files get their DOS
# attributes from Wine's own attrib, with output redirected (checked byte
# for byte), and once on a console drawn in a real terminal (tmux), whose
# screen is captured. All listed files are empty, so no step waits.
set -u
exe=$(realpath "$1")
work=$(mktemp -d /tmp/quibrax_wine_XXXXXX)
socket=quibrax_wine_$$
export WINEDEBUG=-all WINEPREFIX=${QUIBRAX_WINEPREFIX:-$work/prefix}
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
note="April, April!  "
repeat() { local s="" i; for ((i = 0; i < $1; i++)); do s+=$note; done; printf '%s' "$s"; }

wine wineboot -i > /dev/null 2>&1

# Makes directory $1 with the files that follow: NAME, NAME:+h (attributes),
# NAME=text (contents), NAME/ (a directory).
make_dir() {
    local dir=$work/$1 entry name text; shift
    mkdir -p "$dir"
    for entry in "$@"; do
        name=${entry%%[:=/]*}
        case $entry in
            */) mkdir "$dir/$name" ;;
            *=*) text=${entry#*=}; printf '%s' "${text%%:*}" > "$dir/$name" ;;
            *) : > "$dir/$name" ;;
        esac
        [[ $entry == *:* ]] && (cd "$dir" && wine attrib "${entry#*:}" "$name" > /dev/null)
    done
}
run_in() { (cd "$work/$1" && wine "$exe" extra arguments > "$work/$1.out"); echo $? > "$work/$1.rc"; }
attributes() { (cd "$work/$1" && wine attrib "$2") | sed 's/[A-Z]:\\.*//' | tr -cd 'RHS'; }
check_rc() { [[ $(cat "$work/$1.rc") == "$2" ]] || fail "$1: exit status $(cat "$work/$1.rc"), not $2"; }
check_note() { [[ $(cat "$work/$1/LIESMICH.QBX" 2>&1) == "$2" ]] || fail "$1: note file holds '$(cat "$work/$1/LIESMICH.QBX" 2>&1)'"; }
check_attributes() { [[ $(attributes "$1" "$2") == "$3" ]] || fail "$1/$2: attributes '$(attributes "$1" "$2")', not '$3'"; }
# The names a run listed, in its order, from its redirected output.
listed() { tr '\r' '\n' < "$work/$1.out" | sed -n 's/^\(.*[^ ]\)0 %   1 %   .*/\1/p'; }

banner=$'\r\n\r\n\r\nQuibrax 0.80  (C) Die Quibrax-Entwickler\r\n--------------------------------------- Fraktalbasiertes Archivierungssystem\r\n\r\nDies ist eine BetaVersion und darf nur f\x81r Vorf\x81hrzwecke verwendet werden!\r\n\r\nDas Verzeichnis wird komprimiert.\r\n'
closing=$'\r\n\r\n\r\n\r\nFEHLER! Bitte lesen Sie f\x81r weitere Informationen die Datei LIESMICH.QBX\r\n\r\n'
steps=""; for ((i = 0; i < 120; i++)); do steps+="$i %   "; done

make_dir NONE SUB/ H.SYS:+h S.SYS:+s
make_dir MIXED A.TXT NOEXT R.TXT:+r H.TXT:+h S.TXT:+s SUB/
make_dir OLD "LIESMICH.QBX=old contents" A.TXT
make_dir HIDDEN LIESMICH.QBX=old:+h A.TXT B.TXT
make_dir SYSTEM LIESMICH.QBX=old:+s A.TXT B.TXT
make_dir RDONLY LIESMICH.QBX:+r A.TXT
make_dir NOTEDIR LIESMICH.QBX/ A.TXT
# A Unix symbolic link and a hard link at the note's name, both to a file
# outside: Wine shows them as plain files, and neither target may change.
make_dir SYMLINK A.TXT
: > "$work/symlink_target" && ln -s "$work/symlink_target" "$work/SYMLINK/LIESMICH.QBX"
make_dir HARDLINK A.TXT
: > "$work/hardlink_target" && ln "$work/hardlink_target" "$work/HARDLINK/LIESMICH.QBX"
for dir in NONE MIXED OLD HIDDEN SYSTEM RDONLY NOTEDIR SYMLINK HARDLINK; do run_in "$dir"; done

check_rc NONE 255
[[ -e $work/NONE/LIESMICH.QBX ]] && fail "NONE: a note file was made"
cmp -s <(printf '%s' "$banner") "$work/NONE.out" || fail "NONE: output is not the banner"

check_rc MIXED 78
[[ $(listed MIXED | sort | tr '\n' ' ') == "A.TXT LIESMICH.QBX NOEXT R.TXT " ]] ||
    fail "MIXED: listed $(listed MIXED | tr '\n' ' ')"
expected=$banner
while IFS= read -r name; do expected+=$'\r\n'"$name$steps"; done < <(listed MIXED)
expected+=$closing
cmp -s <(printf '%s' "$expected") "$work/MIXED.out" || fail "MIXED: redirected output differs"
check_note MIXED "$(repeat 4)"
check_attributes MIXED LIESMICH.QBX ""
check_attributes MIXED R.TXT R
check_attributes MIXED H.TXT H
check_attributes MIXED S.TXT S

check_rc OLD 78
check_note OLD "$(repeat 2)"
for kind in HIDDEN:H SYSTEM:S; do
    check_rc "${kind%:*}" 78
    check_note "${kind%:*}" "$(repeat 2)"
    check_attributes "${kind%:*}" LIESMICH.QBX "${kind#*:}"
done
check_rc RDONLY 78
check_note RDONLY ""
check_attributes RDONLY LIESMICH.QBX R
[[ $(listed RDONLY | sort | tr '\n' ' ') == "A.TXT LIESMICH.QBX " ]] || fail "RDONLY: listed $(listed RDONLY)"
check_rc NOTEDIR 78
[[ -d $work/NOTEDIR/LIESMICH.QBX ]] || fail "NOTEDIR: the directory is gone"
cmp -s <(printf '%s' "$closing") <(tail -c "$(printf '%s' "$closing" | wc -c)" "$work/NOTEDIR.out") ||
    fail "NOTEDIR: no closing message"

for dir in SYMLINK HARDLINK; do
    check_rc "$dir" 78
    target=$work/${dir,,}_target
    [[ ! -s $target ]] || fail "$dir: the file outside was written: '$(cat "$target")'"
done
[[ -L $work/SYMLINK/LIESMICH.QBX ]] || fail "SYMLINK: the link is gone"

# A sparse file of exactly 4 GiB: its size is all in the high 32 bits,
# without which it would be empty and the run over at once. It waits.
make_dir HUGE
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

make_dir SCREEN EINS.TXT ZWEI.DAT DREI
tmux -L "$socket" new-session -d -s s -x 80 -y 25 \
    "cd '$work/SCREEN' && LANG=C.UTF-8 wine '$exe'; echo \$? > ../SCREEN.rc; sleep 600"
for ((i = 0; i < 600; i++)); do [[ -s $work/SCREEN.rc ]] && break; sleep 0.1; done
check_rc SCREEN 78
mapfile -t seen < <(tmux -L "$socket" capture-pane -p -t s)
order=("${seen[1]}")
for ((i = 16; i <= 18; i++)); do order+=("${seen[i]%%  *}"); done
[[ $(printf '%s\n' "${order[@]}" | sort | tr '\n' ' ') == "DREI EINS.TXT LIESMICH.QBX ZWEI.DAT " ]] ||
    fail "SCREEN: names ${order[*]}"
rows=()
for ((i = 0; i < 25; i++)); do rows[i]=""; done
rows[1]=${order[0]}
rows[15]="                   119 %"
for ((i = 1; i <= 3; i++)); do rows[15 + i]=$(printf '%-19s119 %%' "${order[i]}"); done
rows[22]="FEHLER! Bitte lesen Sie für weitere Informationen die Datei LIESMICH.QBX"
diff <(printf '%s\n' "${rows[@]}") <(printf '%s\n' "${seen[@]}") > "$work/diff" ||
    { fail "SCREEN: differs (expected < > seen)"; cat "$work/diff"; }

((failures == 0)) && echo "all Wine checks passed"
exit $((failures > 0))
