# shellcheck shell=bash
# The directories both the DOSBox and the Wine end-to-end tests run the
# program in. Each test makes them with its own tools, runs the program in
# each with its output redirected (SCREEN: on a console, its screen read
# back), adds the directories only it has, and checks each against its row.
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
