#!/usr/bin/env bash
# QUIBRAX.COM in DOSBox, headless, on a FAT floppy image made with mtools
# whose files carry real DOS attributes. A batch file runs the program in
# one directory after another and records ERRORLEVEL; the results are read
# back off the image. All listed files are empty, so no step waits.
set -u
bin=$(realpath "$1")
work=$(mktemp -d /tmp/quibrax_dosbox_XXXXXX)
[[ -n ${KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
img=$work/disk.img
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mformat -C -f 1440 -i "$img" :: || exit 1
m() { "$@" || { echo "setup failed: $*"; exit 1; }; }
empty() { : > "$work/empty"; m mcopy -i "$img" "$work/empty" "::$1"; }
holding() { printf '%s' "$2" > "$work/data"; m mcopy -i "$img" "$work/data" "::$1"; }

m mmd -i "$img" ::BIN
m mcopy -i "$img" "$bin/QUIBRAX.COM" "$bin/SCREEN.COM" "$bin/TIMER.COM" "$bin/LINES50.COM" \
    "$bin/TICKS.COM" ::BIN

# NONE: nothing ordinary: a subdirectory, a hidden and a system file.
m mmd -i "$img" ::NONE ::NONE/SUB
empty NONE/H.SYS; m mattrib -i "$img" +h ::NONE/H.SYS
empty NONE/S.SYS; m mattrib -i "$img" +s ::NONE/S.SYS
# MIXED: ordinary and read-only files beside hidden, system and a directory.
m mmd -i "$img" ::MIXED ::MIXED/SUB
empty MIXED/A.TXT; empty MIXED/READONLY.DOC; empty MIXED/HIDDEN.TXT; empty MIXED/SYSTEM.TXT
empty MIXED/NOEXT
m mattrib -i "$img" +r ::MIXED/READONLY.DOC
m mattrib -i "$img" +h ::MIXED/HIDDEN.TXT
m mattrib -i "$img" +s ::MIXED/SYSTEM.TXT
# OLD: an ordinary note file with old contents.
m mmd -i "$img" ::OLD
holding OLD/LIESMICH.QBX "old contents of the note"
empty OLD/A.TXT
# HIDDEN and SYSTEM: a hidden, a system note file; cut, not listed, attributes kept.
for kind in HIDDEN:h SYSTEM:s; do
    m mmd -i "$img" "::${kind%:*}"
    holding "${kind%:*}/LIESMICH.QBX" "old"
    m mattrib -i "$img" "+${kind#*:}" "::${kind%:*}/LIESMICH.QBX"
    empty "${kind%:*}/A.TXT"
    empty "${kind%:*}/B.TXT"
done
# RDONLY: a read-only note file (empty, so no step waits) is not written.
m mmd -i "$img" ::RDONLY
empty RDONLY/LIESMICH.QBX; m mattrib -i "$img" +r ::RDONLY/LIESMICH.QBX
empty RDONLY/A.TXT
# NOTEDIR: a directory of the note's name.
m mmd -i "$img" ::NOTEDIR ::NOTEDIR/LIESMICH.QBX
empty NOTEDIR/A.TXT
# TIMED: a real run that waits. A large old note file, cut at the start,
# makes the other files' shares small but not zero.
m mmd -i "$img" ::TIMED
head -c 1000000 /dev/zero > "$work/data"; m mcopy -i "$img" "$work/data" ::TIMED/LIESMICH.QBX
head -c 3000 /dev/zero > "$work/data"; m mcopy -i "$img" "$work/data" ::TIMED/A.DAT
head -c 1500 /dev/zero > "$work/data"; m mcopy -i "$img" "$work/data" ::TIMED/B.DAT
# SCREEN: three files, the screen read from video memory afterwards.
m mmd -i "$img" ::SCREEN
empty SCREEN/EINS.TXT; empty SCREEN/ZWEI.DAT; empty SCREEN/DREI
# SCREEN50: the same on a VGA screen of 50 lines; a long name first.
m mmd -i "$img" ::SCREEN50
empty SCREEN50/LANGNAME.DAT; empty SCREEN50/ZWEI.DAT; empty SCREEN50/DREI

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
    for dir in NONE MIXED OLD HIDDEN SYSTEM RDONLY NOTEDIR; do
        echo "cd \\$dir"
        echo "\\BIN\\QUIBRAX.COM extra arguments > \\$dir.OUT"
        record "$dir" "L$((label++))"
    done
    echo 'cd \TIMED'
    echo '\BIN\TICKS.COM > \T0.TXT'
    echo '\BIN\QUIBRAX.COM > \TIMED.OUT'
    record TIMED LU
    echo '\BIN\TICKS.COM > \T1.TXT'
    echo 'cd \SCREEN'
    echo 'cls'
    echo '\BIN\QUIBRAX.COM'
    record SCREEN LS
    echo '\BIN\SCREEN.COM'
    echo 'cd \SCREEN50'
    echo '\BIN\LINES50.COM'
    echo '\BIN\QUIBRAX.COM'
    record SCREEN50 LT
    echo '\BIN\SCREEN.COM'
    echo 'cd \BIN'
    echo 'TIMER.COM'
} | sed 's/$/\r/' > "$work/run.bat"
m mcopy -i "$img" "$work/run.bat" ::RUN.BAT

source "$(dirname "$0")/dosbox.sh"
run_dosbox "$work" 300 "imgmount a $img -t floppy" "a:" "call RUN.BAT" || fail "dosbox did not end cleanly"

get() { mtype -i "$img" "::$1" 2>/dev/null; }
# Read-only, hidden, system: the archive bit is DOS's own business.
attributes() { mattrib -i "$img" "::$1" 2>/dev/null | sed 's/::.*//' | tr -cd 'RHS'; }
note="April, April!  "

check_rc() { [[ $(get "$1.RC" | tr -d '\r\n ') == "$2" ]] || fail "$1: exit status $(get "$1.RC") not $2"; }
check_note() { [[ $(get "$1/LIESMICH.QBX") == "$2" ]] || fail "$1: note file holds '$(get "$1/LIESMICH.QBX")'"; }
check_attributes() { [[ $(attributes "$1") == "$2" ]] || fail "$1: attributes '$(attributes "$1")' not '$2'"; }
repeat() { local s="" i; for ((i = 0; i < $1; i++)); do s+=$note; done; printf '%s' "$s"; }

check_rc NONE 255
get NONE/LIESMICH.QBX > /dev/null && fail "NONE: a note file was made"
[[ $(get NONE.OUT) == *$'komprimiert.\r' && $(get NONE.OUT) != *FEHLER* ]] || fail "NONE: output"

check_rc MIXED 78
check_note MIXED "$(repeat 4)"           # A.TXT, READONLY.DOC, NOEXT and the note itself
check_attributes MIXED/LIESMICH.QBX ""
check_attributes MIXED/READONLY.DOC "R"
check_attributes MIXED/HIDDEN.TXT "H"
check_attributes MIXED/SYSTEM.TXT "S"
# The redirected output: CR LF line ends, u-umlaut 0x81, no cursor bytes.
steps=""; for ((i = 0; i < 120; i++)); do steps+="$i %   "; done
expected=$(printf '\r\n\r\n\r\nQuibrax 0.80  (C) Die Quibrax-Entwickler\r\n'
    printf -- '--------------------------------------- Fraktalbasiertes Archivierungssystem\r\n'
    printf '\r\nDies ist eine BetaVersion und darf nur f\x81r Vorf\x81hrzwecke verwendet werden!\r\n'
    printf '\r\nDas Verzeichnis wird komprimiert.\r\n'
    for n in A.TXT READONLY.DOC NOEXT LIESMICH.QBX; do printf '\r\n%s%s' "$n" "$steps"; done
    printf '\r\n\r\n\r\n\r\nFEHLER! Bitte lesen Sie f\x81r weitere Informationen die Datei LIESMICH.QBX\r\n\r\n'
    printf x)
cmp -s <(printf '%s' "${expected%x}") <(get MIXED.OUT) || fail "MIXED: redirected output differs"

check_rc OLD 78
check_note OLD "$(repeat 2)"
check_rc HIDDEN 78
check_note HIDDEN "$(repeat 2)"          # A.TXT and B.TXT; the hidden note is not listed
check_attributes HIDDEN/LIESMICH.QBX "H"
check_rc SYSTEM 78
check_note SYSTEM "$(repeat 2)"
check_attributes SYSTEM/LIESMICH.QBX "S"
check_rc RDONLY 78
check_note RDONLY ""
check_attributes RDONLY/LIESMICH.QBX "R"
[[ $(get RDONLY.OUT) == *"RDONLY"* || $(get RDONLY.OUT) == *LIESMICH.QBX*FEHLER* ]] || fail "RDONLY: not listed"
check_rc NOTEDIR 78
mdir -i "$img" ::NOTEDIR/LIESMICH.QBX > /dev/null 2>&1 || fail "NOTEDIR: the directory is gone"
[[ $(get NOTEDIR.OUT) == *FEHLER* ]] || fail "NOTEDIR: no closing message"

# Compares the screen SCREEN.COM saved in directory $1 with rows given as
# LINE=TEXT on a screen of $2 lines.
check_screen() {
    local dir=$1 lines=$2 rows=() i; shift 2
    for ((i = 0; i < lines; i++)); do rows[i]=""; done
    for i in "$@"; do rows[${i%%=*}]=${i#*=}; done
    local seen expected
    expected=$(printf '%s\n' "${rows[@]}")
    seen=$(get "$dir/SCREEN.TXT" | tr -d '\r' | sed 's/ *$//')
    [[ "$seen" == "$expected" ]] || { fail "$dir: screen differs"; diff <(echo "$expected") <(echo "$seen") | cat -v; }
}
closing_line=$'FEHLER! Bitte lesen Sie f\x81r weitere Informationen die Datei LIESMICH.QBX'

# The screen, as the PC shows it after a run on 25 lines from a cleared screen.
check_rc SCREEN 78
check_screen SCREEN 25 "1=EINS.TXT" "15=                   119 %" "16=ZWEI.DAT           119 %" \
    "17=DREI               119 %" "18=LIESMICH.QBX       119 %" "22=$closing_line"

# On 50 lines each later name is written on line 26, over the one before.
check_rc SCREEN50 78
check_screen SCREEN50 50 "3=Quibrax 0.80  (C) Die Quibrax-Entwickler" \
    "4=--------------------------------------- Fraktalbasiertes Archivierungssystem" \
    $'6=Dies ist eine BetaVersion und darf nur f\x81r Vorf\x81hrzwecke verwendet werden!' \
    "8=Das Verzeichnis wird komprimiert." "10=LANGNAME.DAT" "24=                   119 %" \
    "25=LIESMICH.QBX" "28=$closing_line"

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
check_rc TIMED 78
check_note TIMED "$(repeat 3)"
scheduled=$((120 * (3000 * 30000 / 1004500 + 1500 * 30000 / 1004500)))
t0=$(get T0.TXT | tr -d '\r\n'); t1=$(get T1.TXT | tr -d '\r\n')
took=$(( (${t1:-0} - ${t0:-0}) * 54925 / 1000 ))
echo "timed run: ${took} ms by the BIOS tick, ${scheduled} ms scheduled"
((took >= scheduled - 55 && took * 1000 <= scheduled * 1002 + 2 * 55 * 1000)) ||
    fail "timed run took $took ms, not within 0.2% of $scheduled"

((failures == 0)) && echo "all DOSBox checks passed"
exit $((failures > 0))
