# shellcheck shell=bash disable=SC2034 # the variables are for the recipes
# What the release's recipes share, sourced by each. A recipe runs in the
# unpacked source release whose packaging/ it is in, with the builds of
# scripts/release.sh in its build/: src is that tree, dist ($1) where the
# release's files go, stage ($2) a scratch folder of the recipe's own.
# SOURCE_DATE_EPOCH, TZ and LC_ALL come from scripts/release.sh.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dist=$1 stage=$2
version=$(bash "$src/scripts/version.sh")
mkdir -p "$dist" "$stage"
umask 022

# Every file that goes into an archive gets the time of the last commit.
settle() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

# Tars folder $2 (under $1) reproducibly to standard output.
tar_of() {
    tar -C "$1" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --format=gnu -cf - "${@:2}"
}

# Text in CR LF, for DOS and Windows.
crlf() { sed 's/\r$//; s/$/\r/'; }
