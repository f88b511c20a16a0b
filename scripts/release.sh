#!/usr/bin/env bash
# Makes every release file in dist/, from one state of the sources and
# reproducibly (the same commit gives the same bytes, whatever the path or
# the time). The source release is made first, from HEAD; every other
# file is built from it unpacked, by the recipes it holds (packaging/*.sh),
# so a change not yet committed is in none of them. Then SHA256SUMS over
# them all.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
version=$(git show HEAD:CMakeLists.txt | bash scripts/version.sh -)

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C
umask 022

dist=$root/dist
stage=$root/build/release-stage
rm -rf "$dist" "$stage"
mkdir -p "$dist" "$stage"
[[ -z $(git status --porcelain) ]] ||
    echo "release: the changes not committed (and files not added) are left out; the release is HEAD's" >&2

bash packaging/source.sh "$dist"
tar -C "$stage" -xzf "$dist/quibrax-$version.tar.gz"
src=$stage/quibrax-$version

# Runs recipe $1 of the unpacked release, its scratch folder and log in
# the stage.
recipe() { bash "$src/packaging/$1.sh" "$dist" "$stage/$1" > "$stage/$1.log" 2>&1 ||
               { cat "$stage/$1.log"; echo "release: packaging/$1.sh failed" >&2; return 1; }; }

# The builds side by side, each with its log, and Debian's package beside
# them (it builds on its own).
declare -A builds
for preset in release-linux-x86_64 release-linux-aarch64 release-rpm release-dos release-win32 \
              release-win32-i686 release-web; do
    (cd "$src" && cmake --preset "$preset" && cmake --build "build/$preset") > "$stage/$preset.log" 2>&1 &
    builds[$preset]=$!
done
recipe deb & builds[deb]=$!
for build in "${!builds[@]}"; do
    wait "${builds[$build]}" || { [[ $build == deb ]] || { cat "$stage/$build.log"; echo "release: $build failed" >&2; }; exit 1; }
done

# Then each release file by its recipe: the container image takes the
# Linux tarballs' programs, the PKGBUILDs the tarballs' checksums.
for artefact in linux rpm dos freedos windows web arch oci; do
    recipe "$artefact"
done

(cd "$dist" && sha256sum -- *.tar.gz *.dsc *.tar.xz *.deb *.rpm *.COM *.img *.zip *.html *-oci.tar \
    arch/*/PKGBUILD arch/*/.SRCINFO > SHA256SUMS)
cat "$dist/SHA256SUMS"
