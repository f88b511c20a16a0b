#!/usr/bin/env bash
# Arch's PKGBUILDs, as the AUR takes them: packaging/arch/*/PKGBUILD.in
# with the version, the summary and the checksums of the release's files
# filled in, and each one's .SRCINFO as makepkg prints it (makepkg will
# not run as root: then as nobody).
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
sha256_of() { sha256sum "$dist/$1" | cut -d' ' -f1; }
summary=$(sed -n 's/^Description: //p' "$src/debian/control")
builder=()
((EUID)) || builder=(runuser -u nobody --)
for pkg in quibrax quibrax-bin; do
    mkdir -p "$dist/arch/$pkg"
    sed -e "s/@VERSION@/$version/g" -e "s/@SUMMARY@/${summary^}/g" \
        -e "s/@SHA256@/$(sha256_of "quibrax-$version.tar.gz")/" \
        -e "s/@SHA256_X86_64@/$(sha256_of "quibrax-$version-linux-x86_64.tar.gz")/" \
        -e "s/@SHA256_AARCH64@/$(sha256_of "quibrax-$version-linux-aarch64.tar.gz")/" \
        "$src/packaging/arch/$pkg/PKGBUILD.in" > "$dist/arch/$pkg/PKGBUILD"
    ! grep -q "@[A-Z0-9_]*@" "$dist/arch/$pkg/PKGBUILD" || { echo "arch: $pkg's PKGBUILD has a field left to fill" >&2; exit 1; }
    # Where the builder may write, whoever runs the release.
    srcinfo=$(mktemp -d /tmp/quibrax_srcinfo_XXXXXX)
    cp "$dist/arch/$pkg/PKGBUILD" "$srcinfo/"
    ((EUID)) || chown -R nobody: "$srcinfo"
    (cd "$srcinfo" && "${builder[@]}" env -i PATH=/usr/bin:/bin HOME="$srcinfo" BUILDDIR="$srcinfo" LC_ALL=C \
        makepkg --printsrcinfo) > "$dist/arch/$pkg/.SRCINFO" ||
        { rm -rf "$srcinfo"; echo "arch: makepkg --printsrcinfo failed" >&2; exit 1; }
    rm -rf "$srcinfo"
done
