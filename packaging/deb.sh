#!/usr/bin/env bash
# Debian's source package (.dsc, .tar.xz) and its .deb, made as a
# distribution makes them: dpkg-buildpackage in the source release
# unpacked anew, its times from debian/changelog, nothing from the
# caller's environment (no CXX, flags or build options).
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
# The changelog holds the version by hand: its newest entry must be the
# version project() gives.
changelog=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
[[ $changelog == "$version" ]] ||
    { echo "deb: debian/changelog's newest entry is $changelog, project() says $version: add its entry" >&2; exit 1; }
tar -C "$stage" -xzf "$dist/quibrax-$version.tar.gz"
(cd "$stage/quibrax-$version" &&
    env -i PATH=/usr/bin:/bin HOME="$stage" LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS=parallel=4 dpkg-buildpackage -us -uc) \
    > "$stage/debian.log" 2>&1 || { cat "$stage/debian.log"; echo "deb: dpkg-buildpackage failed" >&2; exit 1; }
cp "$stage/quibrax_$version.dsc" "$stage/quibrax_$version.tar.xz" "$stage/quibrax_${version}_amd64.deb" "$dist/"
