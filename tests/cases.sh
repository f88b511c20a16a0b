# shellcheck shell=bash
# shellcheck source=tests/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The directories both the DOSBox and the Wine end-to-end tests run the
# program in, and how each is made, run and checked. A test adds the
# directories only it has and its adapter, the functions that do each
# step with its own tools (PATH: a directory of a case, or DIR/NAME):
#   case_mkdir PATH            makes a directory
#   case_put PATH              makes a file holding standard input
#   case_attrib PATH ATTR...   sets attributes (+r, +h, +s)
#   case_run ROW               runs the program in the row's directory,
#                              output redirected (SCREEN...: on a console)
#   case_status DIR            prints the exit status the run left
#   case_output DIR            prints the run's redirected output
#   case_read PATH             prints a file; false where there is none
#   case_is_dir PATH           true for a directory
#   case_attributes PATH       prints the attributes set, of R, H and S
# and sets case_order_kept to 1 where the listing keeps the order in
# which the entries were made (FAT), 0 where it is the host's own. Each
# test checks the screens its SCREEN rows leave itself.
#
# A row: the directory, the exit status, the copies of the note text its
# note file holds afterwards ("-": none is written), then its entries, made
# in this order (on FAT the directory's order, and so the listing's):
#   NAME        an empty file         NAME=TEXT   a file holding TEXT
#   NAME/       a directory           NAME#SIZE   a file of SIZE zero bytes
#   ENTRY:+h    with attributes +r, +h, +s (more than one: :+r+h)
# shellcheck disable=SC2034 # the table is for the tests that source this
cases=(
    # Nothing ordinary: a subdirectory, a hidden and a system file.
    "NONE     255 - SUB/ H.SYS:+h S.SYS:+s"
    # Ordinary and read-only files beside hidden, system and a directory.
    "MIXED    78  4 SUB/ A.TXT READONLY.DOC:+r HIDDEN.TXT:+h SYSTEM.TXT:+s NOEXT"
    # An ordinary note file with old contents: cut, then written.
    "OLD      78  2 LIESMICH.QBX=old-contents-of-the-note A.TXT"
    # A hidden, a system note file: cut, not listed, attributes kept.
    "HIDDEN   78  2 LIESMICH.QBX=old:+h A.TXT B.TXT"
    "SYSTEM   78  2 LIESMICH.QBX=old:+s A.TXT B.TXT"
    # A read-only note file is listed, not written.
    "RDONLY   78  0 LIESMICH.QBX:+r A.TXT"
    # A directory of the note's name.
    "NOTEDIR  78  - LIESMICH.QBX/ A.TXT"
    # On a console: three files, then the note.
    "SCREEN   78  4 EINS.TXT ZWEI.DAT DREI"
)

# Sets case_dir, case_status, case_copies, the array case_entries and
# case_old_note (1 when an entry has the note's name) from row $1.
read_case() {
    local entries entry
    read -r case_dir case_status case_copies entries <<< "$1"
    read -ra case_entries <<< "$entries"
    case_old_note=0
    for entry in "${case_entries[@]}"; do [[ ${entry%%[:/=#]*} == LIESMICH.QBX ]] && case_old_note=1; done
    return 0
}

# Sets entry_name, entry_kind (file or dir), entry_text, entry_size (-1:
# the text's), the array entry_attributes (+r, +h, +s) and entry_letters
# (the attributes as attrib and mattrib show them: S, H, R in this order)
# from entry $1.
read_entry() {
    local entry=$1 attributes="" letter
    [[ $entry == *:* ]] && attributes=${entry#*:} && entry=${entry%%:*}
    read -ra entry_attributes <<< "${attributes//+/ +}"
    entry_letters=""
    for letter in S H R; do [[ ${attributes^^} == *$letter* ]] && entry_letters+=$letter; done
    entry_name=${entry%%[/=#]*} entry_kind=file entry_text="" entry_size=-1
    case $entry in
        */) entry_kind=dir ;;
        *=*) entry_text=${entry#*=} ;;
        *#*) entry_size=${entry#*#} ;;
    esac
}

# The names a run in the directory of row $1 lists, in order: its files
# but hidden and system ones, then the note file it makes.
case_listed() {
    local entry
    read_case "$1"
    for entry in "${case_entries[@]}"; do
        read_entry "$entry"
        [[ $entry_kind == file && $entry_letters != *[SH]* ]] && echo "$entry_name"
    done
    [[ $case_copies == - ]] || ((case_old_note)) || echo LIESMICH.QBX
}

# Makes the directory of row $1, its entries in order; a step that fails
# ends the test.
make_case() {
    local entry
    read_case "$1"
    case_mkdir "$case_dir" || { echo "setup failed: $case_dir"; exit 1; }
    for entry in "${case_entries[@]}"; do
        read_entry "$entry"
        if [[ $entry_kind == dir ]]; then
            case_mkdir "$case_dir/$entry_name"
        elif ((entry_size >= 0)); then
            head -c "$entry_size" /dev/zero | case_put "$case_dir/$entry_name"
        else
            printf '%s' "$entry_text" | case_put "$case_dir/$entry_name"
        fi || { echo "setup failed: $case_dir/$entry"; exit 1; }
        ((${#entry_attributes[@]} == 0)) || case_attrib "$case_dir/$entry_name" "${entry_attributes[@]}" ||
            { echo "setup failed: $case_dir/$entry"; exit 1; }
    done
}

# The steps of an adapter whose directories are the host's own, under
# $work (the Wine and the POSIX tests); the results of a row's run are in
# $work/DIR.rc and $work/DIR.out.
# shellcheck disable=SC2154 # work is the test's
host_cases() {
    case_mkdir() { mkdir -p "$work/$1"; }
    case_put() { cat > "$work/$1"; }
    case_status() { cat "$work/$1.rc"; }
    case_output() { cat "$work/$1.out"; }
    case_read() { cat "$work/$1" 2>/dev/null; }
    case_is_dir() { [[ -d $work/$1 ]]; }
}

# Makes every row's directory and runs the program in it.
run_cases() {
    local row
    for row in "${cases[@]}"; do
        make_case "$row"
        case_run "$row"
    done
}

check_attributes() {
    local seen
    seen=$(case_attributes "$1")
    [[ $seen == "$2" ]] || fail "$1: attributes '$seen', not '$2'"
}

# The names a redirected output (standard input) lists, in its order.
listed_names() { tr '\r' '\n' | sed -n 's/^\(.*[^ ]\)0 %   1 %   .*/\1/p'; }

# Each directory against its row: the exit status, the note's copies,
# every attribute kept (a new note has none), every directory still one,
# and but for a console's run the names listed (in the order the entries
# were made, or any where the host has its own) and the redirected output
# of them: CR LF line ends, u-umlaut 0x81 (code page 437), no cursor bytes.
# shellcheck disable=SC2154 # case_order_kept is the adapter's
check_cases() {
    local row entry status names
    for row in "${cases[@]}"; do
        read_case "$row"
        status=$(case_status "$case_dir")
        [[ $status == "$case_status" ]] || fail "$case_dir: exit status '$status', not $case_status"
        if [[ $case_copies != - ]]; then
            check_note "$case_dir" "$case_copies" <(case_read "$case_dir/LIESMICH.QBX")
            ((case_old_note)) || check_attributes "$case_dir/LIESMICH.QBX" ""
        elif ((!case_old_note)) && case_read "$case_dir/LIESMICH.QBX" > /dev/null 2>&1; then
            fail "$case_dir: a note file was made"
        fi
        for entry in "${case_entries[@]}"; do
            read_entry "$entry"
            [[ -z $entry_letters ]] || check_attributes "$case_dir/$entry_name" "$entry_letters"
            [[ $entry_kind == file ]] || case_is_dir "$case_dir/$entry_name" ||
                fail "$case_dir: the directory $entry_name is gone"
        done
        [[ $case_dir == SCREEN* ]] && continue
        mapfile -t names < <(case_output "$case_dir" | listed_names)
        if ((case_order_kept)); then
            [[ ${names[*]} == "$(case_listed "$row" | paste -sd ' ')" ]]
        else
            [[ $(printf '%s\n' "${names[@]}" | sort | paste -sd ' ') == "$(case_listed "$row" | sort | paste -sd ' ')" ]]
        fi || fail "$case_dir: listed ${names[*]}"
        cmp -s <(redirected_output $'\r\n' $'\x81' "${names[@]}") <(case_output "$case_dir") ||
            fail "$case_dir: redirected output differs"
    done
}

# The command line: --version, --help and (on DOS and Windows) /? answer
# and end at once, making no note; other arguments are the prank's. A row:
# the directory, the exit status, what it prints ("version", "usage"; "-":
# the prank's run, whose note then holds two copies), then after ": " the
# arguments as the command line hands them. Each runs in a directory of
# its own holding one empty file: an answer that failed runs the prank
# there at once, and no run finds another's note. All the tests of the
# built program run them; the adapter adds
#   case_run_line DIR LINE     runs the program in DIR, arguments LINE,
#                              output redirected
# and case_status, case_output and case_read as above, and sets
# case_slash_help to 1 where "/?" asks for the help (DOS, Windows; else
# it is the prank's), case_crlf to 1 where lines end in CR LF.
# shellcheck disable=SC2034 # the table is for the tests that source this
arg_cases=(
    "VERSION  0  version: --version"
    "HELP     0  usage: --help"
    "SLASH    0  usage: /?"
    # Arguments after an answer's word, or of another case, are the prank's.
    "EXTRA    78 -: --help extra"
    "LOWER    78 -: /h"
    "UPPER    78 -: --HELP"
    "DASHH    78 -: -h"
    "NOARGS   78 -: "
)

# Sets arg_dir, arg_status, arg_prints and arg_line from row $1.
# shellcheck disable=SC2154 # case_slash_help is the adapter's
read_arg_case() {
    read -r arg_dir arg_status arg_prints <<< "${1%%: *}"
    arg_line=${1#*: }
    [[ $arg_line == "/?" ]] && ((!case_slash_help)) && arg_status=78 arg_prints=-
    return 0
}

# The lines an answer prints ($1: version or usage), as on a screen.
# shellcheck disable=SC2154 # the texts are lib.sh's
answer_lines() {
    case $1 in
        version) printf '%s\n' "$version_line" ;;
        usage) printf '%s\n' "${usage_lines[@]}" ;;
    esac
}

# Fails unless the screen in file $3 ($1 names the run) shows answer $2
# as a run from a cleared screen of 25 lines leaves it: its lines from the
# top, and nothing else.
check_answer_screen() {
    local what=$1 seen=$3 answer i
    mapfile -t answer < <(answer_lines "$2")
    diff <(printf '%s\n' "${answer[@]}"; for ((i = ${#answer[@]}; i < 25; i++)); do echo; done) "$seen" > "$seen.diff" ||
        { fail "$what: the screen differs"; cat "$seen.diff"; }
}

# Each row's answer on a console, a terminal of 80x25 (tmux, see
# run_in_tmux), run by shell command $1 and the row's arguments in
# directory $work/ARGS, which holds one file, ending within $2 seconds:
# exit status 0, the answer on the screen as check_answer_screen has it,
# and no note made.
# shellcheck disable=SC2154 # work is the test's
check_answers_on_console() {
    local command=$1 seconds=$2 row words session
    mkdir -p "$work/ARGS" && : > "$work/ARGS/A.TXT"
    for row in "${arg_cases[@]}"; do
        read_arg_case "$row"
        [[ $arg_prints == - ]] && continue
        read -ra words <<< "$arg_line"
        session=c$arg_dir
        run_in_tmux "$session" 25 "$work/$session.rc" \
            "cd '$work/ARGS' && LANG=C.UTF-8 $command $(printf '%q ' "${words[@]}"); echo \$? > ../$session.rc" "$seconds" ||
            { fail "$arg_dir on a console did not end"; continue; }
        [[ $(cat "$work/$session.rc") == 0 ]] || fail "$arg_dir on a console: exit status $(cat "$work/$session.rc"), not 0"
        capture_screen "$session" > "$work/$session.screen"
        check_answer_screen "$arg_dir on a console" "$arg_prints" "$work/$session.screen"
    done
    [[ ! -e $work/ARGS/LIESMICH.QBX ]] || fail "ARGS: an answer on a console made a note file"
}

# Makes every row's directory and runs the program there.
run_arg_cases() {
    local row
    for row in "${arg_cases[@]}"; do
        read_arg_case "$row"
        case_mkdir "$arg_dir" && : | case_put "$arg_dir/A.TXT" || { echo "setup failed: $arg_dir"; exit 1; }
        case_run_line "$arg_dir" "$arg_line"
    done
}

# Each row: the exit status; an answer's lines (in CR LF where case_crlf
# is 1) and no note, or the prank's note.
check_arg_cases() {
    local row status
    for row in "${arg_cases[@]}"; do
        read_arg_case "$row"
        status=$(case_status "$arg_dir")
        [[ $status == "$arg_status" ]] || fail "$arg_dir ($arg_line): exit status '$status', not $arg_status"
        if [[ $arg_prints == - ]]; then
            check_note "$arg_dir ($arg_line)" 2 <(case_read "$arg_dir/LIESMICH.QBX")
            continue
        fi
        # shellcheck disable=SC2154 # case_crlf is the adapter's
        cmp -s <(answer_lines "$arg_prints" | if ((case_crlf)); then sed 's/$/\r/'; else cat; fi) <(case_output "$arg_dir") ||
            fail "$arg_dir ($arg_line): prints '$(case_output "$arg_dir" | cat -v)'"
        ! case_read "$arg_dir/LIESMICH.QBX" > /dev/null 2>&1 || fail "$arg_dir ($arg_line): the answer made a note file"
    done
}

# The same command lines with output that cannot be written (a full disk,
# a closed output): an answer then ends with status 1, as other tools' do,
# and makes no note; the prank's run keeps its own status and note. Rows
# as arg_cases'. The adapter adds
#   case_run_unwritten DIR LINE   runs the program in DIR, arguments LINE,
#                                 its output going where it cannot be written
# and case_status and case_read as above.
# shellcheck disable=SC2034 # the table is for the tests that source this
unwritten_cases=(
    "NOVER    1  version: --version"
    "NOHELP   1  usage: --help"
    "NOSLASH  1  usage: /?"
    "NORUN    78 -: extra"
)

run_unwritten_cases() {
    local row
    for row in "${unwritten_cases[@]}"; do
        read_arg_case "$row"
        case_mkdir "$arg_dir" && : | case_put "$arg_dir/A.TXT" || { echo "setup failed: $arg_dir"; exit 1; }
        case_run_unwritten "$arg_dir" "$arg_line"
    done
}

check_unwritten_cases() {
    local row status
    for row in "${unwritten_cases[@]}"; do
        read_arg_case "$row"
        status=$(case_status "$arg_dir")
        [[ $status == "$arg_status" ]] ||
            fail "$arg_dir ($arg_line, unwritable): exit status '$status', not $arg_status"
        if [[ $arg_prints == - ]]; then
            check_note "$arg_dir ($arg_line, unwritable)" 2 <(case_read "$arg_dir/LIESMICH.QBX")
        elif case_read "$arg_dir/LIESMICH.QBX" > /dev/null 2>&1; then
            fail "$arg_dir ($arg_line, unwritable): the answer made a note file"
        fi
    done
}
