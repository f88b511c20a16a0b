#!/usr/bin/env bash
# QUIBRAX.COM in DOSBox-X (tests/dos/dosboxx, WebAssembly under Node) on
# an 8086, a 286 and a 386, from a directory mounted as drive C:. Below a
# 386 it writes one German line to standard output, on the screen and
# into a redirected file alike, makes no note and ends with status 1; on
# a 386 it runs as in DOSBox. 77 where the machine cannot run it.
set -u
bin=$(realpath "$1")
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/../lib.sh
source "$here/../lib.sh"
# shellcheck source=SCRIPTDIR/../cases.sh
source "$here/../cases.sh"
# shellcheck source=SCRIPTDIR/dosbox.sh
source "$here/dosbox.sh"
need_dosboxx
scratch_folder dosboxx_cpu
export QUIBRAX_DOSBOX=dosbox-x

too_old="Quibrax braucht mindestens einen 386er."
for cpu in 8086 286 386; do
    dir=$work/$cpu
    mkdir -p "$dir/c" "$dir/d" && cp "$bin/QUIBRAX.COM" "$dir/d" && : > "$dir/c/A.TXT" || exit 1
    mapfile -t redirected < <(record_status 'd:\RC.TXT' R)
    mapfile -t on_screen < <(record_status 'd:\SCREEN.RC' S)
    started=$(date +%s%3N)
    QUIBRAX_DOSBOX_CPU=$cpu run_dosbox "$dir" 60 "mount c $dir/c" "mount d $dir/d" "c:" \
        'd:\QUIBRAX.COM > d:\OUT.TXT' "${redirected[@]}" "del LIESMICH.QBX" "cls" 'd:\QUIBRAX.COM' "${on_screen[@]}" ||
        { fail "$cpu: DOSBox-X did not end cleanly"; continue; }
    echo "$cpu: DOSBox-X ran for $(($(date +%s%3N) - started)) ms"
    rc=$(tr -d '\r\n' < "$dir/d/RC.TXT")
    screen_rc=$(tr -d '\r\n' < "$dir/d/SCREEN.RC")
    # What went to the console, as DOSBox-X logs it: the line after the
    # command that ran the program on the screen.
    shown=$(tr -d '\r' < "$dir/dosbox.log" | grep -A1 'C:\\>d:\\QUIBRAX.COM$' | sed -n 2p)
    if [[ $cpu == 386 ]]; then
        [[ $rc == 78 && $screen_rc == 78 ]] || fail "$cpu: exit status $rc and $screen_rc, not 78"
        mapfile -t names < <(listed_names < "$dir/d/OUT.TXT")
        [[ $(printf '%s\n' "${names[@]}" | sort | paste -sd ' ') == "A.TXT LIESMICH.QBX" ]] ||
            fail "$cpu: listed ${names[*]}"
        cmp -s <(redirected_output $'\r\n' $'\x81' "${names[@]}") "$dir/d/OUT.TXT" ||
            fail "$cpu: the redirected output differs"
        check_note "$cpu" 2 "$dir/c/LIESMICH.QBX"
    else
        [[ $rc == 1 && $screen_rc == 1 ]] ||
            fail "$cpu: exit status $rc and $screen_rc, not 1"
        [[ $(cat "$dir/d/OUT.TXT") == "$too_old"$'\r' ]] ||
            fail "$cpu: the redirected output is '$(cat -v "$dir/d/OUT.TXT")'"
        [[ $shown == "$too_old" ]] || fail "$cpu: the screen shows '$(cat -v <<< "$shown")'"
        [[ -e $dir/c/LIESMICH.QBX ]] && fail "$cpu: a note was made"
    fi
done
# The screens at the end, for a person to look at.
[[ -n ${KEEP:-} ]] && echo "screens: $work/*/screen.png"

finish
