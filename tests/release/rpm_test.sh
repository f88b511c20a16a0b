#!/usr/bin/env bash
# shellcheck disable=SC2154 # closing comes from tests/lib.sh
# The RPM package as a user meets it: its header and file list beside the
# Debian package's, rpmlint with the project's settings, then installed
# into a scratch root, its program run there on two empty files, verified
# and erased. Usage: rpm_test.sh DIST WORK (the release and a scratch
# directory).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/lib.sh"
dist=$1 work=$2/rpm
rpm=$dist/quibrax-$version-1.x86_64.rpm
epoch=$(git -C "$root" log -1 --format=%ct)
rm -rf "$work" && mkdir -p "$work"
q() { rpm -qp --qf "$1" "$rpm" 2>/dev/null; }

[[ -f $rpm ]] || { fail "no $rpm"; finish; }
# The header: what Fedora's conventions ask, and the .deb's words.
[[ $(q '%{NAME} %{VERSION} %{RELEASE} %{ARCH} %{LICENSE} %{GROUP}') == "quibrax $version 1 x86_64 MIT Amusements/Games" ]] ||
    fail "header: $(q '%{NAME} %{VERSION} %{RELEASE} %{ARCH} %{LICENSE} %{GROUP}')"
deb=$dist/quibrax_${version}_amd64.deb
synopsis=$(dpkg-deb -f "$deb" Description | head -1)
[[ $(q '%{SUMMARY}') == "${synopsis^}" ]] || fail "summary '$(q '%{SUMMARY}')', the .deb's is '$synopsis'"
[[ $(q '%{DESCRIPTION}') == "$(dpkg-deb -f "$deb" Description | tail -n +2 | sed 's/^ //; s/^\.$//')" ]] ||
    fail "description differs from the .deb's: $(q '%{DESCRIPTION}')"
[[ $(q '%{DESCRIPTION}') == *"beta
$version of"* ]] || fail "the description does not give the version $version"
[[ $(q '%{PREFIXES}') == "(none)" ]] || fail "relocatable: $(q '%{PREFIXES}')"
[[ $(q '%{BUILDTIME}') == "$epoch" ]] || fail "build time $(q '%{BUILDTIME}'), not the last commit's $epoch"
[[ $(q '%{BUILDHOST}') != "$(hostname)" ]] || fail "the build host's name is in the package"
[[ $(q '%{PACKAGER}') == *"<"*@*">" ]] || fail "packager '$(q '%{PACKAGER}')'"
[[ $(q '%{CHANGELOGNAME}') == *" - $version-1" ]] || fail "changelog '$(q '%{CHANGELOGNAME}')'"
# The static program (musl) of the Linux tarball: it needs nothing, not
# even a glibc, so every x86_64 RPM distribution takes it.
requires=$(q '[%{REQUIRENAME}\n]' | grep -v '^rpmlib(')
[[ -z $requires ]] || fail "the package requires $requires"
# The files: the program in /usr/bin, the manual in section 6 (marked as
# documentation), the licence marked as such; no build-id links, no
# directory the system owns, every time at most the last commit's.
expected="/usr/bin/quibrax -rwxr-xr-x root root
/usr/share/licenses/quibrax drwxr-xr-x root root
/usr/share/licenses/quibrax/LICENSE l -rw-r--r-- root root
/usr/share/man/man6/quibrax.6.gz d -rw-r--r-- root root"
files=$(q '[%{FILENAMES} %{FILEFLAGS:fflags} %{FILEMODES:perms} %{FILEUSERNAME} %{FILEGROUPNAME}\n]' |
        sed 's/ \+/ /g')
[[ $files == "$expected" ]] || { fail "the package holds:"; echo "$files"; }
for t in $(q '[%{FILEMTIMES}\n]'); do
    ((t <= epoch)) || fail "a file time $t is after the last commit's $epoch"
done
# rpmlint with the project's settings: no error, and nothing filtered that
# is not there to filter.
lint=$(rpmlint -c "$root/packaging/rpm/rpmlint.toml" "$rpm" 2>&1); rc=$?
grep -q ' 0 errors' <<< "$lint" && ((rc == 0)) || { fail "rpmlint (status $rc) says:"; echo "$lint"; }
grep -q 'unused-rpmlintrc-filter' <<< "$lint" && fail "rpmlint: a filter that matches nothing"
echo "$lint" | grep ': [EW]: ' | sed 's/^/rpmlint: /'

# Installed into a scratch root, as rpm itself installs it.
sys=$work/root
mkdir -p "$sys"
rpm --root "$sys" --initdb 2>/dev/null
if rpm --root "$sys" --nodeps -i "$rpm" > "$work/install.log" 2>&1; then
    [[ $(rpm --root "$sys" -q quibrax 2>/dev/null) == "quibrax-$version-1.x86_64" ]] || fail "not in the scratch root's database"
    rpm --root "$sys" --nodeps -V quibrax > "$work/verify.log" 2>&1 || { fail "rpm -V:"; cat "$work/verify.log"; }
    program=$sys/usr/bin/quibrax
    [[ $(readelf -d "$program" 2>&1) == *"no dynamic section"* ]] || fail "the program has a dynamic section"
    readelf -lW "$program" | grep -q INTERP && fail "the program asks for a dynamic loader"
    # rpmbuild strips .comment; the tarball's program has none either.
    cmp -s "$program" <(tar -xzOf "$dist/quibrax-$version-linux-x86_64.tar.gz" "quibrax-$version-linux-x86_64/quibrax") ||
        fail "the RPM's program is not the Linux tarball's"
    # In the scratch root, which holds nothing but the package and rpm's
    # database: the run lists the root's own two empty files.
    victim "$sys"
    env -i LANG=C.UTF-8 "$(command -v chroot)" "$sys" /usr/bin/quibrax > "$work/chroot.out"; rc=$?
    [[ $rc == 78 ]] || fail "in the scratch root: exit status $rc, not 78"
    check_note "in the scratch root" 3 "$sys/LIESMICH.QBX"
    grep -q "$closing" "$work/chroot.out" || fail "in the scratch root: no closing text"
    rm -f "$sys/a" "$sys/b" "$sys/LIESMICH.QBX"
    victim "$work/victim"
    (cd "$work/victim" && LC_ALL=C.UTF-8 "$sys/usr/bin/quibrax" > "$work/run.out"); rc=$?
    [[ $rc == 78 ]] || fail "installed program: exit status $rc, not 78"
    check_note "installed program" 3 "$work/victim/LIESMICH.QBX"
    grep -q "$closing" "$work/run.out" || fail "installed program: no closing text"
    man -l "$sys/usr/share/man/man6/quibrax.6.gz" 2>/dev/null | grep -q "Quibrax $version" ||
        fail "installed manual does not render with the version"
    rpm --root "$sys" --nodeps -e quibrax > "$work/erase.log" 2>&1 || { fail "rpm -e:"; cat "$work/erase.log"; }
    [[ -z $(find "$sys/usr" -type f) ]] || fail "rpm -e left $(find "$sys/usr" -type f)"
else
    fail "rpm -i:"; cat "$work/install.log"
fi
finish
