#!/usr/bin/env bash
# QUIBRAX.COM in DOSBox, headless, on a FAT floppy image made with mtools
# whose files carry real DOS attributes. A batch file runs the program in
# one directory after another and records ERRORLEVEL; the results are read
# back off the image. Listed files are empty, so no step waits, but for
# the TIMED directory, whose waits are timed against the BIOS tick.
set -u
bin=$(realpath "$1")
work=$(mktemp -d /tmp/quibrax_dosbox_XXXXXX)
[[ -n ${KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
img=$work/disk.img
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
# shellcheck source=SCRIPTDIR/../lib.sh
source "$(dirname "$0")/../lib.sh"
# shellcheck source=SCRIPTDIR/../cases.sh
source "$(dirname "$0")/../cases.sh"

mformat -C -f 1440 -i "$img" :: || exit 1
m() { "$@" || { echo "setup failed: $*"; exit 1; }; }

m mmd -i "$img" ::BIN
m mcopy -i "$img" "$bin/QUIBRAX.COM" "$bin/SCREEN.COM" "$bin/TIMER.COM" "$bin/LINES50.COM" \
    "$bin/TICKS.COM" ::BIN

cases+=(
    # A real run that waits. A large old note file, cut at the start,
    # makes the other files' shares small but not zero.
    "TIMED    78  3 LIESMICH.QBX#1000000 A.DAT#3000 B.DAT#1500"
    # The screen on a VGA screen of 50 lines; a long name first.
    "SCREEN50 78  4 LANGNAME.DAT ZWEI.DAT DREI"
)
# Makes the directory of row $1 on the image, its entries in order.
make_case() {
    local entry
    read_case "$1"
    m mmd -i "$img" "::$case_dir"
    for entry in "${case_entries[@]}"; do
        read_entry "$entry"
        if [[ $entry_kind == dir ]]; then
            m mmd -i "$img" "::$case_dir/$entry_name"
        else
            if ((entry_size >= 0)); then head -c "$entry_size" /dev/zero; else printf '%s' "$entry_text"; fi > "$work/data"
            m mcopy -i "$img" "$work/data" "::$case_dir/$entry_name"
        fi
        ((${#entry_attributes[@]} == 0)) || m mattrib -i "$img" "${entry_attributes[@]}" "::$case_dir/$entry_name"
    done
}
for row in "${cases[@]}"; do make_case "$row"; done

{
    echo '@echo off'
    # Writes the exit status, 255, 78 or "other", to \$1.RC. A redirection on
    # an IF line happens whether or not the IF holds, hence the jumps.
    record() {
        echo "if errorlevel 255 goto ${2}A"
        echo "if errorlevel 79 goto ${2}C"
        echo "if errorlevel 78 goto ${2}B"
        echo "goto ${2}C"
        echo ":${2}A"
        echo "echo 255> \\$1.RC"
        echo "goto ${2}D"
        echo ":${2}B"
        echo "echo 78> \\$1.RC"
        echo "goto ${2}D"
        echo ":${2}C"
        echo "echo other> \\$1.RC"
        echo ":${2}D"
    }
    label=0
    for row in "${cases[@]}"; do
        read_case "$row"
        echo "cd \\$case_dir"
        case $case_dir in
            TIMED)
                echo '\BIN\TICKS.COM > \T0.TXT'
                echo '\BIN\QUIBRAX.COM > \TIMED.OUT'
                record TIMED "L$((label++))"
                echo '\BIN\TICKS.COM > \T1.TXT' ;;
            SCREEN*)
                # SCREEN.COM saves the screen the run leaves.
                if [[ $case_dir == SCREEN50 ]]; then echo '\BIN\LINES50.COM'; else echo 'cls'; fi
                echo '\BIN\QUIBRAX.COM'
                record "$case_dir" "L$((label++))"
                echo '\BIN\SCREEN.COM' ;;
            *)
                echo "\\BIN\\QUIBRAX.COM extra arguments > \\$case_dir.OUT"
                record "$case_dir" "L$((label++))" ;;
        esac
    done
    echo 'cd \BIN'
    echo 'TIMER.COM'
} | sed 's/$/\r/' > "$work/run.bat"
m mcopy -i "$img" "$work/run.bat" ::RUN.BAT

# --- The command line: --version, --help and /? answer and end at once in
# ARGS (no note); other arguments are the prank's, each in a directory of
# its own (a second run would find the first one's note). ARGS.BAT writes
# each status, 0, 78 or other, to \NAME.RC.
arg_cases=("VERSION ARGS --version" "HELP ARGS --help" "SLASH ARGS /?" "LEADING ARGS    --help"
           "EXTRA EXTRA --help extra" "LOWER LOWER /h")
: > "$work/empty"
for dir in ARGS EXTRA LOWER; do m mmd -i "$img" "::$dir" && m mcopy -i "$img" "$work/empty" "::$dir/A.TXT"; done
for row in "${arg_cases[@]}"; do
    read -r name dir _ <<< "$row"
    printf '%s\n' "cd \\$dir" "\\BIN\\QUIBRAX.COM ${row#"$name $dir "} > \\$name.OUT" \
        "if errorlevel 79 goto ${name}O" "if errorlevel 78 goto ${name}P" "if errorlevel 1 goto ${name}O" \
        "echo 0> \\$name.RC" "goto ${name}E" ":${name}P" "echo 78> \\$name.RC" "goto ${name}E" \
        ":${name}O" "echo other> \\$name.RC" ":${name}E"
done | sed 's/$/\r/' > "$work/args.bat"
m mcopy -i "$img" "$work/args.bat" ::ARGS.BAT
# --- end of the command line's batch

# shellcheck source=SCRIPTDIR/dosbox.sh
source "$(dirname "$0")/dosbox.sh"
run_dosbox "$work" 300 "imgmount a $img -t floppy" "a:" "call RUN.BAT" "call \\ARGS.BAT" || fail "dosbox did not end cleanly"

get() { mtype -i "$img" "::$1" 2>/dev/null; }
# Read-only, hidden, system: the archive bit is DOS's own business.
attributes() { mattrib -i "$img" "::$1" 2>/dev/null | sed 's/::.*//' | tr -cd 'RHS'; }
check_rc() { [[ $(get "$1.RC" | tr -d '\r\n ') == "$2" ]] || fail "$1: exit status $(get "$1.RC") not $2"; }
check_note() { [[ $(get "$1/LIESMICH.QBX") == "$2" ]] || fail "$1: note file holds '$(get "$1/LIESMICH.QBX")'"; }
check_attributes() { [[ $(attributes "$1") == "$2" ]] || fail "$1: attributes '$(attributes "$1")' not '$2'"; }

# Each directory against its row: the exit status, the note's copies,
# every attribute kept (a new note has none), and the listing in the
# directory's order: redirected, CR LF line ends, u-umlaut 0x81, no cursor
# bytes; on the screen as the PC shows it after a run from a cleared screen
# (on 50 lines each later name is written on line 26, over the one before).
for row in "${cases[@]}"; do
    read_case "$row"
    check_rc "$case_dir" "$case_status"
    if [[ $case_copies != - ]]; then
        check_note "$case_dir" "$(repeat "$case_copies")"
        ((case_old_note)) || check_attributes "$case_dir/LIESMICH.QBX" ""
    elif ((!case_old_note)) && get "$case_dir/LIESMICH.QBX" > /dev/null; then
        fail "$case_dir: a note file was made"
    fi
    for entry in "${case_entries[@]}"; do
        read_entry "$entry"
        [[ -z $entry_letters ]] || check_attributes "$case_dir/$entry_name" "$entry_letters"
    done
    mapfile -t listed < <(case_listed "$row")
    case $case_dir in
        SCREEN*)
            lines=${case_dir#SCREEN}
            expected=$(expected_screen "${lines:-25}" $'\x81' "${listed[@]}")
            seen=$(get "$case_dir/SCREEN.TXT" | tr -d '\r' | sed 's/ *$//')
            [[ $seen == "$expected" ]] ||
                { fail "$case_dir: screen differs"; diff <(echo "$expected") <(echo "$seen") | cat -v; } ;;
        *)
            cmp -s <(redirected_output $'\r\n' $'\x81' "${listed[@]}") <(get "$case_dir.OUT") ||
                fail "$case_dir: redirected output differs" ;;
    esac
done
mdir -i "$img" ::NOTEDIR/LIESMICH.QBX > /dev/null 2>&1 || fail "NOTEDIR: the directory is gone"

# --- The command line's answers: in CR LF, and no note where one answered.
for row in "${arg_cases[@]}"; do
    read -r name dir _ <<< "$row"
    case $name in
        VERSION) expected=("$version_line") status=0 ;;
        EXTRA | LOWER) expected=() status=78 ;;
        *) expected=("${usage_lines[@]}") status=0 ;;
    esac
    check_rc "$name" "$status"
    ((status)) && continue
    cmp -s <(printf '%s\r\n' "${expected[@]}") <(get "$name.OUT") || fail "$name: prints '$(get "$name.OUT")'"
done
get ARGS/LIESMICH.QBX > /dev/null && fail "ARGS: an answer made a note file"
for dir in EXTRA LOWER; do check_note "$dir" "$(repeat 2)"; done
# --- end of the command line

# The wait against the BIOS tick (54.925 ms), which it never ends before;
# its clock is finer than the tick: 20,000 ms end between the 364th and
# the 365th tick, 1,000 ms between the 18th and the 19th.
read -r long one zero < <(get BIN/TIMER.TXT | tr -d '\r')
echo "wait: 20 x 1000 ms = ${long:-?} ticks, 1000 x 1 ms = ${one:-?} ticks, 40 x 0 ms = ${zero:-?} ticks"
((${long:-0} == 364)) || fail "20 x 1000 ms took ${long:-?} ticks, not 364"
((${one:-0} == 18)) || fail "1000 x 1 ms took ${one:-?} ticks, not 18"
((${zero:-1} == 0)) || fail "40 x 0 ms took ${zero:-?} ticks"

# The timed run: 120 steps of each share, the shares of 3,000 and 1,500
# bytes in 1,004,500 (the note's own are 0); within 0.2% of that, give or
# take a tick on either side that the batch file's clock cannot see (and
# the recording of the exit status).
scheduled=$((120 * (3000 * 30000 / 1004500 + 1500 * 30000 / 1004500)))
t0=$(get T0.TXT | tr -d '\r\n'); t1=$(get T1.TXT | tr -d '\r\n')
took=$(( (${t1:-0} - ${t0:-0}) * 54925 / 1000 ))
echo "timed run: ${took} ms by the BIOS tick, ${scheduled} ms scheduled"
((took >= scheduled - 55 && took * 1000 <= scheduled * 1002 + 2 * 55 * 1000)) ||
    fail "timed run took $took ms, not within 0.2% of $scheduled"

finish
