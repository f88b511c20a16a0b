#!/usr/bin/env bash
# The container image as a user meets it. skopeo reads the archive: one
# index of amd64 and arm64, each image one layer holding nothing but the
# release's static program, started as its entry point, with no
# environment (musl's locale is UTF-8 unless told otherwise). Then podman loads it and
# runs it in an 80x25 tmux pane as the read-me has it, on the user's own
# directory of files: the screen, the note on the host the user's, exit
# status 78. Podman's settings are the test's own (storage, runtime and
# logs in its scratch folder), not the machine's. Usage: oci_test.sh DIST
# WORK. Needs root (podman, as it runs for a user through sudo).
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/lib.sh"
dist=$1 work=$2/oci
name=quibrax-$version
archive=$dist/$name-oci.tar
rm -rf "$work" && mkdir -p "$work"
[[ -f $archive ]] || { fail "no $archive"; finish; }
own_tmux oci
rootless=$(mktemp -d /tmp/quibrax_oci_XXXXXX)
# Rootless podman leaves a pause process holding its user namespace: the
# test's own, by the id it wrote.
at_exit '[[ -s $rootless/libpod/pause.pid ]] && kill -KILL "$(cat "$rootless/libpod/pause.pid")" 2> /dev/null; rm -rf "$rootless"'

# What these machines need to run podman, in files of the test's own:
# runc (crun refuses hybrid cgroups), cgroupfs, events to a file, vfs
# storage here, and ulimits within the hard limits.
cat > "$work/containers.conf" <<EOF
[containers]
default_ulimits = ["nofile=1024:1024", "nproc=4096:4096"]
[engine]
runtime = "runc"
cgroup_manager = "cgroupfs"
events_logger = "file"
events_logfile_path = "$work/events.log"
tmp_dir = "$work/libpod"
[network]
network_config_dir = "$work/networks"
EOF
printf '[storage]\ndriver = "vfs"\ngraphroot = "%s"\nrunroot = "%s"\n' "$work/storage" "$work/run" > "$work/storage.conf"
: > "$work/registries.conf"
export CONTAINERS_CONF=$work/containers.conf CONTAINERS_STORAGE_CONF=$work/storage.conf
export CONTAINERS_REGISTRIES_CONF=$work/registries.conf

# --- The archive as skopeo reads it.
ref=oci-archive:$archive
index=$(skopeo inspect --raw "$ref")
echo "index $(skopeo inspect "$ref" | jq -r .Digest), $(stat -c %s "$archive") bytes"
[[ $(jq -r .mediaType <<< "$index") == application/vnd.oci.image.index.v1+json ]] || fail "the archive holds no image index"
[[ $(jq -r '[.manifests[].platform | .os + "/" + .architecture] | join(" ")' <<< "$index") == "linux/amd64 linux/arm64" ]] ||
    fail "the index is for $(jq -c '[.manifests[].platform]' <<< "$index")"
for arch in amd64:x86_64 arm64:aarch64; do
    linux=${arch#*:} arch=${arch%:*}
    config=$(skopeo inspect --override-arch "$arch" --config "$ref")
    [[ $(jq -c '[.architecture, .os, .config]' <<< "$config") == "[\"$arch\",\"linux\",{\"Entrypoint\":[\"/quibrax\"],\"Labels\":{\"org.opencontainers.image.licenses\":\"MIT\",\"org.opencontainers.image.version\":\"$version\"}}]" ]] ||
        fail "$arch: the image's configuration is $(jq -c '[.architecture, .os, .config]' <<< "$config")"
    # Made at the release's time, which its tarballs' entries have too.
    when=$(TZ=UTC tar --full-time -tvzf "$dist/$name-linux-$linux.tar.gz" "$name-linux-$linux/quibrax" | awk '{print $4 "T" $5 "Z"}')
    [[ $(jq -r .created <<< "$config") == "$when" ]] ||
        fail "$arch: created $(jq -r .created <<< "$config"), not at the release's time ($when)"
    # Its one layer: the static tarball's program, and nothing else.
    skopeo copy --quiet --override-arch "$arch" "$ref" "dir:$work/$arch" ||
        { fail "$arch: skopeo copy"; continue; }
    layers=$(skopeo inspect --override-arch "$arch" "$ref" | jq -r '.Layers[]')
    [[ $(wc -l <<< "$layers") == 1 ]] || { fail "$arch: layers $layers"; continue; }
    layer=$work/$arch/${layers#sha256:}
    [[ $(tar -tvzf "$layer" | awk '{print $1, $2, $6}') == "-rwxr-xr-x 0/0 quibrax" ]] ||
        fail "$arch: the layer holds $(tar -tvzf "$layer")"
    tar -C "$work" -xzf "$dist/$name-linux-$linux.tar.gz" "$name-linux-$linux/quibrax"
    cmp -s <(tar -xOzf "$layer" quibrax) "$work/$name-linux-$linux/quibrax" ||
        fail "$arch: the program is not the static tarball's"
done

# --- Loaded and run by podman, in the user's own directory: the user
# nobody's, whose ids the command line passes as the user's shell would.
podman load -i "$archive" > "$work/load.log" 2>&1 || { cat "$work/load.log"; fail "podman load"; finish; }
grep -qx "Loaded image: localhost/quibrax:$version" "$work/load.log" || fail "podman load says $(cat "$work/load.log")"
ids=$(runuser -u nobody -- id -u):$(runuser -u nobody -- id -g)
dir=$work/Dokumente
# Empty files: the run waits for nothing.
mkdir -p "$dir" && : > "$dir/Angebot.xls" && : > "$dir/Bürozeiten.txt" && : > "$dir/notizen.txt"
chown -R "$ids" "$dir"
run_in_tmux oci 25 "$work/rc" "cd '$dir' && podman run --rm -it --network none -u '$ids' -v \"\$PWD\":/x -w /x quibrax:$version; echo \$? > '$work/rc'" 60 ||
    { fail "podman run did not end"; capture_screen oci; finish; }
[[ $(cat "$work/rc") == 78 ]] || fail "podman run: exit status $(cat "$work/rc"), not 78"
capture_screen oci > "$work/screen"
# Listed in the directory's own order, the note among them.
mapfile -t names < <(cd "$dir" && find . -mindepth 1 -maxdepth 1 -type f -printf '%P\n')
check_screen "podman run" "$work/screen" 25 ü "${names[@]}"
check_note "podman run" 4 "$dir/LIESMICH.QBX"
[[ $(stat -c %u:%g "$dir/LIESMICH.QBX") == "$ids" ]] ||
    fail "podman run: the note belongs to $(stat -c %u:%g "$dir/LIESMICH.QBX"), not the user ($ids)"

# Without -u the note on the host would be root's: why the read-me says -u.
mkdir -p "$work/without" && : > "$work/without/a" && chown -R "$ids" "$work/without"
podman run --rm --network none -v "$work/without":/x -w /x "quibrax:$version" > /dev/null
[[ $(stat -c %u "$work/without/LIESMICH.QBX" 2> /dev/null) == 0 ]] || fail "without -u: the note is not root's"
# Rootless podman, as a user runs it without sudo: the container's root
# is the user, so without -u the note is theirs. Storage of the user's
# own, in a scratch folder outside the test's (which only root may enter).
sed "s|$work/|$rootless/|" "$work/containers.conf" > "$rootless/containers.conf"
sed "s|$work/|$rootless/|" "$work/storage.conf" > "$rootless/storage.conf"
cp "$work/registries.conf" "$rootless/"
mkdir -p "$rootless/xdg" "$rootless/without" && : > "$rootless/without/a"
cp "$archive" "$rootless/"
chown -R nobody: "$rootless"
(cd "$rootless/without" && runuser -u nobody -- env -i HOME="$rootless" PATH=/usr/bin:/bin:/usr/sbin \
    XDG_RUNTIME_DIR="$rootless/xdg" CONTAINERS_CONF="$rootless/containers.conf" \
    CONTAINERS_STORAGE_CONF="$rootless/storage.conf" CONTAINERS_REGISTRIES_CONF="$rootless/registries.conf" \
    sh -c "podman load -q -i ../${archive##*/} && podman run --rm --network none -v \"\$PWD\":/x -w /x quibrax:$version" \
    > "$work/rootless.log" 2>&1); rc=$?
[[ $rc == 78 ]] || { cat "$work/rootless.log"; fail "rootless podman: exit status $rc, not 78"; }
[[ $(stat -c %u:%g "$rootless/without/LIESMICH.QBX" 2> /dev/null) == "$ids" ]] ||
    fail "rootless podman without -u: the note is not the user's"
# Arguments reach the program.
[[ $(podman run --rm --network none "quibrax:$version" --version) == "$version_line" ]] || fail "podman run: --version"

podman rmi "quibrax:$version" > /dev/null || fail "podman rmi"
finish
