#!/usr/bin/env bash
# shellcheck disable=SC2154 # closing comes from tests/lib.sh
# Debian's package as a user meets it: its control fields and files, each
# with its mode and contents, as the package had them when CPack made it;
# lintian; the program from an extracted tree; then installed into a
# scratch root (never into the machine's own dpkg), run there and purged;
# its autopkgtest run by autopkgtest in a chroot testbed of its own, and
# its Build-Depends shown complete by a build there. Usage: deb_test.sh
# DIST WORK (the release and a scratch directory). Needs root (chroot)
# and Debian's mirror (the testbed).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/lib.sh"
dist=$1 work=$2/deb
name=quibrax-$version
deb=$dist/quibrax_${version}_amd64.deb
rm -rf "$work" && mkdir -p "$work"
[[ -f $deb ]] || { fail "no $deb"; finish; }
# The release's own sources, for what the package must hold.
tar -C "$work" -xzf "$dist/$name.tar.gz"
src=$work/$name

# The control fields, but the size. The description is debian/control's,
# the version filled in.
description=$(awk '/^Description:/ { on = 1; print; next } on && /^ / { print; next } { on = 0 }' "$src/debian/control" |
              sed "s/\${source:Upstream-Version}/$version/")
[[ $description == *" $version of "* ]] || fail "debian/control's description does not give the version"
fields=$(dpkg-deb -f "$deb" | grep -v '^Installed-Size:' | sort)
expected_fields=$(sort <<EOF
Package: quibrax
Version: $version
Architecture: amd64
Maintainer: Die Quibrax-Entwickler <quibrax@example.org>
Depends: libc6 (>= 2.34)
Section: games
Priority: optional
$description
EOF
)
[[ $fields == "$expected_fields" ]] || { fail "control fields:"; diff <(echo "$expected_fields") <(echo "$fields"); }

# Every entry with its mode and owner, every file's contents: the
# changelog and the copyright Debian's, the manual the static tarball's.
entries=$(dpkg-deb -c "$deb" | awk '$6 != "./" {print $1, $2, $6}')
expected_entries="drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/games/
-rwxr-xr-x root/root ./usr/games/quibrax
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/quibrax/
-rw-r--r-- root/root ./usr/share/doc/quibrax/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/quibrax/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man6/
-rw-r--r-- root/root ./usr/share/man/man6/quibrax.6.gz"
[[ $entries == "$expected_entries" ]] || { fail "entries:"; diff <(echo "$expected_entries") <(echo "$entries"); }
dpkg-deb -x "$deb" "$work/tree"
doc=$work/tree/usr/share/doc/quibrax
cmp -s "$doc/copyright" "$src/debian/copyright" || fail "the copyright is not debian/copyright"
cmp -s <(gzip -dc "$doc/changelog.gz") "$src/debian/changelog" || fail "the changelog is not debian/changelog"
tar -C "$work" -xzf "$dist/$name-linux-x86_64.tar.gz" "$name-linux-x86_64/quibrax.6"
cmp -s <(gzip -dc "$work/tree/usr/share/man/man6/quibrax.6.gz") "$work/$name-linux-x86_64/quibrax.6" ||
    fail "the manual is not the static tarball's"
for file in "$doc/changelog.gz" "$work/tree/usr/share/man/man6/quibrax.6.gz"; do
    [[ $(od -An -tx1 -j4 -N4 "$file" | tr -d ' ') == 00000000 ]] || fail "${file##*/}: a time in the gzip header"
done
# The program: hardened, stripped, dynamically linked to the C library.
program=$work/tree/usr/games/quibrax
readelf -dW "$program" | grep -q 'FLAGS_1.*NOW.*PIE' || fail "the program is not bound at once or not PIE"
readelf -lW "$program" | grep -q GNU_RELRO || fail "the program has no RELRO"
readelf -sW --dyn-syms "$program" | grep -q __stack_chk_fail || fail "the program has no stack protector"
readelf -SW "$program" | grep -qE '\.(symtab|debug_info|comment) ' && fail "the program is not stripped"
[[ $(readelf -dW "$program" | grep NEEDED) == *"[libc.so.6]" && $(readelf -dW "$program" | grep -c NEEDED) == 1 ]] ||
    fail "the program needs $(readelf -dW "$program" | grep NEEDED)"

# shellcheck source=SCRIPTDIR/deb_glibc.sh
source "$root/tests/release/deb_glibc.sh" && deb_glibc_check "$deb"
tags=$(lintian -EvIL +pedantic --tag-display-limit 0 "$deb" 2>/dev/null | grep -v '^N:')
[[ -z $tags ]] || { fail "lintian says:"; echo "$tags"; }
victim "$work/run"
(cd "$work/run" && "$program" > /dev/null); rc=$?
[[ $rc == 78 ]] || fail "extracted package: exit status $rc"
check_note "extracted package" 3 "$work/run/LIESMICH.QBX"
# Typed at and ended every way in a terminal.
${QUIBRAX_TIMED:-} bash "$root/tests/posix/keyboard_test.sh" "$program" > "$work/keyboard.log" 2>&1 ||
    fail "extracted package at the keyboard"
sed 's/^/keyboard_test: /' "$work/keyboard.log"

# The scratch root's dpkg database knows only libc6, which the package
# depends on, with the files of it the program loads, copied from the
# machine. The log stays there too; --path-include undoes a machine's own
# path-exclude (minimal images leave out the manuals).
sysroot=$work/sysroot
admin=$sysroot/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$sysroot/var/log"
dpkg-query -W -f='Package: ${Package}\nStatus: install ok installed\nMaintainer: ${Maintainer}\nArchitecture: ${Architecture}\nMulti-Arch: ${Multi-Arch}\nVersion: ${Version}\nDescription: ${Description}\n\n' \
    libc6 > "$admin/status"
mapfile -t libraries < <(ldd "$program" | grep -o '/[^ ]*')
cp --parents -L "${libraries[@]}" "$sysroot/"
printf '%s\n' "${libraries[@]}" > "$admin/info/$(dpkg-query -W -f='${Package}:${Architecture}' libc6).list"
dpkg=(dpkg --root="$sysroot" --log="$sysroot/var/log/dpkg.log" --path-include='*')
if "${dpkg[@]}" -i "$deb" > "$work/dpkg.log" 2>&1; then
    # The run lists the root's own two empty files.
    victim "$sysroot"
    env -i LANG=C.UTF-8 "$(command -v chroot)" "$sysroot" /usr/games/quibrax > "$work/installed.out"; rc=$?
    [[ $rc == 78 ]] || fail "installed package: exit status $rc"
    check_note "installed package" 3 "$sysroot/LIESMICH.QBX"
    rm -f "$sysroot/a" "$sysroot/b" "$sysroot/LIESMICH.QBX"
    manual=$sysroot/usr/share/man/man6/quibrax.6.gz
    [[ $(man -M "$sysroot/usr/share/man" -w 6 quibrax 2>&1) == "$manual" ]] || fail "installed: man finds no manual"
    MANWIDTH=80 man -M "$sysroot/usr/share/man" 6 quibrax 2>&1 | grep -q LIESMICH.QBX || fail "installed: the manual does not show"

    "${dpkg[@]}" --purge quibrax > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "purge failed"; }
    [[ ! -e $sysroot/usr/games/quibrax && ! -e $sysroot/usr/share/doc/quibrax && ! -e $manual ]] ||
        fail "purge left files behind"
    dpkg-query --admindir="$admin" -W quibrax > /dev/null 2>&1 && fail "purged, the package is still known"
else
    cat "$work/dpkg.log"; fail "dpkg -i failed"
fi

# The autopkgtests of debian/tests/control, run by autopkgtest itself as
# the archive runs them: the package installed by apt into a testbed of
# its own, a chroot of this Debian release made by mmdebstrap (apt-utils
# for autopkgtest's local archive, dpkg-dev to unpack the source package
# it makes of the release's tree), each test as a normal user.
testbed=$work/testbed
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
if mmdebstrap --quiet --variant=apt --include=apt-utils,dpkg-dev "$codename" "$testbed" > "$work/mmdebstrap.log" 2>&1; then
    autopkgtest --no-built-binaries --user=nobody --output-dir="$work/autopkgtest" "$deb" "$src/" -- \
        chroot "$testbed" > "$work/autopkgtest.log" 2>&1; rc=$?
    ((rc == 0)) || { tail -30 "$work/autopkgtest.log"; fail "autopkgtest: exit status $rc"; }
    read -ra tests < <(sed -n 's/^Tests: *//p' "$src/debian/tests/control" | tr -d ,)
    ((${#tests[@]})) || fail "debian/tests/control names no test"
    for test in "${tests[@]}"; do
        grep -qE "^$test +PASS\b" "$work/autopkgtest/summary" || fail "autopkgtest $test did not pass"
        echo "autopkgtest $test: $(tail -1 "$work/autopkgtest/$test-stdout")"
    done
    # apt installed it in the testbed alone: the machine's own dpkg knows
    # nothing of it.
    dpkg-query -W quibrax > /dev/null 2>&1 && fail "the machine's own dpkg knows the package"

    # Build-Depends are complete: in the same testbed, which held only
    # apt, build-essential and what debian/control asks for are enough to
    # build the release's sources as nobody, the unit tests passing, into a
    # package of the release's files and modes (its bytes follow the
    # mirror's compiler and C library, not this machine's).
    mkdir "$testbed/build" && cp -r "$src" "$testbed/build/" && chown -R 65534:65534 "$testbed/build"
    if chroot "$testbed" sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            build-essential && DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q /build/$name/" \
            > "$work/build-dep.log" 2>&1; then
        # shellcheck disable=SC2016 # expanded by the inner shell
        unshare --mount --propagation private sh -c 'mount -t proc proc "$1/proc" &&
            exec chroot --userspec=65534:65534 "$1" env -i HOME=/build PATH=/usr/bin:/bin LANG=C.UTF-8 \
                DEB_BUILD_OPTIONS=parallel=4 sh -c "cd /build/$2 && dpkg-buildpackage -us -uc"' sh "$testbed" "$name" \
            > "$work/clean-build.log" 2>&1; rc=$?
        built=$testbed/build/quibrax_${version}_amd64.deb
        if ((rc == 0)) && [[ -f $built ]]; then
            grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$work/clean-build.log" ||
                fail "built in the testbed: dh_auto_test ran no unit tests"
            [[ $(dpkg-deb -c "$built" | awk '{print $1, $2, $6}') == "$(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}')" ]] ||
                fail "built in the testbed: other files than the release's .deb"
            echo "built in a testbed of apt, build-essential and Build-Depends: $(grep -cE '^Setting up ' "$work/build-dep.log") packages installed, $(grep -oE 'tests passed.*' "$work/clean-build.log")"
        else
            tail -30 "$work/clean-build.log"; fail "dpkg-buildpackage in the testbed"
        fi
    else
        tail -30 "$work/build-dep.log"; fail "no build dependencies in the testbed"
    fi
else
    cat "$work/mmdebstrap.log"; fail "no testbed for autopkgtest (mmdebstrap $codename)"
fi
rm -rf "$testbed"
finish
