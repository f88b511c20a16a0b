# shellcheck shell=bash
# Which glibc the Debian package's program needs, read from the program
# itself: the highest GLIBC_x.y it references. Sourced after tests/lib.sh.

# The oldest glibc the README sends the .deb to (Ubuntu 22.04 has 2.35,
# Debian 12 2.36; older releases take the static tarball). Raise it only
# with the README's list of releases.
DEB_GLIBC_AT_MOST=2.34

# The highest GLIBC_x.y version the program $1 references.
glibc_needed() {
    objdump -p "$1" | awk '$NF ~ /^GLIBC_[0-9.]+$/ { sub(/^GLIBC_/, "", $NF); print $NF }' | sort -V | tail -n 1
}

# Whether version $1 is at most version $2.
version_at_most() { [[ $(printf '%s\n%s\n' "$1" "$2" | sort -V | head -n 1) == "$1" ]]; }

# The .deb $1: its program needs no glibc newer than the README says, and
# its Depends asks for at least the one the program needs.
deb_glibc_check() {
    local deb=$1 scratch needed depends program
    scratch=$(mktemp -d /tmp/quibrax_glibc_XXXXXX)
    dpkg-deb -x "$deb" "$scratch"
    program=$(find "$scratch/usr" -type f -name quibrax | head -n 1)
    needed=$([[ -n $program ]] && glibc_needed "$program")
    rm -rf "$scratch"
    [[ -n $needed ]] || { fail "$deb: no program that references a GLIBC version"; return; }
    echo "the .deb's program needs glibc $needed"
    version_at_most "$needed" "$DEB_GLIBC_AT_MOST" ||
        fail "the .deb's program needs glibc $needed, newer than the $DEB_GLIBC_AT_MOST the README names"
    depends=$(dpkg-deb -f "$deb" Depends | grep -o 'libc6 (>= [0-9.]*)' | grep -o '[0-9][0-9.]*')
    [[ -n $depends ]] && version_at_most "$needed" "$depends" ||
        fail "the .deb depends on '$(dpkg-deb -f "$deb" Depends)', its program needs glibc $needed"
}
