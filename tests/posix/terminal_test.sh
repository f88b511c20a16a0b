#!/usr/bin/env bash
# The built program end to end: in real terminals (tmux) of 25, 50 and 24
# lines with time sped up by faketime, and with its output redirected.
set -u
quibrax=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../cases.sh
source "$(dirname "$0")/../cases.sh"
scratch_folder e2e
own_tmux e2e
usage_lines+=("${usage_manual[posix]}")

# A directory of three ordinary files beside ones that must not be listed.
make_directory() {
    local dir=$1
    mkdir -p "$dir/sub"
    head -c 1000 /dev/zero > "$dir/eins.txt"
    head -c 3000 /dev/zero > "$dir/zwei.dat"
    : > "$dir/leer"
    echo hidden > "$dir/.versteckt"
    ln -s eins.txt "$dir/verweis"
    mkfifo "$dir/rohr"
}

# Ordinary files in the directory's own order, as the program lists them.
listing_order() {
    (cd "$1" && ls -f | while IFS= read -r n; do
        [[ $n == .* || -L $n || ! -f $n ]] || echo "$n"
    done)
}

run_in_terminal() {
    local height=$1 dir="$work/t$1" names
    make_directory "$dir"
    run_in_tmux "t$height" "$height" "$work/rc$height" \
        "cd '$dir' && LANG=C.UTF-8 faketime -f '+0 x3600' bash -c 'start=\$(date +%s); \"$quibrax\" extra arguments; rc=\$?; echo \$rc \$((\$(date +%s) - start)) > ../rc$height'" 60 ||
        { fail "$height lines: the run did not end"; return; }
    read -r rc seconds < "$work/rc$height"
    [[ $rc == 78 ]] || fail "$height lines: exit status $rc, not 78"
    # The listing pass waits one hour of (sped-up) time, plus the cost of its
    # steps, which the speed-up multiplies too.
    ((seconds >= 3599 && seconds < 5400)) || fail "$height lines: the run took $seconds s, not about an hour"
    mapfile -t names < <(listing_order "$dir")
    capture_screen "t$height" > "$work/screen$height"
    check_screen "$height lines" "$work/screen$height" "$height" ü "${names[@]}"
    check_note "$height lines" 4 "$dir/LIESMICH.QBX"
}

for height in 25 50 24; do run_in_terminal "$height"; done

# Emoji are two columns wide: names of them are shortened to 18 columns or
# fewer (here 17, as no wide character straddles column 18), so the counter at
# column 20 stands apart from them, overwriting nothing. A plain name of 19
# columns is cut to 18: column 19 stays blank.
dir="$work/wide" && mkdir -p "$dir"
coffee="☕☕☕☕☕☕☕☕☕☕.txt" rocket="🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀" watch="⌚⌚⌚⌚⌚⌚⌚⌚⌚⌚"
: > "$dir/$coffee" && : > "$dir/$rocket" && : > "$dir/$watch" && : > "$dir/exactly_19_columns_"
run_in_tmux wide 25 "$work/rc_wide" "cd '$dir' && LANG=C.UTF-8 '$quibrax'; echo \$? > ../rc_wide" 10
mapfile -t seen < <(capture_screen wide)
# Each shown name with the blanks between it and the counter.
for row in "☕☕☕☕☕☕~.txt:2" "🚀🚀🚀🚀🚀🚀🚀🚀~:2" "⌚⌚⌚⌚⌚⌚⌚⌚~:2" "exactly_19_column~:1"; do
    shown=${row%:*} blanks=$(printf "%${row##*:}s" "")
    found=0
    # The first file's name stands alone; every later one has its counter.
    for line in "${seen[@]}"; do [[ $line == "$shown" || $line == "${shown}${blanks}119 %" ]] && found=1; done
    ((found)) || { fail "wide names: no line '$shown' (119 % at column 20)"; printf '%s\n' "${seen[@]}"; }
done

# On a terminal every counter is out before the wait that follows it: the
# last write before each sleep ends with a counter, and each waited step has one.
dir="$work/traced"
make_directory "$dir"
run_in_tmux traced 25 "$work/rc_traced" "cd '$dir' && faketime -f '+0 x3600' strace -f -qq -s 100000 -o ../trace \
     -e trace=write,nanosleep,clock_nanosleep '$quibrax'; echo \$? > ../rc_traced" 60
if [[ $(cat "$work/rc_traced" 2>/dev/null) != 78 ]]; then
    fail "traced run did not end with 78"
else
    # Sleeps that follow the same write count once: a wait may sleep twice.
    read -r shown_before_sleep other_before_sleep < <(awk '
        /write\(1,/ { last = $0; at = NR }
        /nanosleep\(/ && at != counted {
            counted = at
            if (last ~ /%   ", [0-9]+\) += [0-9]+$/) shown++; else other++
        }
        END { print shown + 0, other + 0 }' "$work/trace")
    # eins.txt and zwei.dat wait 120 steps each; the empty file and the note
    # file do not. The first wait of a file follows its name, not a counter.
    ((shown_before_sleep == 238 && other_before_sleep == 2)) ||
        fail "before sleeps: $shown_before_sleep counters and $other_before_sleep other texts, not 238 and 2"
fi

# Redirected: no escape sequences, the texts themselves; ü as the locale has it.
expected_output() {
    local names
    mapfile -t names < <(listing_order "$1")
    redirected_output $'\n' "$2" "${names[@]}"
}

for locale in C.UTF-8:ü C:ue; do
    dir="$work/redirected_${locale%%:*}"
    mkdir -p "$dir" && : > "$dir/a" && : > "$dir/b"
    (cd "$dir" && LC_ALL=${locale%%:*} timeout 20 "$quibrax" > ../out); rc=$?
    [[ $rc == 78 ]] || fail "redirected ($locale): exit status $rc"
    cmp -s <(expected_output "$dir" "${locale#*:}") "$work/out" || fail "redirected ($locale): output differs"
    check_note "redirected ($locale)" 3 "$dir/LIESMICH.QBX"
done

# A Latin-1 terminal: the u-umlaut is the byte 0xFC, a Latin-1 name shows as
# it is, and a byte that is a control character in Latin-1 shows as "?".
mkdir -p "$work/locale"
if localedef -i de_DE -f ISO-8859-1 "$work/locale/de_DE.ISO-8859-1" 2>/dev/null; then
    dir="$work/latin1"
    mkdir -p "$dir" && : > "$dir/"$'Gr\xfc\xdfe' && : > "$dir/"$'bad\x85name'
    (cd "$dir" && LOCPATH="$work/locale" LC_ALL=de_DE.ISO-8859-1 timeout 20 "$quibrax" > ../out); rc=$?
    [[ $rc == 78 ]] || fail "Latin-1: exit status $rc"
    expected=$(expected_output "$dir" $'\xfc' | LC_ALL=C sed $'s/bad\x85name/bad?name/'; printf x)
    LC_ALL=C cmp -s <(printf '%s' "${expected%x}") "$work/out" || fail "Latin-1: output differs"
else
    fail "Latin-1: cannot make the locale (package locales)"
fi

# Standard output closed: the note file must not become it. 2,000 empty
# files and the note: 2,001 copies, nothing else.
dir="$work/closed" && mkdir -p "$dir" && (cd "$dir" && touch $(seq -f 'f%g' 2000))
(cd "$dir" && timeout 60 "$quibrax" >&-); rc=$?
[[ $rc == 78 ]] || fail "closed output: exit status $rc"
check_note "closed output" 2001 "$dir/LIESMICH.QBX"

# A reader that goes away ends the run by SIGPIPE, as it ends any Unix program.
(cd "$dir" && timeout 60 "$quibrax" | head -c 10 > /dev/null; echo "${PIPESTATUS[0]}" > ../pipe_rc)
[[ $(cat "$work/pipe_rc") == 141 ]] || fail "closed pipe: exit status $(cat "$work/pipe_rc"), not 141"

# Nothing ordinary to list: the banner only, no note file, status 255.
mkdir -p "$work/none/sub" && touch "$work/none/.hidden"
(cd "$work/none" && timeout 20 "$quibrax" > ../out); rc=$?
[[ $rc == 255 ]] || fail "no files: exit status $rc, not 255"
[[ ! -e "$work/none/LIESMICH.QBX" ]] || fail "no files: a note file was made"
[[ $(cat "$work/out") == *"wird komprimiert." && $(cat "$work/out") != *FEHLER* ]] || fail "no files: output"

# --- The command line (see cases.sh), redirected; then the answers on a
# terminal.
host_cases
case_slash_help=0 case_crlf=0
case_run_line() {
    local words
    read -ra words <<< "$2"
    (cd "$work/$1" && timeout 20 "$quibrax" "${words[@]}" > "$work/$1.out"); echo $? > "$work/$1.rc"
}
run_arg_cases
check_arg_cases
check_answers_on_console "'$quibrax'" 10
# Output that cannot be written: to /dev/full, then closed.
case_run_unwritten() {
    local words
    read -ra words <<< "$2"
    rm -f "$work/$1/LIESMICH.QBX"  # the last pass's: its size would count
    if [[ $unwritten == closed ]]; then (cd "$work/$1" && timeout 20 "$quibrax" "${words[@]}" >&-)
    else (cd "$work/$1" && timeout 20 "$quibrax" "${words[@]}" > /dev/full); fi
    echo $? > "$work/$1.rc"
}
for unwritten in full closed; do
    run_unwritten_cases
    check_unwritten_cases
done
# --- end of the command line

finish
