#!/usr/bin/env bash
# QUIBRAX.COM in DOSBox-X (tests/dos/dosboxx) on a floppy image that is
# full but for one cluster: DOS writes what fits of a copy and reports no
# error, and the note is cut back to its last whole copy. 40 empty files
# and the note ask for 41 copies; 34 fit in 512 bytes, each later one
# comes short and is cut off again. (DOSBox 0.74 cuts the filling file's
# cluster chain on such an image whatever the program does: not there.)
# 77 where the machine cannot run it.
set -u
bin=$(realpath "$1")
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/../lib.sh
source "$here/../lib.sh"
# shellcheck source=SCRIPTDIR/dosbox.sh
source "$here/dosbox.sh"
need_dosboxx
scratch_folder dosboxx_full
export QUIBRAX_DOSBOX=dosbox-x MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
m() { "$@" > /dev/null || { echo "setup failed: $*"; exit 1; }; }

m mformat -C -f 1440 -i "$work/a.img" ::
m mcopy -i "$work/a.img" "$bin/QUIBRAX.COM" ::
full=$work/full.img
m mformat -C -f 160 -i "$full" ::
m mmd -i "$full" ::FILL
: > "$work/empty"
for ((i = 1; i <= 40; i++)); do m mcopy -i "$full" "$work/empty" "::F$i.TXT"; done
free_bytes() { mdir -i "$full" :: | sed -n 's/^ *\([0-9 ,]*\) bytes free.*/\1/p' | tr -d ' ,'; }
cluster=512
head -c "$(($(free_bytes) - cluster))" /dev/zero > "$work/fill"
m mcopy -i "$full" "$work/fill" ::FILL/FILL
chain=$(mshowfat -i "$full" ::FILL/FILL)
mapfile -t status < <(record_status 'a:\RC.TXT' R)

run_dosbox "$work" 120 "imgmount a $work/a.img -t floppy" "imgmount b $full -t floppy" "b:" \
    'a:\QUIBRAX.COM > a:\OUT.TXT' "${status[@]}" || fail "DOSBox-X did not end cleanly"

rc=$(mtype -i "$work/a.img" ::RC.TXT 2>/dev/null | tr -d '\r\n')
[[ $rc == 78 ]] || fail "exit status ${rc:-none}, not 78"
check_note "a full floppy" $((cluster / ${#note})) <(mtype -i "$full" ::LIESMICH.QBX 2>/dev/null)
[[ $(mshowfat -i "$full" ::FILL/FILL) == "$chain" ]] || fail "the filling file's clusters changed"
[[ $(free_bytes) == 0 ]] || fail "$(free_bytes) bytes free at the end, not 0"

finish
