#!/usr/bin/env bash
# Makes every release artefact in dist/, reproducibly (the same sources
# give the same bytes, whatever the path or the time): the source release,
# static Linux binaries for x86_64 and aarch64, the Debian package (built
# from the source release as a distribution builds it) and the RPM, the DOS
# program, a floppy image holding it and the FreeDOS package, Windows zips
# for x86_64 and i686, the page as a zipped site and as one file, and
# SHA256SUMS over them all (the container image and Arch's PKGBUILDs too).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
version=$(bash scripts/version.sh)

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export TZ=UTC LC_ALL=C
umask 022

dist=$root/dist
stage=$root/build/release-stage
rm -rf "$dist" "$stage"
mkdir -p "$dist" "$stage"

# The builds side by side, each with its log.
declare -A builds
for preset in release-linux-x86_64 release-linux-aarch64 release-rpm release-dos release-win32 \
              release-win32-i686 release-web; do
    cmake --workflow --preset "$preset" --fresh > "$stage/$preset.log" 2>&1 & builds[$preset]=$!
done
for preset in "${!builds[@]}"; do
    wait "${builds[$preset]}" || { cat "$stage/$preset.log"; echo "release: $preset failed" >&2; exit 1; }
done

# Every file that goes into an archive gets the time of the last commit.
settle() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }

# Static Linux binaries, with the manual.
for arch in x86_64 aarch64; do
    name=quibrax-$version-linux-$arch
    cmake --install "build/release-linux-$arch" --strip --prefix "$stage/install-$arch" > /dev/null
    mkdir -p "$stage/$name"
    cp "$stage/install-$arch/bin/quibrax" "build/release-linux-$arch/quibrax.6" LICENSE "$stage/$name/"
    chmod 0755 "$stage/$name/quibrax"
    settle "$stage/$name"
    tar -C "$stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --format=gnu -cf - "$name" | gzip -9n > "$dist/$name.tar.gz"
done

# The source release: the commit's tree in quibrax-VERSION/, every entry
# with the commit's time and the usual modes, whatever git's settings.
git -c tar.umask=0022 archive --format=tar --prefix="quibrax-$version/" HEAD | gzip -9n > "$dist/quibrax-$version.tar.gz"

# Debian's package, made as a distribution makes it: dpkg-buildpackage in
# the source release unpacked, its times from debian/changelog, nothing
# from the caller's environment (no CXX, flags or build options).
debian=$stage/debian
mkdir -p "$debian" && tar -C "$debian" -xzf "$dist/quibrax-$version.tar.gz"
(cd "$debian/quibrax-$version" &&
    env -i PATH=/usr/bin:/bin HOME="$debian" LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=parallel=4 dpkg-buildpackage -us -uc) \
    > "$stage/debian.log" 2>&1 || { cat "$stage/debian.log"; echo "release: the Debian package failed" >&2; exit 1; }
cp "$debian/quibrax_${version}_amd64.deb" "$dist/"

# The DOS program, and a 1.44 MB floppy holding it, with a fixed serial
# number and file times.
cp build/release-dos/QUIBRAX.COM "$stage/QUIBRAX.COM"
settle "$stage/QUIBRAX.COM"
cp "$stage/QUIBRAX.COM" "$dist/QUIBRAX.COM"
image=$dist/quibrax-$version-dos-1440k.img
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
mformat -C -f 1440 -v QUIBRAX -N 51424158 -i "$image" ::
mcopy -m -i "$image" "$stage/QUIBRAX.COM" ::QUIBRAX.COM

# Windows, 64-bit and 32-bit: the stripped program and a short read-me.
for build in release-win32:x86_64 release-win32-i686:i686; do
    win=$stage/quibrax-$version-windows-${build#*:}
    mkdir -p "$win"
    cp "build/${build%:*}/quibrax.exe" "$win/quibrax.exe"  # stripped by the linker
    cp "build/${build%:*}/README.txt" "$win/README.txt"
    sed 's/$/\r/' LICENSE > "$win/LICENSE.txt"
    settle "$win"
    (cd "$win" && zip -q -X -9 "$dist/${win##*/}.zip" LICENSE.txt README.txt quibrax.exe)
done

# The RPM (Fedora, openSUSE): the program in /usr/bin. Made by CPack.
cp "build/release-rpm/quibrax-$version-1.x86_64.rpm" "$dist/"

# FreeDOS's package, as FDNPKG and FDIMPLES install it: 8.3 names,
# Deflate, text in CR LF, the standard directories; the release's own
# sources (HEAD) in SOURCES.ZIP, where long names may stay.
fd=$stage/freedos
mkdir -p "$fd/APPINFO" "$fd/BIN" "$fd/DOC/QUIBRAX" "$fd/SOURCE/QUIBRAX"
crlf() { sed 's/\r$//; s/$/\r/'; }
cp build/release-dos/QUIBRAX.LSM "$fd/APPINFO/QUIBRAX.LSM"
cp "$stage/QUIBRAX.COM" "$fd/BIN/QUIBRAX.COM"
cp build/release-dos/README.TXT "$fd/DOC/QUIBRAX/README.TXT"
crlf < LICENSE > "$fd/DOC/QUIBRAX/LICENSE.TXT"
# git archive stamps every entry with the commit's time.
git archive --format=zip -9 HEAD > "$fd/SOURCE/QUIBRAX/SOURCES.ZIP"
settle "$fd"
(cd "$fd" && find APPINFO BIN DOC SOURCE | sort | zip -q -X -9 -k "$dist/quibrax.zip" -@)

# The page: the site as built, for any static host (index.html at the
# zip's top), and the whole page as one file for a stick or a mail.
web=$root/build/release-web
settle "$web/site"
(cd "$web/site" && find . -type f | sed 's|^\./||' | sort | zip -q -X -9 "$dist/quibrax-$version-web.zip" -@)
cp "$web/quibrax-$version.html" "$dist/"

# --- Arch's PKGBUILDs, as the AUR takes them: the tree's, with the
# release's checksums where they say SKIP, and each one's .SRCINFO as
# makepkg prints it (makepkg will not run as root: then as nobody).
sha256_of() { sha256sum "$dist/$1" | cut -d' ' -f1; }
builder=()
((EUID)) || builder=(runuser -u nobody --)
for pkg in quibrax quibrax-bin; do
    mkdir -p "$dist/arch/$pkg"
    sed -e "s/^sha256sums=('SKIP')\$/sha256sums=('$(sha256_of "quibrax-$version.tar.gz")')/" \
        -e "s/^sha256sums_x86_64=('SKIP')\$/sha256sums_x86_64=('$(sha256_of "quibrax-$version-linux-x86_64.tar.gz")')/" \
        -e "s/^sha256sums_aarch64=('SKIP')\$/sha256sums_aarch64=('$(sha256_of "quibrax-$version-linux-aarch64.tar.gz")')/" \
        "packaging/arch/$pkg/PKGBUILD" > "$dist/arch/$pkg/PKGBUILD"
    ! grep -q "=('SKIP')" "$dist/arch/$pkg/PKGBUILD" || { echo "release: $pkg's PKGBUILD has a checksum left to fill" >&2; exit 1; }
    # Where the builder may write, whoever runs the release.
    srcinfo=$(mktemp -d /tmp/quibrax_srcinfo_XXXXXX)
    cp "$dist/arch/$pkg/PKGBUILD" "$srcinfo/"
    ((EUID)) || chown -R nobody: "$srcinfo"
    (cd "$srcinfo" && "${builder[@]}" env -i PATH=/usr/bin:/bin HOME="$srcinfo" BUILDDIR="$srcinfo" LC_ALL=C \
        makepkg --printsrcinfo) > "$dist/arch/$pkg/.SRCINFO" ||
        { rm -rf "$srcinfo"; echo "release: makepkg --printsrcinfo failed" >&2; exit 1; }
    rm -rf "$srcinfo"
done

# The container image: FROM scratch, nothing but the static program (no
# environment: musl's locale is UTF-8 unless told otherwise), amd64 and
# arm64 in one index. Built by buildah in storage of its own (none of the
# machine's settings), with the commit's time; the OCI layout tarred as
# every archive here is.
oci=$stage/oci
mkdir -p "$oci"
printf '[storage]\ndriver = "vfs"\ngraphroot = "%s"\nrunroot = "%s"\n' "$oci/storage" "$oci/run" > "$oci/storage.conf"
: > "$oci/containers.conf"
export CONTAINERS_STORAGE_CONF=$oci/storage.conf CONTAINERS_CONF=$oci/containers.conf
buildah manifest create "quibrax:$version" > /dev/null
for arch in x86_64:amd64 aarch64:arm64; do
    platform=(--os linux --arch "${arch#*:}")
    container=$(buildah from "${platform[@]}" scratch)
    buildah copy --quiet --chmod 0755 "$container" "$stage/quibrax-$version-linux-${arch%:*}/quibrax" /quibrax > /dev/null
    buildah config "${platform[@]}" --entrypoint '["/quibrax"]' \
        --created-by "COPY quibrax /quibrax" --label org.opencontainers.image.version="$version" \
        --label org.opencontainers.image.licenses=MIT "$container"
    image=$(buildah commit --quiet --rm --identity-label=false --timestamp "$SOURCE_DATE_EPOCH" "$container")
    buildah manifest add "quibrax:$version" "$image" > /dev/null
done
buildah manifest push --quiet --all "quibrax:$version" "oci:$oci/layout:quibrax:$version"
settle "$oci/layout"
tar -C "$oci/layout" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu -cf "$dist/quibrax-$version-oci.tar" oci-layout index.json blobs
# --- end of the PKGBUILDs and the image

(cd "$dist" && sha256sum -- *.tar.gz *.deb *.rpm *.COM *.img *.zip *.html *-oci.tar arch/*/PKGBUILD arch/*/.SRCINFO > SHA256SUMS)
cat "$dist/SHA256SUMS"
