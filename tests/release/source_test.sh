#!/usr/bin/env bash
# The source release as a distribution meets it: the tarball's entries,
# then unpacked in a scratch folder without git and built as the normal
# user nobody with a distribution's flags: configured, built, every test
# of the POSIX build run (the unit tests and the terminal end-to-end run
# among them). The distribution's flags reach every compile and the link,
# and the debug information names the sources where its prefix map puts
# them (its debug package carries them). Then Debian's source package
# built there by dpkg-buildpackage, as nobody: the .deb the same bytes as
# the release's, lintian silent on the .changes. Usage: source_test.sh
# DIST WORK (the release and a scratch directory). Needs root (runuser).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/lib.sh"
dist=$1
name=quibrax-$version
tarball=$dist/$name.tar.gz
[[ -f $tarball ]] || { fail "no $tarball"; finish; }

# What git holds at the release's commit, under quibrax-VERSION/, with the
# commit's time and no write bit but the owner's.
listed=$(tar -tzf "$tarball" | grep -v '/$' | sort)
[[ $listed == "$(git -C "$root" ls-tree -r --name-only HEAD | sed "s|^|$name/|" | sort)" ]] ||
    fail "the tarball's files are not the commit's: $(diff <(echo "$listed") <(git -C "$root" ls-tree -r --name-only HEAD | sed "s|^|$name/|" | sort) | head)"
tar -tzf "$tarball" | grep -qv "^$name/" && fail "entries outside $name/"
when=$(date -u -d "@$(git -C "$root" log -1 --format=%ct)" '+%F %T')
odd=$(TZ=UTC tar --full-time -tvzf "$tarball" | awk -v when="$when" '$4 " " $5 != when || $1 ~ /^.....w|^........w/')
[[ -z $odd ]] || fail "entries with another time or a group/other write bit: $(head -3 <<< "$odd")"

# A scratch folder of nobody's own, outside the release test's (which
# only root may enter).
scratch_folder source && scratch=$work
chown nobody: "$scratch"
as_nobody() { runuser -u nobody -- env -i HOME="$scratch" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
# The tarball handed over on standard input: nobody may not enter where
# the release lies.
as_nobody tar -C "$scratch" -xzf - < "$tarball"
src=$scratch/$name
[[ ! -e $src/.git ]] || fail "the tarball holds .git"

# Arch's and Fedora's kind of flags: the sources mapped to where the debug
# package puts them, fortified through CPPFLAGS, bound at once.
flags=(CFLAGS="-O2 -g -ffile-prefix-map=$src=/usr/src/debug/quibrax"
       CXXFLAGS="-O2 -g -ffile-prefix-map=$src=/usr/src/debug/quibrax"
       CPPFLAGS="-D_FORTIFY_SOURCE=3" LDFLAGS="-Wl,-z,relro,-z,now")
build=$scratch/build
if as_nobody "${flags[@]}" cmake -S "$src" -B "$build" -DQUIBRAX_TESTS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        > "$scratch/configure.log" 2>&1 &&
   as_nobody cmake --build "$build" -j4 > "$scratch/build.log" 2>&1; then
    as_nobody ctest --test-dir "$build" -j4 --output-on-failure > "$scratch/ctest.log" 2>&1 ||
        { cat "$scratch/ctest.log"; fail "the tests, as nobody, from the source release"; }
    echo "as nobody, from the source release: $(grep -E 'tests passed' "$scratch/ctest.log")"
    for test in terminal_end_to_end shell_scripts InTempDir.NoteFileRefusesEverythingElseAtItsName; do
        grep -qE "Test +#[0-9]+: $test \.+ +Passed" "$scratch/ctest.log" || fail "as nobody: $test did not pass"
    done
    # Every compile has the distribution's flags, and the project maps no
    # path of its own after them.
    commands=$(grep '"command"' "$build/compile_commands.json")
    [[ -n $commands ]] || fail "no compile commands"
    while IFS= read -r command; do
        [[ $command == *" -D_FORTIFY_SOURCE=3 "* && $command == *" -ffile-prefix-map=$src=/usr/src/debug/quibrax "* &&
           $(grep -o 'prefix-map' <<< "$command" | wc -l) == 1 ]] || fail "a compile without the distribution's flags alone: $command"
    done <<< "$commands"
    program=$build/quibrax
    objdump --dwarf=info "$program" 2> /dev/null | grep -q "DW_AT_name.*: /usr/src/debug/quibrax/run/run.cpp" ||
        fail "the debug information does not name /usr/src/debug/quibrax/run/run.cpp"
    readelf -dW "$program" | grep -q 'FLAGS.*BIND_NOW' || fail "LDFLAGS did not reach the link (no BIND_NOW)"
else
    cat "$scratch/configure.log" "$scratch/build.log"; fail "configure or build, as nobody, from the source release"
fi

# Debian's source package, built as nobody from the tarball unpacked anew:
# the .dsc, the source tarball and the .deb, which is the release's own.
debian=$scratch/debian
as_nobody mkdir "$debian" && as_nobody tar -C "$debian" -xzf - < "$tarball"
if (cd "$debian/$name" && as_nobody DEB_BUILD_OPTIONS=parallel=4 dpkg-buildpackage -us -uc > "$scratch/debian.log" 2>&1); then
    for made in "quibrax_$version.dsc" "quibrax_$version.tar.xz" "quibrax_${version}_amd64.deb" "quibrax_${version}_amd64.changes"; do
        [[ -f $debian/$made ]] || fail "dpkg-buildpackage made no $made"
    done
    grep -qE '^100% tests passed, 0 tests failed out of [1-9]' "$scratch/debian.log" ||
        fail "dh_auto_test ran no unit tests"
    for made in "quibrax_$version.dsc" "quibrax_$version.tar.xz" "quibrax_${version}_amd64.deb"; do
        cmp -s "$debian/$made" "$dist/$made" || fail "$made built as nobody elsewhere differs from the release's"
    done
    tags=$(cd "$scratch" && as_nobody lintian -EvIL +pedantic --tag-display-limit 0 "$debian/quibrax_${version}_amd64.changes" 2>&1 |
           grep -v '^N:')
    [[ -z $tags ]] || { fail "lintian says:"; echo "$tags"; }
else
    tail -40 "$scratch/debian.log"; fail "dpkg-buildpackage as nobody"
fi
# The release's Debian source package unpacks, its checksums right, into
# the source release's tree (but .gitignore, which dpkg-source leaves out
# as a version control file).
unpacked=$scratch/dsc
if (cd "$scratch" && dpkg-source -x "$dist/quibrax_$version.dsc" "$unpacked" > "$scratch/dsc.log" 2>&1); then
    diff -r -x .gitignore "$src" "$unpacked" > "$scratch/dsc.diff" || { fail "the .dsc does not unpack into the source release:"; head "$scratch/dsc.diff"; }
else
    cat "$scratch/dsc.log"; fail "dpkg-source -x on the release's .dsc"
fi
finish
