#!/usr/bin/env bash
# The static Linux programs (musl), x86_64 and aarch64, each with its
# manual and the licence. Stripped of .comment too (the compilers' names,
# as rpmbuild strips them), so that the RPM's program is this one.
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
for arch in x86_64 aarch64; do
    build=$src/build/release-linux-$arch
    name=quibrax-$version-linux-$arch
    cmake --install "$build" --strip --prefix "$stage/install-$arch" > /dev/null
    mkdir -p "$stage/$name"
    cp "$stage/install-$arch/bin/quibrax" "$build/quibrax.6" "$src/LICENSE" "$stage/$name/"
    strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
    "$strip" -R .comment "$stage/$name/quibrax"
    chmod 0755 "$stage/$name/quibrax"
    settle "$stage/$name"
    tar_of "$stage" "$name" | gzip -9n > "$dist/$name.tar.gz"
done
