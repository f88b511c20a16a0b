#!/usr/bin/env bash
# Arch's PKGBUILDs as an Arch user meets them: the release's copies are
# the tree's with the real sums, shellcheck-clean, each .SRCINFO what
# makepkg prints. Built by makepkg --nodeps as nobody with Arch's
# makepkg.conf (its flags, .pkg.tar.zst): quibrax from the source release
# with its unit tests in check(), quibrax-bin from the static tarballs for
# x86_64 and aarch64. Each package's files, the program's hardening, the
# licence and the debug package's sources checked; then installed by
# pacman into a scratch root beside a stand-in glibc (the machine's own C
# library), pacman -Qkk clean, the program run there in a directory of
# files, and removed. Usage: arch_test.sh DIST WORK. Needs root (runuser,
# unshare --root).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/lib.sh"
dist=$1
name=quibrax-$version
for file in "$name.tar.gz" "$name-linux-x86_64.tar.gz" "$name-linux-aarch64.tar.gz" \
            arch/quibrax/PKGBUILD arch/quibrax/.SRCINFO arch/quibrax-bin/PKGBUILD arch/quibrax-bin/.SRCINFO; do
    [[ -f $dist/$file ]] || { fail "no $file in the release"; finish; }
done

# A scratch folder of nobody's own, outside the release test's (which
# only root may enter).
scratch_folder arch && scratch=$work
chown nobody: "$scratch"
as_nobody() { runuser -u nobody -- env -i HOME="$scratch" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
conf=$scratch/makepkg.conf
cp "$root/tests/release/arch-makepkg.conf" "$conf"
sed 's/^CARCH=.*/CARCH="aarch64"/; s/^CHOST=.*/CHOST="aarch64-unknown-linux-gnu"/' "$conf" > "$scratch/makepkg-aarch64.conf"

# Directory $1 (under the scratch folder) holding PKGBUILD $2 and the
# release's files $3..., nobody's.
startdir() {
    local dir=$1 pkgbuild=$2 file; shift 2
    mkdir -p "$dir" && cp "$pkgbuild" "$dir/PKGBUILD"
    for file; do cp "$dist/$file" "$dir/"; done
    chown -R nobody: "$dir"
}
# What makepkg --printsrcinfo prints for PKGBUILD $1.
printsrcinfo() {
    local dir
    dir=$(mktemp -d "$scratch/srcinfo_XXXXXX") && startdir "$dir" "$1"
    (cd "$dir" && as_nobody BUILDDIR="$dir" makepkg --printsrcinfo --config "$conf")
}

summary=$(sed -n 's/^Description: //p' "$root/debian/control")
[[ -n $summary ]] || fail "no summary in debian/control"

# --- The PKGBUILDs: the release's are the tree's templates with the
# version, the summary and the sums of the release's own files; every
# .SRCINFO is what makepkg prints. Each names its sources by the file
# beside it, never by an address to fetch from.
for pkg in quibrax quibrax-bin; do
    template=$root/packaging/arch/$pkg/PKGBUILD.in released=$dist/arch/$pkg
    diff <(sed -E "s/^(sha256sums[a-z0-9_]*)=\('[0-9a-f]{64}'\)\$/\1=('SUM')/" "$released/PKGBUILD") \
         <(sed -E "s/^(sha256sums[a-z0-9_]*)=\('@SHA256[A-Z0-9_]*@'\)\$/\1=('SUM')/" "$template") |
        grep '^[<>]' | grep -vE "^[<>] (pkgver=|pkgdesc=)" && fail "$pkg: the release's PKGBUILD is not the template with its sums"
    grep -q "^pkgver=$version\$" "$released/PKGBUILD" || fail "$pkg: pkgver is not $version"
    # The summary every package gives, with a capital as Arch writes it.
    grep -q "^pkgdesc=\"${summary^}\( (static binary)\)\?\"\$" "$released/PKGBUILD" || fail "$pkg: pkgdesc is not '${summary^}'"
    grep -E '^(url|source[a-z0-9_]*)=.*://' "$released/PKGBUILD" && fail "$pkg: an address to fetch from"
    shellcheck --severity=style "$template" "$released/PKGBUILD" || fail "$pkg: shellcheck"
    printsrcinfo "$released/PKGBUILD" | cmp -s - "$released/.SRCINFO" ||
        { fail "arch/$pkg/.SRCINFO is not what makepkg --printsrcinfo prints:"; diff <(printsrcinfo "$released/PKGBUILD") "$released/.SRCINFO"; }
done
grep -qx "	sha256sums = $(sha256sum < "$dist/$name.tar.gz" | cut -d' ' -f1)" "$dist/arch/quibrax/.SRCINFO" ||
    fail "quibrax's .SRCINFO has not the source release's sum"

# Builds the package of PKGBUILD $2 in directory $1 with makepkg.conf $3,
# the release's files $4... beside it, as nobody; its log in $1.log.
makepkg_as_nobody() {
    local dir=$1 pkgbuild=$2 config=$3; shift 3
    startdir "$dir" "$pkgbuild" "$@"
    (cd "$dir" && as_nobody makepkg --nodeps --nocolor --config "$config") > "$dir.log" 2>&1 ||
        { tail -n 40 "$dir.log"; fail "makepkg in ${dir##*/}"; return 1; }
}

# Fails unless package $1 holds exactly the entries $2 (a listing as
# bsdtar -tvf gives it: mode, owner, name), besides makepkg's own files.
check_entries() {
    local seen
    seen=$(bsdtar -tvf "$1" | awk '$9 !~ /^\.(BUILDINFO|MTREE|PKGINFO)$/ { print $1, $3 "/" $4, $9 }' | sort -k3)
    [[ $seen == "$2" ]] || { fail "${1##*/} holds:"; diff <(echo "$2") <(echo "$seen"); }
    for meta in .BUILDINFO .MTREE .PKGINFO; do
        bsdtar -tf "$1" | grep -qx "$meta" || fail "${1##*/} has no $meta"
    done
}
# The entries of a package of the program, named $1 (its licence's folder).
entries() {
    cat <<EOF
drwxr-xr-x root/root usr/
drwxr-xr-x root/root usr/bin/
-rwxr-xr-x root/root usr/bin/quibrax
drwxr-xr-x root/root usr/share/
drwxr-xr-x root/root usr/share/licenses/
drwxr-xr-x root/root usr/share/licenses/$1/
-rw-r--r-- root/root usr/share/licenses/$1/LICENSE
drwxr-xr-x root/root usr/share/man/
drwxr-xr-x root/root usr/share/man/man6/
-rw-r--r-- root/root usr/share/man/man6/quibrax.6.gz
EOF
}
# The fields .PKGINFO of package $1 gives for name $2 ($3...: more).
check_pkginfo() {
    local package=$1 field; shift
    for field in "pkgname = $1" "pkgver = $version-1" "license = MIT" "${@:2}"; do
        bsdtar -xOf "$package" .PKGINFO | grep -qx "$field" || fail "${package##*/}: .PKGINFO says no '$field'"
    done
}

# The release's own files, to compare the packages' with.
tar -C "$scratch" -xzf "$dist/$name.tar.gz" "$name/LICENSE" "$name/run/run.cpp"
for arch in x86_64 aarch64; do tar -C "$scratch" -xzf "$dist/$name-linux-$arch.tar.gz"; done

# --- quibrax, from the source release, with Arch's flags.
build=$scratch/quibrax
makepkg_as_nobody "$build" "$dist/arch/quibrax/PKGBUILD" "$conf" "$name.tar.gz"
package=$build/quibrax-$version-1-x86_64.pkg.tar.zst
debug=$build/quibrax-debug-$version-1-x86_64.pkg.tar.zst
if [[ -f $package && -f $debug ]]; then
    grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$build.log" || fail "check() ran no unit tests"
    grep -q "$name.tar.gz ... Passed" "$build.log" || fail "makepkg did not check the source release's sum"
    echo "quibrax: $(grep -E '^100% tests passed' "$build.log"); $(stat -c %s "$package") bytes"
    check_entries "$package" "$(entries quibrax)"
    check_pkginfo "$package" quibrax "arch = x86_64" "depend = glibc" "makedepend = cmake" "makedepend = gtest"
    tree=$scratch/tree && mkdir -p "$tree" && bsdtar -C "$tree" -xf "$package"
    cmp -s "$tree/usr/share/licenses/quibrax/LICENSE" "$scratch/$name/LICENSE" || fail "quibrax: the licence is not LICENSE"
    cmp -s <(gzip -dc "$tree/usr/share/man/man6/quibrax.6.gz") "$scratch/$name-linux-x86_64/quibrax.6" ||
        fail "quibrax: the manual is not the static tarball's"
    # Hardened as Arch's flags make it: position-independent, bound at
    # once, read-only after relocation, with the packed relocations of its
    # flags, no search path of its own, stripped, loading the C library
    # alone.
    program=$tree/usr/bin/quibrax
    readelf -hW "$program" | grep -qE 'Type: +DYN' || fail "quibrax: the program is not position-independent"
    dynamic=$(readelf -dW "$program")
    grep -q 'FLAGS_1.*NOW.*PIE' <<< "$dynamic" || fail "quibrax: not bound at once, or not PIE"
    grep -q '(RELR)' <<< "$dynamic" || fail "quibrax: no packed relocations (Arch's LDFLAGS did not reach the link)"
    grep -qE '\((RPATH|RUNPATH)\)' <<< "$dynamic" && fail "quibrax: the program has a search path of its own"
    [[ $(grep NEEDED <<< "$dynamic") == *"[libc.so.6]" && $(grep -c NEEDED <<< "$dynamic") == 1 ]] ||
        fail "quibrax: the program needs $(grep NEEDED <<< "$dynamic")"
    readelf -lW "$program" | grep -q GNU_RELRO || fail "quibrax: no RELRO"
    readelf -SW "$program" | grep -qE '\.(symtab|debug_info) ' && fail "quibrax: the program is not stripped"
    # The debug package: the program's debug information by its build ID,
    # every unit compiled with Arch's flags, the sources named where the
    # distribution's prefix map puts them, and carried (this makepkg puts
    # them in /usr/src/debug/quibrax-VERSION, later ones in a folder of the
    # package's name).
    id=$(readelf -nW "$program" | sed -n 's/.*Build ID: *//p')
    listing=$(bsdtar -tf "$debug")
    mkdir -p "$scratch/debug" && bsdtar -C "$scratch/debug" -xf "$debug"
    debug_file=$scratch/debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
    if [[ -f $debug_file ]]; then
        dwarf=$(objdump --dwarf=info "$debug_file" 2> /dev/null)
        producers=$(grep 'DW_AT_producer.*GNU C++' <<< "$dwarf")
        [[ -n $producers ]] || fail "quibrax-debug: no C++ unit in the debug information"
        grep -v -e '-march=x86-64 -mtune=generic.* -O2 .*-fstack-clash-protection -fcf-protection=full .*-flto' <<< "$producers" &&
            fail "quibrax: units compiled without Arch's flags"
        grep -q "DW_AT_name.*: /usr/src/debug/quibrax/$name/run/run.cpp\$" <<< "$dwarf" ||
            fail "quibrax-debug: the debug information does not name /usr/src/debug/quibrax/$name/run/run.cpp"
    else
        fail "quibrax-debug holds no debug file for build ID $id"
    fi
    source=$(grep -xE "usr/src/debug/(quibrax/)?$name/run/run.cpp" <<< "$listing")
    cmp -s "$scratch/debug/${source:-none}" "$scratch/$name/run/run.cpp" ||
        fail "quibrax-debug holds no run/run.cpp"
else
    fail "makepkg made $(cd "$build" && echo ./*.pkg.tar*)"
fi

# --- quibrax-bin, for both architectures: the tarballs' files as they are.
for arch in x86_64 aarch64; do
    config=$conf
    [[ $arch == aarch64 ]] && config=$scratch/makepkg-aarch64.conf
    bin=$scratch/quibrax-bin-$arch
    makepkg_as_nobody "$bin" "$dist/arch/quibrax-bin/PKGBUILD" "$config" "$name-linux-x86_64.tar.gz" "$name-linux-aarch64.tar.gz"
    bin_package=$bin/quibrax-bin-$version-1-$arch.pkg.tar.zst
    [[ -f $bin_package ]] || { fail "makepkg made no ${bin_package##*/}"; continue; }
    grep -q "$name-linux-$arch.tar.gz ... Passed" "$bin.log" || fail "quibrax-bin: makepkg did not check the $arch sum"
    echo "quibrax-bin ($arch): $(stat -c %s "$bin_package") bytes"
    check_entries "$bin_package" "$(entries quibrax-bin)"
    check_pkginfo "$bin_package" quibrax-bin "arch = $arch" "provides = quibrax=$version" "conflict = quibrax"
    bsdtar -xOf "$bin_package" .PKGINFO | grep -q '^depend = ' && fail "quibrax-bin ($arch) depends on something"
    cmp -s <(bsdtar -xOf "$bin_package" usr/bin/quibrax) "$scratch/$name-linux-$arch/quibrax" ||
        fail "quibrax-bin ($arch): the program is not the tarball's"
    cmp -s <(bsdtar -xOf "$bin_package" usr/share/licenses/quibrax-bin/LICENSE) "$scratch/$name/LICENSE" ||
        fail "quibrax-bin ($arch): the licence is not LICENSE"
done

# --- Installed by pacman into a scratch root (never the machine's), its
# database and log there too, no signatures asked for.
sysroot=$scratch/root
mkdir -p "$sysroot/var/lib/pacman" "$sysroot/var/cache/pacman/pkg" "$sysroot/var/log"
printf '[options]\nArchitecture = x86_64\nSigLevel = Never\nLocalFileSigLevel = Never\n' > "$scratch/pacman.conf"
pacman=(pacman --root "$sysroot" --dbpath "$sysroot/var/lib/pacman" --cachedir "$sysroot/var/cache/pacman/pkg"
        --logfile "$sysroot/var/log/pacman.log" --hookdir "$sysroot/etc/pacman.d/hooks" --config "$scratch/pacman.conf"
        --noconfirm)

# The stand-in for Arch's glibc: the machine's C library, its loader and
# C.UTF-8, packaged by makepkg, so that depends=(glibc) is met.
glibc=$scratch/glibc
mkdir -p "$glibc"
mapfile -t libraries < <(ldd "${program:-/bin/true}" | grep -o '/[^ ]*')
cat > "$glibc/PKGBUILD" <<EOF
pkgname=glibc
pkgver=$(ldd --version | sed -n '1s/.* //p')
pkgrel=1
pkgdesc="The machine's C library, standing in for Arch's"
arch=(x86_64)
license=(LGPL-2.1-or-later)
options=(!strip !debug)
package() {
    cp --parents -L ${libraries[*]} "\$pkgdir/"
    cp --parents -r /usr/lib/locale/C.utf8 "\$pkgdir/"
}
EOF
chown -R nobody: "$glibc"
(cd "$glibc" && as_nobody makepkg --nodeps --nocolor --config "$conf") > "$glibc.log" 2>&1 || { cat "$glibc.log"; fail "makepkg: glibc"; }

# Installs package $1 into the scratch root; fails ($2 names it) unless
# pacman -Qkk finds every file of every package as installed.
install_package() {
    "${pacman[@]}" -U --noprogressbar "$1" > "$scratch/pacman.log" 2>&1 || { cat "$scratch/pacman.log"; fail "$2: pacman -U"; return 1; }
    "${pacman[@]}" -Qkk > "$scratch/qkk.log" 2>&1 || { cat "$scratch/qkk.log"; fail "$2: pacman -Qkk"; }
    grep -v ': [0-9]* total files, 0 altered files$' "$scratch/qkk.log" && fail "$2: pacman -Qkk says more"
    return 0
}
# Runs the installed program in the scratch root's /victim, a directory of
# files; $1 names the package.
run_installed() {
    local names out=$scratch/installed.out
    rm -rf "$sysroot/victim" && victim "$sysroot/victim" a Bürozeiten.txt
    env -i LANG=C.UTF-8 "$(command -v unshare)" --root="$sysroot" --wd=/victim /usr/bin/quibrax > "$out"; rc=$?
    # Listed in the directory's own order, the note among them.
    mapfile -t names < <(cd "$sysroot/victim" && find . -mindepth 1 -maxdepth 1 -type f -printf '%P\n')
    [[ $rc == 78 ]] || fail "$1 installed: exit status $rc, not 78"
    cmp -s <(redirected_output $'\n' ü "${names[@]}") "$out" || fail "$1 installed: the output differs"
    check_note "$1 installed" 3 "$sysroot/victim/LIESMICH.QBX"
    [[ $(env -i "$(command -v unshare)" --root="$sysroot" /usr/bin/quibrax --version) == "$version_line" ]] || fail "$1 installed: --version"
    [[ $(man -M "$sysroot/usr/share/man" -w 6 quibrax 2>&1) == "$sysroot/usr/share/man/man6/quibrax.6.gz" ]] ||
        fail "$1 installed: man finds no manual"
    rm -rf "$sysroot/victim"
}
# Removes package $1, and fails unless it took its files with it.
remove_package() {
    "${pacman[@]}" -R "$1" > "$scratch/pacman.log" 2>&1 || { cat "$scratch/pacman.log"; fail "$1: pacman -R"; }
    "${pacman[@]}" -Q "$1" > /dev/null 2>&1 && fail "$1: still installed"
    [[ ! -e $sysroot/usr/bin/quibrax && ! -e $sysroot/usr/share/man/man6/quibrax.6.gz && ! -e $sysroot/usr/share/licenses/$1 ]] ||
        fail "$1: removed, it left files behind"
}

if install_package "$glibc/glibc-"*-1-x86_64.pkg.tar.zst glibc; then
    bin_package=$scratch/quibrax-bin-x86_64/quibrax-bin-$version-1-x86_64.pkg.tar.zst
    if [[ -f ${package:-} ]] && install_package "$package" quibrax; then
        run_installed quibrax
        # The two conflict: pacman, answering for the user, keeps the one
        # installed.
        if [[ -f $bin_package ]]; then
            "${pacman[@]}" -U --noprogressbar "$bin_package" > "$scratch/pacman.log" 2>&1 &&
                fail "quibrax-bin installed beside quibrax"
            grep -q 'quibrax-bin and quibrax are in conflict' "$scratch/pacman.log" ||
                { cat "$scratch/pacman.log"; fail "quibrax-bin: no conflict with quibrax"; }
            "${pacman[@]}" -Q quibrax > /dev/null 2>&1 || fail "quibrax-bin's conflict took quibrax away"
        fi
        remove_package quibrax
    fi
    if [[ -f $bin_package ]] && install_package "$bin_package" quibrax-bin; then
        "${pacman[@]}" -T "quibrax=$version" > /dev/null || fail "quibrax-bin does not provide quibrax=$version"
        run_installed quibrax-bin
        remove_package quibrax-bin
    fi
fi
finish
