#!/usr/bin/env bash
# The release as a user meets it. Built twice, from two clones at
# different paths and times: the same SHA256SUMS. Then each artefact is
# run: the source release built and tested as nobody without git, the
# Linux binaries in empty chroots (aarch64 through qemu), the Debian
# package extracted, checked by lintian, installed into a scratch root
# and purged, its autopkgtest run in a testbed of its own, the floppy image in DOSBox, the
# zips' programs under Wine, the RPM and the FreeDOS package, the page's zip served and
# its single file from file:// in Chromium and Firefox, the x86_64 program
# on the Linux text console in QEMU. Every listed file is empty, so no run
# waits but the console's. Arch's packages are built by makepkg and installed by
# pacman into a scratch root; the container image is run by podman in
# tmux. Needs root (chroot).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=SCRIPTDIR/../lib.sh
source "$root/tests/lib.sh"
scratch_folder release

[[ $(id -u) == 0 ]] || { echo "release checks need root (chroot, dpkg)"; exit 1; }

# The builds (the releases, then the package checks that build) hold the
# heavy lock on descriptor QUIBRAX_HEAVY_FD until they are done, and the
# timed run on the console waits in QUIBRAX_TIMED until none holds it: the
# lock of scripts/test.sh beside its other parts, or one of this test's own.
if [[ -z ${QUIBRAX_HEAVY_FD:-} ]]; then
    export QUIBRAX_HEAVY_LOCK=$work/heavy.lock QUIBRAX_TIMED=$root/scripts/timed.sh
    : > "$QUIBRAX_HEAVY_LOCK"
    exec {QUIBRAX_HEAVY_FD}<"$QUIBRAX_HEAVY_LOCK"
    flock -s "$QUIBRAX_HEAVY_FD"
fi

# Two clones, two paths, two times: side by side, the second begun later.
git clone -q "$root" "$work/first"
git clone -q "$root" "$work/second/elsewhere"
# The second clone with changes not committed, which the release leaves
# out: another version, another text in the program, another changelog.
(cd "$work/second/elsewhere" && sed -i 's/^project(quibrax VERSION [0-9.]*/project(quibrax VERSION 9.99/' CMakeLists.txt &&
    sed -i 's/wird komprimiert/wird gepackt/' run/run.cpp && sed -i '1s/([0-9.]*)/(9.99)/' debian/changelog &&
    [[ -n $(git status --porcelain) ]]) || fail "could not change the second clone"
start=$(date +%s)
(cd "$work/first" && bash scripts/release.sh > "$work/first.log" 2>&1) & first=$!
sleep 2
(cd "$work/second/elsewhere" && bash scripts/release.sh > "$work/second.log" 2>&1) ||
    { cat "$work/second.log"; fail "second release"; }
wait "$first" || { cat "$work/first.log"; fail "first release"; }
echo "two releases in $(($(date +%s) - start)) s"
dist=$work/first/dist
cmp -s "$dist/SHA256SUMS" "$work/second/elsewhere/dist/SHA256SUMS" ||
    { fail "the two releases differ"; diff "$dist/SHA256SUMS" "$work/second/elsewhere/dist/SHA256SUMS"; }
grep -q "^release: the changes not committed .*are left out" "$work/second.log" || fail "the release did not say it leaves changes out"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
[[ $(wc -l < "$dist/SHA256SUMS") == 19 ]] || fail "SHA256SUMS lists $(wc -l < "$dist/SHA256SUMS") files, not 19"
for file in "quibrax_$version.dsc" "quibrax_$version.tar.xz"; do
    grep -q "  $file\$" "$dist/SHA256SUMS" || fail "SHA256SUMS does not list $file"
done
ls -l "$dist"

# --- The source release built as nobody (Debian's source package too),
# the Debian package, the RPM package, the FreeDOS package, Arch's packages
# built, installed and run, and the container image run by podman, each by a
# script of its own: side by side, and beside the checks below, each with
# its log and its time. Those that build (as nobody, as a distribution
# would) are heavy load: the heavy lock is let go when the last is done.
packages=(source_test deb_test rpm_test freedos_test arch_test oci_test)
building=(source_test arch_test)
# --- end of the packages
(
    declare -A running
    for check in "${packages[@]}"; do
        (begun=$(date +%s); bash "$root/tests/release/$check.sh" "$dist" "$work" > "$work/$check.log" 2>&1
         echo "$? $(($(date +%s) - begun))" > "$work/$check.rc") & running[$check]=$!
    done
    for check in "${building[@]}"; do [[ -z ${running[$check]:-} ]] || wait "${running[$check]}"; done
    flock -u "$QUIBRAX_HEAVY_FD"
    wait
) & packaged=$!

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
    check_note "$arch in a chroot" 3 "$jail/LIESMICH.QBX"
    grep -q "$closing" "$work/$arch.out" || fail "$arch: no closing text in UTF-8"
    # A Latin-1 terminal gets the u-umlaut as the byte 0xFC, though musl
    # itself calls the locale UTF-8.
    rm "$jail/LIESMICH.QBX"
    env -i LANG=de_DE.ISO-8859-1 "$(command -v chroot)" "$jail" "${runner[@]}" /bin/quibrax > "$work/$arch.latin1"
    LC_ALL=C grep -q $'f\xfcr weitere' "$work/$arch.latin1" || fail "$arch: Latin-1 locale does not get 0xFC"
    [[ $(env -i "$(command -v chroot)" "$jail" "${runner[@]}" /bin/quibrax --version) == "$version_line" ]] || fail "$arch: --version"
    # The help names the manual the tarball carries.
    manual=$(env -i "$(command -v chroot)" "$jail" "${runner[@]}" /bin/quibrax --help | tail -n 1)
    [[ $manual == "${usage_manual[posix]}" && -f $work/$arch/$name/quibrax.6 ]] || fail "$arch: --help ends '$manual'"
done

# The static x86_64 program typed at and ended every way in a terminal,
# beside the checks below.
"$QUIBRAX_TIMED" bash "$root/tests/posix/keyboard_test.sh" "$work/x86_64/quibrax-$version-linux-x86_64/quibrax" \
    > "$work/keyboard.log" 2>&1 & keyboard=$!

# The x86_64 program on the Linux text console of Debian's own kernel, in
# QEMU, beside the checks below; its screenshot goes to build/, or to
# QUIBRAX_SCREENSHOTS.
"$QUIBRAX_TIMED" bash "$root/tests/release/linux_console_test.sh" "$work/x86_64/quibrax-$version-linux-x86_64/quibrax" \
    "${QUIBRAX_SCREENSHOTS:-$root/build}/linux-console.png" > "$work/console.log" 2>&1 & console=$!

# The page: the zip unpacked and served, with the page's own tests on what
# it holds (offline after one visit included), and the single file opened
# from file:// in Chromium and Firefox ESR, run on a real folder.
mkdir -p "$work/web" && (cd "$work/web" && unzip -q "$dist/quibrax-$version-web.zip")
[[ -f $work/web/index.html && -f $work/web/sw.js ]] || fail "the web zip holds $(cd "$work/web" && find . -type f | tr '\n' ' ')"
(cd "$root/tests/web" && QUIBRAX_WEB_SITE=$work/web QUIBRAX_SINGLE_FILE=$dist/quibrax-$version.html node --test \
    --test-concurrency=1 page.test.js fallback.test.js offline.test.js context.test.js single_file.test.js sizes.test.js update.test.js \
    > "$work/web.log" 2>&1) || { cat "$work/web.log"; fail "the page from the release"; }
echo "the page from the release: $(grep -E '^# (pass|fail) ' "$work/web.log" | tr '\n' ' ')"

# The floppy image in DOSBox: A: is the floppy, C: the victim's directory.
victim "$work/dos/C"
mkdir -p "$work/dos/D"
# shellcheck source=SCRIPTDIR/../dos/dosbox.sh
source "$root/tests/dos/dosbox.sh"
write_run_bat "$work/dos/D/RUN.BAT" 'c:' 'a:\QUIBRAX.COM > d:\OUT.TXT'
cp "$dist/quibrax-$version-dos-1440k.img" "$work/dos/floppy.img"
run_dosbox "$work/dos" 120 "imgmount a \"$work/dos/floppy.img\" -t floppy" "mount c \"$work/dos/C\"" \
    "mount d \"$work/dos/D\"" "call d:\\RUN.BAT" || fail "dosbox did not end cleanly"
[[ $(tr -d '\r\n ' < "$work/dos/D/RC.TXT" 2>/dev/null) == 78 ]] || fail "floppy: exit status not 78"
check_note floppy 3 "$work/dos/C/LIESMICH.QBX"
grep -qa $'f\x81r weitere' "$work/dos/D/OUT.TXT" 2>/dev/null || fail "floppy: no closing text in code page 437"

# The Windows zips under Wine, the 32-bit program through Wine's 32-bit
# loader.
export WINEDEBUG=-all WINEPREFIX=${QUIBRAX_WINEPREFIX:-$work/wineprefix}
for arch in x86_64:"PE32+ executable (console) x86-64" i686:"PE32 executable (console) Intel 80386"; do
    format=${arch#*:} arch=${arch%%:*}
    zip=quibrax-$version-windows-$arch.zip win=$work/win-$arch
    mkdir -p "$win" && (cd "$win" && unzip -q "$dist/$zip")
    [[ $(ls "$win" | tr '\n' ' ') == "LICENSE.txt README.txt quibrax.exe " ]] || fail "$zip holds $(ls "$win")"
    [[ $(file -b "$win/quibrax.exe") == "$format"* ]] || fail "$zip: quibrax.exe is $(file -b "$win/quibrax.exe")"
    victim "$win-run"
    (cd "$win-run" && wine "$win/quibrax.exe" > "$win.out"); rc=$?
    [[ $rc == 78 ]] || fail "$zip under Wine: exit status $rc"
    check_note "$zip under Wine" 3 "$win-run/LIESMICH.QBX"
    grep -qa $'f\x81r weitere' "$win.out" || fail "$zip: no closing text in the console's code page"
    manual=$(cd "$win-run" && wine "$win/quibrax.exe" --help | tr -d '\r' | tail -n 1)
    [[ $manual == "${usage_manual[windows]}" && -f $win/README.txt ]] || fail "$zip: --help ends '$manual'"
    # Its header as the build's own test reads it: no time stamp among it.
    bash "$root/tests/win32/pe_header_test.sh" "$arch-w64-mingw32-objdump" "$win/quibrax.exe" "$arch" |
        sed "s/^/$zip: /"
    ((PIPESTATUS[0] == 0)) || fail "$zip: quibrax.exe's header"
done
for f in README.txt LICENSE.txt; do cmp -s "$work/win-x86_64/$f" "$work/win-i686/$f" || fail "the zips' $f differ"; done
# Every text file of the zips in CR LF, for Notepad.
for f in "$work"/win-*/*.txt; do grep -qv $'\r$' "$f" && fail "${f#"$work"/}: not every line ends in CR LF"; done

wait "$packaged"
for check in "${packages[@]}"; do
    sed "s/^/$check: /" "$work/$check.log"
    read -r rc seconds < "$work/$check.rc"
    echo "$check: $seconds s"
    [[ $rc == 0 ]] || fail "$check"
done
wait "$console" || fail "the Linux text console"
sed 's/^/linux_console_test: /' "$work/console.log"
wait "$keyboard" || fail "the static program at the keyboard"
sed 's/^/keyboard_test (static): /' "$work/keyboard.log"

finish
