#!/usr/bin/env bash
# The release as a user meets it. Built twice, from two clones at
# different paths and times: the same SHA256SUMS. Then each artefact is
# run: the Linux binaries in empty chroots (aarch64 through qemu), the
# Debian package extracted, checked by lintian, installed and purged, the
# floppy image in DOSBox, the zip's program under Wine, the page's zip
# served and its single file from file:// in Chromium and Firefox. Every
# listed file is empty, so no run waits. Needs root (chroot, dpkg -i).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/quibrax_release_XXXXXX)
[[ -n ${KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
note="April, April!  "
version=$(bash "$root/scripts/version.sh")
closing="FEHLER! Bitte lesen Sie für weitere Informationen die Datei LIESMICH.QBX"

[[ $(id -u) == 0 ]] || { echo "release checks need root (chroot, dpkg)"; exit 1; }

# Two clones, two paths, two times.
git clone -q "$root" "$work/first"
git clone -q "$root" "$work/second/elsewhere"
start=$(date +%s)
(cd "$work/first" && bash scripts/release.sh > "$work/first.log" 2>&1) || { cat "$work/first.log"; fail "first release"; }
sleep 2
(cd "$work/second/elsewhere" && bash scripts/release.sh > "$work/second.log" 2>&1) ||
    { cat "$work/second.log"; fail "second release"; }
echo "two releases in $(($(date +%s) - start)) s"
dist=$work/first/dist
cmp -s "$dist/SHA256SUMS" "$work/second/elsewhere/dist/SHA256SUMS" ||
    { fail "the two releases differ"; diff "$dist/SHA256SUMS" "$work/second/elsewhere/dist/SHA256SUMS"; }
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
[[ $(wc -l < "$dist/SHA256SUMS") == 8 ]] || fail "SHA256SUMS lists $(wc -l < "$dist/SHA256SUMS") files, not 8"
ls -l "$dist"

# Makes directory $1 holding two empty files.
victim() { mkdir -p "$1" && : > "$1/a" && : > "$1/b"; }
check_note() { [[ $(cat "$1/LIESMICH.QBX" 2>/dev/null) == "$note$note$note" ]] || fail "$2: note file '$(cat "$1/LIESMICH.QBX" 2>&1)'"; }

# Static binaries: in a chroot that holds nothing but the program (and
# qemu for aarch64), the run lists the chroot's own two empty files.
for arch in x86_64 aarch64; do
    name=quibrax-$version-linux-$arch
    mkdir -p "$work/$arch" && tar -C "$work/$arch" -xzf "$dist/$name.tar.gz"
    [[ $(cd "$work/$arch" && find . -type f | sort | tr '\n' ' ') == "./$name/LICENSE ./$name/quibrax ./$name/quibrax.6 " ]] ||
        fail "$name.tar.gz holds $(cd "$work/$arch" && find . -type f | tr '\n' ' ')"
    file "$work/$arch/$name/quibrax" | grep -q "statically linked" || fail "$arch: not static"
    jail=$work/jail-$arch
    victim "$jail" && mkdir -p "$jail/bin" && cp "$work/$arch/$name/quibrax" "$jail/bin/quibrax"
    runner=()
    if [[ $arch == aarch64 ]]; then cp /usr/bin/qemu-aarch64-static "$jail/bin/qemu" && runner=(/bin/qemu); fi
    env -i LANG=de_DE.UTF-8 "$(command -v chroot)" "$jail" "${runner[@]}" /bin/quibrax > "$work/$arch.out"; rc=$?
    [[ $rc == 78 ]] || fail "$arch in a chroot: exit status $rc, not 78"
    check_note "$jail" "$arch in a chroot"
    grep -q "$closing" "$work/$arch.out" || fail "$arch: no closing text in UTF-8"
    # A Latin-1 terminal gets the u-umlaut as the byte 0xFC, though musl
    # itself calls the locale UTF-8.
    rm "$jail/LIESMICH.QBX"
    env -i LANG=de_DE.ISO-8859-1 "$(command -v chroot)" "$jail" "${runner[@]}" /bin/quibrax > "$work/$arch.latin1"
    LC_ALL=C grep -q $'f\xfcr weitere' "$work/$arch.latin1" || fail "$arch: Latin-1 locale does not get 0xFC"
done

# The page: the zip unpacked and served, with the page's own tests on what
# it holds (offline after one visit included), and the single file opened
# from file:// in Chromium and Firefox ESR, run on a real folder.
mkdir -p "$work/web" && (cd "$work/web" && unzip -q "$dist/quibrax-$version-web.zip")
[[ -f $work/web/index.html && -f $work/web/sw.js ]] || fail "the web zip holds $(cd "$work/web" && find . -type f | tr '\n' ' ')"
(cd "$root/tests/web" && QUIBRAX_WEB_SITE=$work/web QUIBRAX_SINGLE_FILE=$dist/quibrax-$version.html node --test \
    --test-concurrency=1 page.test.js fallback.test.js offline.test.js context.test.js single_file.test.js \
    > "$work/web.log" 2>&1) || { cat "$work/web.log"; fail "the page from the release"; }
echo "the page from the release: $(grep -E '^# (pass|fail) ' "$work/web.log" | tr '\n' ' ')"

# Debian's package: its files, lintian, the program from an extracted
# tree, then installed and purged.
deb=$dist/quibrax_${version}_amd64.deb
expected="./usr/games/quibrax ./usr/share/doc/quibrax/changelog.gz ./usr/share/doc/quibrax/copyright ./usr/share/man/man6/quibrax.6.gz "
[[ $(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort | tr '\n' ' ') == "$expected" ]] ||
    fail "the package holds $(dpkg-deb -c "$deb" | awk '{print $6}' | tr '\n' ' ')"
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "the package's section is not games"
[[ $(dpkg-deb -f "$deb" Depends) == libc6* ]] || fail "the package depends on '$(dpkg-deb -f "$deb" Depends)'"
tags=$(lintian -EvIL +pedantic --tag-display-limit 0 "$deb" 2>/dev/null | grep -v '^N:')
[[ -z $tags ]] || { fail "lintian says:"; echo "$tags"; }
dpkg-deb -x "$deb" "$work/deb"
victim "$work/deb-run"
(cd "$work/deb-run" && "$work/deb/usr/games/quibrax" > /dev/null); rc=$?
[[ $rc == 78 ]] || fail "extracted package: exit status $rc"
check_note "$work/deb-run" "extracted package"
if dpkg -i "$deb" > "$work/dpkg.log" 2>&1; then
    victim "$work/installed"
    (cd "$work/installed" && /usr/games/quibrax > /dev/null); rc=$?
    [[ $rc == 78 ]] || fail "installed package: exit status $rc"
    check_note "$work/installed" "installed package"
    man -w 6 quibrax > /dev/null 2>&1 || [[ -f /usr/share/man/man6/quibrax.6.gz ]] || fail "installed: no manual"
    dpkg --purge quibrax > "$work/dpkg.log" 2>&1 || fail "purge failed"
    [[ ! -e /usr/games/quibrax && ! -e /usr/share/doc/quibrax ]] || fail "purge left files behind"
else
    cat "$work/dpkg.log"; fail "dpkg -i failed"
fi

# The floppy image in DOSBox: A: is the floppy, C: the victim's directory.
victim "$work/dos/C"
mkdir -p "$work/dos/D"
{
    echo '@echo off'
    echo 'c:'
    echo 'a:\QUIBRAX.COM > d:\OUT.TXT'
    echo 'if errorlevel 79 goto other'
    echo 'if errorlevel 78 goto done'
    echo ':other'
    echo 'echo other> d:\RC.TXT'
    echo 'goto end'
    echo ':done'
    echo 'echo 78> d:\RC.TXT'
    echo ':end'
} | sed 's/$/\r/' > "$work/dos/D/RUN.BAT"
cp "$dist/quibrax-$version-dos-1440k.img" "$work/dos/floppy.img"
source "$root/tests/dos/dosbox.sh"
run_dosbox "$work/dos" 120 "imgmount a \"$work/dos/floppy.img\" -t floppy" "mount c \"$work/dos/C\"" \
    "mount d \"$work/dos/D\"" "call d:\\RUN.BAT" || fail "dosbox did not end cleanly"
[[ $(tr -d '\r\n ' < "$work/dos/D/RC.TXT" 2>/dev/null) == 78 ]] || fail "floppy: exit status not 78"
[[ $(cat "$work/dos/C/LIESMICH.QBX" 2>/dev/null) == "$note$note$note" ]] ||
    fail "floppy: note file '$(cat "$work/dos/C/LIESMICH.QBX" 2>&1)'"
grep -qa $'f\x81r weitere' "$work/dos/D/OUT.TXT" 2>/dev/null || fail "floppy: no closing text in code page 437"

# The Windows zip under Wine.
mkdir -p "$work/win" && (cd "$work/win" && unzip -q "$dist/quibrax-$version-windows-x86_64.zip")
[[ $(ls "$work/win" | tr '\n' ' ') == "LICENSE.txt README.txt quibrax.exe " ]] || fail "the zip holds $(ls "$work/win")"
export WINEDEBUG=-all WINEPREFIX=${QUIBRAX_WINEPREFIX:-$work/wineprefix}
victim "$work/win-run"
(cd "$work/win-run" && wine "$work/win/quibrax.exe" > "$work/win.out"); rc=$?
[[ $rc == 78 ]] || fail "zip under Wine: exit status $rc"
check_note "$work/win-run" "zip under Wine"
x86_64-w64-mingw32-objdump -p "$work/win/quibrax.exe" | grep -q "Time/Date.*Thu Jan  1 00:00:00 1970\|Time/Date.*0$" ||
    fail "quibrax.exe carries a time stamp"

((failures == 0)) && echo "all release checks passed"
exit $((failures > 0))
