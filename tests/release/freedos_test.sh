#!/usr/bin/env bash
# shellcheck disable=SC2154 # note and closing come from tests/lib.sh
# The FreeDOS package as its package managers and a user meet it: 8.3
# names in the standard directories, Deflate, text in CR LF, the LSM
# record, the released program and the release's sources inside; then
# unpacked onto a FAT floppy image beside a directory of two empty files
# and run in DOSBox from BIN, as the PATH finds it once installed.
# Usage: freedos_test.sh DIST WORK (the release and a scratch directory).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/lib.sh"
dist=$1 work=$2/freedos
zip=$dist/quibrax.zip
rm -rf "$work" && mkdir -p "$work/pkg"
[[ -f $zip ]] || { fail "no $zip"; finish; }

# Names and methods, as zipinfo lists them: every path 8.3 in capitals,
# the standard layout, every file deflated.
listing=$(zipinfo -1 "$zip" | sort | tr '\n' ' ')
[[ $listing == "APPINFO/ APPINFO/QUIBRAX.LSM BIN/ BIN/QUIBRAX.COM DOC/ DOC/QUIBRAX/ DOC/QUIBRAX/LICENSE.TXT DOC/QUIBRAX/README.TXT SOURCE/ SOURCE/QUIBRAX/ SOURCE/QUIBRAX/SOURCES.ZIP " ]] ||
    fail "the package holds $listing"
for name in $listing; do
    [[ $name =~ ^([A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?/)*([A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?)?$ ]] || fail "not 8.3: $name"
done
while read -r _ _ _ size _ _ method _ _ name; do
    [[ $name == */ || $method == def? ]] || fail "$name ($size bytes) is stored with '$method', not Deflate"
done < <(zipinfo -l "$zip" | sed -n 's/^\([-d]\)/\1/p')
unzip -q "$zip" -d "$work/pkg" || fail "unzip"
pkg=$work/pkg

# Text in CR LF, every line.
for text in APPINFO/QUIBRAX.LSM DOC/QUIBRAX/README.TXT DOC/QUIBRAX/LICENSE.TXT; do
    [[ -s $pkg/$text ]] || { fail "$text is missing or empty"; continue; }
    [[ -z $(sed -n '/\r$/!p' "$pkg/$text") && $(tail -c 2 "$pkg/$text" | od -An -tx1 | tr -d ' ') == 0d0a ]] ||
        fail "$text has a line not ended by CR LF"
done
cmp -s <(tr -d '\r' < "$pkg/DOC/QUIBRAX/LICENSE.TXT") "$root/LICENSE" || fail "LICENSE.TXT is not the licence"
grep -q "Quibrax $version" "$pkg/DOC/QUIBRAX/README.TXT" || fail "the read-me does not give the version"
# The program's help sends the user to that read-me, by its path here.
grep -qaF "${usage_manual[dos]}" "$pkg/BIN/QUIBRAX.COM" || fail "QUIBRAX.COM's help does not name DOC\\QUIBRAX\\README.TXT"

# The LSM record: Begin3 ... end, each field there and not empty, the
# version of the release, the date of its last commit.
lsm=$(tr -d '\r' < "$pkg/APPINFO/QUIBRAX.LSM")
[[ $(head -1 <<< "$lsm") == Begin3 && $(tail -1 <<< "$lsm") == end ]] || fail "the LSM is not framed by Begin3 and end"
field() { sed -n "s/^$1: *\(.*[^ ]\) *\$/\1/p" <<< "$lsm"; }
for f in Title Version Entered-date Description Keywords Author Maintained-by Primary-site Platforms Copying-policy; do
    [[ $(grep -c "^$f:" <<< "$lsm") == 1 && -n $(field "$f") ]] || fail "LSM: field $f missing, empty or twice"
done
[[ $(field Version) == "$version" ]] || fail "LSM: Version '$(field Version)', not $version"
entered=$(date -u -d "@$(git -C "$root" log -1 --format=%ct)" +%F)
[[ $(field Entered-date) == "$entered" ]] || fail "LSM: Entered-date '$(field Entered-date)', not $entered"
[[ $(field Copying-policy) == MIT ]] || fail "LSM: Copying-policy '$(field Copying-policy)'"
[[ $(field Platforms) == *DOS* ]] || fail "LSM: Platforms '$(field Platforms)'"

# The released program, and the release's own source tree.
cmp -s "$pkg/BIN/QUIBRAX.COM" "$dist/QUIBRAX.COM" || fail "BIN/QUIBRAX.COM is not the released QUIBRAX.COM"
mkdir -p "$work/sources" "$work/head"
unzip -q "$pkg/SOURCE/QUIBRAX/SOURCES.ZIP" -d "$work/sources" || fail "SOURCES.ZIP does not unpack"
tar -C "$work/head" -xzf "$dist/quibrax-$version.tar.gz"
diff -r "$work/head/quibrax-$version" "$work/sources" > "$work/sources.diff" || { fail "SOURCES.ZIP is not the release's tree:"; head "$work/sources.diff"; }

# Unpacked onto a FAT floppy as installed (C:\ holding APPINFO, BIN, DOC,
# SOURCE), the files to "compress" in C:\LETTERS, and run as QUIBRAX.
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
img=$work/fat.img
mformat -C -f 1440 -i "$img" :: && mcopy -s -i "$img" "$pkg"/* :: && mmd -i "$img" ::LETTERS &&
    : > "$work/empty" && mcopy -i "$img" "$work/empty" ::LETTERS/A.TXT && mcopy -i "$img" "$work/empty" ::LETTERS/B.TXT ||
    fail "making the FAT image"
mkdir -p "$work/D"
source "$root/tests/dos/dosbox.sh"
write_run_bat "$work/D/RUN.BAT" 'set PATH=C:\BIN' 'c:' 'cd \LETTERS' 'QUIBRAX > d:\OUT.TXT'
run_dosbox "$work" 120 "imgmount c \"$img\" -t floppy" "mount d \"$work/D\"" "call d:\\RUN.BAT" ||
    fail "dosbox did not end cleanly"
[[ $(tr -d '\r\n ' < "$work/D/RC.TXT" 2>/dev/null) == 78 ]] || fail "from BIN: exit status not 78"
check_note "from BIN" 3 <(mtype -i "$img" ::LETTERS/LIESMICH.QBX 2>/dev/null)
grep -qa $'f\x81r weitere' "$work/D/OUT.TXT" 2>/dev/null || fail "from BIN: no closing text in code page 437"
finish
