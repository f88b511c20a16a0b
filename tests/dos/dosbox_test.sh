#!/usr/bin/env bash
# QUIBRAX.COM in DOSBox, headless, on a FAT floppy image made with mtools
# whose files carry real DOS attributes. A batch file runs the program in
# one directory after another and records ERRORLEVEL; the results are read
# back off the image. Listed files are empty, so no step waits, but for
# the TIMED directory, whose waits are timed against the BIOS tick.
set -u
bin=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../cases.sh
source "$(dirname "$0")/../cases.sh"
scratch_folder dosbox
img=$work/disk.img
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
usage_lines+=("${usage_manual[dos]}")

mformat -C -f 1440 -i "$img" :: || exit 1
m() { "$@" || { echo "setup failed: $*"; exit 1; }; }

m mmd -i "$img" ::BIN
m mcopy -i "$img" "$bin/QUIBRAX.COM" "$bin/SCREEN.COM" "$bin/TIMER.COM" "$bin/LINES50.COM" \
    "$bin/TICKS.COM" "$bin/TAILBLNK.COM" ::BIN
# shellcheck source=SCRIPTDIR/dosbox.sh
source "$(dirname "$0")/dosbox.sh"

cases+=(
    # A real run that waits. A large old note file, cut at the start,
    # makes the other files' shares small but not zero.
    "TIMED    78  3 LIESMICH.QBX#1000000 A.DAT#3000 B.DAT#1500"
    # The screen on a VGA screen of 50 lines; a long name first.
    "SCREEN50 78  4 LANGNAME.DAT ZWEI.DAT DREI"
)
# The adapter (see cases.sh): the cases on the image, through mtools, run
# by one batch file.
case_order_kept=1 case_slash_help=1 case_crlf=1
case_mkdir() { m mmd -i "$img" "::$1"; }
case_put() { cat > "$work/data" && m mcopy -i "$img" "$work/data" "::$1"; }
case_attrib() { m mattrib -i "$img" "${@:2}" "::$1"; }
batch=()
label=0
case_run() {
    local status
    read_case "$1"
    batch+=("cd \\$case_dir")
    label=$((label + 1))
    mapfile -t status < <(record_status "\\$case_dir.RC" "L$label")
    case $case_dir in
        TIMED)
            batch+=('\BIN\TICKS.COM > \T0.TXT' '\BIN\QUIBRAX.COM > \TIMED.OUT' "${status[@]}"
                    '\BIN\TICKS.COM > \T1.TXT') ;;
        SCREEN*)
            # SCREEN.COM saves the screen the run leaves. On 25 lines the run
            # is started as the README has it, by a batch file of @ECHO OFF,
            # CLS and the program.
            if [[ $case_dir == SCREEN50 ]]; then batch+=('\BIN\LINES50.COM' '\BIN\QUIBRAX.COM')
            else batch+=('call \START.BAT'); fi
            batch+=("${status[@]}" '\BIN\SCREEN.COM') ;;
        *)
            batch+=("\\BIN\\QUIBRAX.COM extra arguments > \\$case_dir.OUT" "${status[@]}") ;;
    esac
}
case_read() { mtype -i "$img" "::$1" 2>/dev/null; }
case_status() { case_read "$1.RC" | tr -d '\r\n '; }
case_output() { case_read "$1.OUT"; }
# The bare listing of its parent ends a directory's name with "/".
case_is_dir() { mdir -b -i "$img" "::${1%/*}" 2>/dev/null | grep -qxF "::/$1/"; }
# Read-only, hidden, system: the archive bit is DOS's own business.
case_attributes() { mattrib -i "$img" "::$1" 2>/dev/null | sed 's/::.*//' | tr -cd 'RHS'; }

run_cases
batch+=('cd \BIN' 'TIMER.COM')
write_bat "$work/run.bat" "${batch[@]}"
write_bat "$work/start.bat" CLS '\BIN\QUIBRAX.COM'
m mcopy -i "$img" "$work/run.bat" ::RUN.BAT
m mcopy -i "$img" "$work/start.bat" ::START.BAT

# --- The command line (see cases.sh), run by ARGS.BAT, each status in
# \NAME.RC. LEADING: blanks before the word. TRAIL...: handed over with a
# blank after the word, as COMMAND.COM hands it before a redirection
# (TAILBLNK.COM).
arg_cases+=(
    "LEADING  0  usage:    --help"
    "TRAILVER 0  version: --version"
    "TRAILSL  0  usage: /?"
)
args=()
case_run_line() {
    local status program=QUIBRAX
    [[ $1 == TRAIL* ]] && program=TAILBLNK
    mapfile -t status < <(record_status "\\$1.RC" "$1")
    args+=("cd \\$1" "\\BIN\\$program.COM $2 > \\$1.OUT" "${status[@]}")
}
run_arg_cases
# Output that cannot be written: appended to the file that fills the
# floppy in B: to its last cluster, where DOS writes fewer bytes than asked
# and reports no error. (DOSBox 0.74 takes a new file on a full image for
# written, and after a short write counts later bytes into the file's
# length: a prank's run of such writes crashes it. So only the answers go
# there; the run's own status on a full disk is the Wine test's.)
full=$work/full.img
m mformat -C -f 160 -i "$full" ::
free_bytes() { mdir -i "$full" :: | sed -n 's/^ *\([0-9 ,]*\) bytes free.*/\1/p' | tr -d ' ,'; }
head -c "$(free_bytes)" /dev/zero > "$work/fill"
m mcopy -i "$full" "$work/fill" ::FILL
mapfile -t unwritten_cases < <(printf '%s\n' "${unwritten_cases[@]}" | grep -v ' -: ')
case_run_unwritten() {
    local status
    mapfile -t status < <(record_status "\\$1.RC" "$1")
    args+=("cd \\$1" "\\BIN\\QUIBRAX.COM $2 >> B:\\FILL" "${status[@]}")
}
run_unwritten_cases
# On the screen too: the help from a cleared screen, saved by SCREEN.COM.
case_mkdir ARGS && : | case_put ARGS/A.TXT
args+=('cd \ARGS' 'cls' '\BIN\QUIBRAX.COM /?' '\BIN\SCREEN.COM')
write_bat "$work/args.bat" "${args[@]}"
m mcopy -i "$img" "$work/args.bat" ::ARGS.BAT

run_dosbox "$work" 300 "imgmount a $img -t floppy" "imgmount b $full -t floppy" "a:" "call RUN.BAT" "call \\ARGS.BAT" || fail "dosbox did not end cleanly"

check_cases
# The screens as the PC shows them after a run from a cleared screen (on 50
# lines each later name is written on line 26, over the one before).
for row in "${cases[@]}"; do
    read_case "$row"
    [[ $case_dir == SCREEN* ]] || continue
    lines=${case_dir#SCREEN}
    mapfile -t listed < <(case_listed "$row")
    case_read "$case_dir/SCREEN.TXT" | tr -d '\r' | sed 's/ *$//' > "$work/$case_dir.txt"
    check_screen "$case_dir" "$work/$case_dir.txt" "${lines:-25}" $'\x81' "${listed[@]}"
done

# --- The command line's answers, and the help on the screen.
check_arg_cases
check_unwritten_cases
[[ $(free_bytes) == 0 ]] || fail "B: was not full"
case_read ARGS/LIESMICH.QBX > /dev/null && fail "ARGS: the answer on the screen made a note file"
case_read ARGS/SCREEN.TXT | tr -d '\r' | sed 's/ *$//' > "$work/ARGS.screen"
check_answer_screen "/? on the screen" usage "$work/ARGS.screen"
# --- end of the command line

# The wait against the BIOS tick (54.925 ms), which it never ends before;
# its clock is finer than the tick: 20,000 ms end between the 364th and
# the 365th tick, 1,000 ms between the 18th and the 19th.
read -r long one zero < <(case_read BIN/TIMER.TXT | tr -d '\r')
echo "wait: 20 x 1000 ms = ${long:-?} ticks, 1000 x 1 ms = ${one:-?} ticks, 40 x 0 ms = ${zero:-?} ticks"
((${long:-0} == 364)) || fail "20 x 1000 ms took ${long:-?} ticks, not 364"
((${one:-0} == 18)) || fail "1000 x 1 ms took ${one:-?} ticks, not 18"
((${zero:-1} == 0)) || fail "40 x 0 ms took ${zero:-?} ticks"

# The timed run: 120 steps of each share, the shares of 3,000 and 1,500
# bytes in 1,004,500 (the note's own are 0); within 0.2% of that, give or
# take a tick on either side that the batch file's clock cannot see (and
# the recording of the exit status).
scheduled=$((120 * (3000 * 30000 / 1004500 + 1500 * 30000 / 1004500)))
t0=$(case_read T0.TXT | tr -d '\r\n'); t1=$(case_read T1.TXT | tr -d '\r\n')
took=$(( (${t1:-0} - ${t0:-0}) * 54925 / 1000 ))
echo "timed run: ${took} ms by the BIOS tick, ${scheduled} ms scheduled"
((took >= scheduled - 55 && took * 1000 <= scheduled * 1002 + 2 * 55 * 1000)) ||
    fail "timed run took $took ms, not within 0.2% of $scheduled"

finish
