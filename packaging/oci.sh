#!/usr/bin/env bash
# The container image: FROM scratch, nothing but the static program (no
# environment: musl's locale is UTF-8 unless told otherwise), amd64 and
# arm64 in one index. Built by buildah in storage of its own (none of the
# machine's settings), with the commit's time; the OCI layout tarred as
# every archive here is. After linux.sh, whose programs it takes.
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
printf '[storage]\ndriver = "vfs"\ngraphroot = "%s"\nrunroot = "%s"\n' "$stage/storage" "$stage/run" > "$stage/storage.conf"
: > "$stage/containers.conf"
export CONTAINERS_STORAGE_CONF=$stage/storage.conf CONTAINERS_CONF=$stage/containers.conf
buildah manifest create "quibrax:$version" > /dev/null
for arch in x86_64:amd64 aarch64:arm64; do
    platform=(--os linux --arch "${arch#*:}")
    name=quibrax-$version-linux-${arch%:*}
    mkdir -p "$stage/$name" && tar -C "$stage" -xzf "$dist/$name.tar.gz" "$name/quibrax"
    container=$(buildah from "${platform[@]}" scratch)
    buildah copy --quiet --chmod 0755 "$container" "$stage/$name/quibrax" /quibrax > /dev/null
    buildah config "${platform[@]}" --entrypoint '["/quibrax"]' \
        --created-by "COPY quibrax /quibrax" --label org.opencontainers.image.version="$version" \
        --label org.opencontainers.image.licenses=MIT "$container"
    image=$(buildah commit --quiet --rm --identity-label=false --timestamp "$SOURCE_DATE_EPOCH" "$container")
    buildah manifest add "quibrax:$version" "$image" > /dev/null
done
buildah manifest push --quiet --all "quibrax:$version" "oci:$stage/layout:quibrax:$version"
settle "$stage/layout"
tar_of "$stage/layout" oci-layout index.json blobs > "$dist/quibrax-$version-oci.tar"
