#!/usr/bin/env bash
# The container image as a user meets it. skopeo reads the archive: one
# index of amd64 and arm64, each image one layer holding nothing but the
# release's static program, started as its entry point, with no
# environment (musl's locale is UTF-8 unless told otherwise). Then podman loads it and
# runs it in an 80x25 tmux pane as the read-me's two blocks have it
# (rootful and rootless), on the user's own directory of files: the
# screen, the note on the host the user's, exit status 78. Ctrl-C, podman
# stop and SIGHUP end a run as they do outside. Podman's settings are the
# test's own (storage, runtime and logs in its scratch folder), not the
# machine's. Usage: oci_test.sh DIST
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
# A run that a signal failed to end.
at_exit 'podman rm --force --ignore --time 0 quibrax-ctrl-c quibrax-stop quibrax-hup > /dev/null 2>&1'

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

# --- The read-me's two blocks, each run as written: loaded where the
# archive was downloaded, run in the user's own directory. First the
# rootful one (sudo podman), by root: the user nobody's ids stand where the
# user's shell expands $(id -u):$(id -g) before sudo runs it.
mapfile -t blocks < <(sed -n '/^- Containers:/,/^- DOS:/p' "$root/README.md" | sed -n '/^  ```sh$/,/^  ```$/p' |
    grep -v '```' | sed "s/^  //; s/VERSION/$version/g")
[[ ${#blocks[@]} == 4 && ${blocks[0]} == "podman load -i $name-oci.tar" && ${blocks[2]} == "sudo podman load -i $name-oci.tar" ]] ||
    { fail "the read-me's container blocks are not a rootless and a rootful load and run: $(printf '%s; ' "${blocks[@]}")"; finish; }
rootless_load=${blocks[0]} rootless_run=${blocks[1]}
rootful_load=${blocks[2]#sudo } rootful_run=${blocks[3]#sudo }
ids=$(runuser -u nobody -- id -u):$(runuser -u nobody -- id -g)
rootful_run=${rootful_run//'$(id -u):$(id -g)'/$ids}
(cd "$dist" && eval "$rootful_load") > "$work/load.log" 2>&1 || { cat "$work/load.log"; fail "podman load"; finish; }
grep -qx "Loaded image: localhost/quibrax:$version" "$work/load.log" || fail "podman load says $(cat "$work/load.log")"
dir=$work/Dokumente
# Empty files: the run waits for nothing.
mkdir -p "$dir" && : > "$dir/Angebot.xls" && : > "$dir/Bürozeiten.txt" && : > "$dir/notizen.txt"
chown -R "$ids" "$dir"
run_in_tmux oci 25 "$work/rc" "cd '$dir' && $rootful_run; echo \$? > '$work/rc'" 60 ||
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
# The rootless block, run by the user nobody as written: the container's
# root is the user, so the note is theirs. Storage of the user's own, in a
# scratch folder outside the test's (which only root may enter).
sed "s|$work/|$rootless/|" "$work/containers.conf" > "$rootless/containers.conf"
sed "s|$work/|$rootless/|" "$work/storage.conf" > "$rootless/storage.conf"
cp "$work/registries.conf" "$rootless/"
mkdir -p "$rootless/xdg" "$rootless/Dokumente" && : > "$rootless/Dokumente/a"
cp "$archive" "$rootless/"
chown -R nobody: "$rootless"
printf '%s\n' "cd '$rootless' && $rootless_load > /dev/null && cd Dokumente && $rootless_run" \
    'echo $? > ../rc' > "$rootless/block.sh"
run_in_tmux rootless 25 "$rootless/rc" "runuser -u nobody -- env -i HOME='$rootless' PATH=/usr/bin:/bin:/usr/sbin \
    XDG_RUNTIME_DIR='$rootless/xdg' CONTAINERS_CONF='$rootless/containers.conf' \
    CONTAINERS_STORAGE_CONF='$rootless/storage.conf' CONTAINERS_REGISTRIES_CONF='$rootless/registries.conf' \
    sh '$rootless/block.sh'" 120 || fail "rootless podman did not end"
[[ $(cat "$rootless/rc" 2> /dev/null) == 78 ]] ||
    { capture_screen rootless; fail "rootless podman: exit status $(cat "$rootless/rc" 2> /dev/null), not 78"; }
check_note "rootless podman" 2 "$rootless/Dokumente/LIESMICH.QBX"
[[ $(stat -c %u:%g "$rootless/Dokumente/LIESMICH.QBX" 2> /dev/null) == "$ids" ]] ||
    fail "rootless podman: the note is not the user's"
# --- Ended as outside, though the program is the container's first
# process (PID 1), which no signal without a handler reaches: a real
# Ctrl-C (after typed keys and a Ctrl-Z, which does not stop a first
# process: none of it shows), podman stop (SIGTERM: within 2 s, not after
# its 10 s and SIGKILL) and SIGHUP. Each with the status it gives outside,
# whole copies in the note, the terminal's settings as before. A
# rehearsal's directory: its old note makes the run's hour ten minutes.
for row in ctrl-c:130 stop:143 hup:129; do
    case=${row%:*} status=${row#*:} dir=$work/$case
    mkdir -p "$dir" && truncate -s 4K "$dir/ANGEBOT.XLS" && truncate -s 8K "$dir/Urlaub.zip"
    truncate -s 72K "$dir/LIESMICH.QBX" && chown -R "$ids" "$dir"
    tmux -L "$socket" new-session -d -s "$case" -x 80 -y 25 "cd '$dir' && stty -g > ../$case.before &&
        podman run --rm -it --name quibrax-$case --network none -u '$ids' -v \"\$PWD\":/x -w /x quibrax:$version
        echo \$? > ../$case.rc; stty -g > ../$case.after; sleep 600"
    wait_for_screen "$case" "Das Verzeichnis wird komprimiert." 30 ||
        { fail "$case: the run did not start"; capture_screen "$case"; continue; }
    sleep 0.5
    case $case in
        ctrl-c)
            tmux -L "$socket" send-keys -t "$case" -l "hallo q"
            tmux -L "$socket" send-keys -t "$case" Enter C-z
            sleep 0.5
            tmux -L "$socket" send-keys -t "$case" -l "getippt"
            sleep 0.5
            screen=$(capture_screen "$case")
            [[ $screen == *hallo* || $screen == *getippt* ]] && { fail "$case: typed keys show"; echo "$screen"; }
            tmux -L "$socket" send-keys -t "$case" C-c ;;
        stop)
            begun=$(date +%s%N)
            podman stop "quibrax-$case" > /dev/null
            took=$((($(date +%s%N) - begun) / 1000000))
            echo "podman stop returned in $took ms"
            ((took < 2000)) || fail "podman stop took $took ms" ;;
        hup) podman kill -s HUP "quibrax-$case" > /dev/null ;;
    esac
    wait_for_file "$work/$case.after" 20 || { fail "$case: the run did not end"; continue; }
    [[ $(cat "$work/$case.rc") == "$status" ]] || fail "$case: exit status $(cat "$work/$case.rc"), not $status"
    [[ $(cat "$work/$case.after") == "$(cat "$work/$case.before")" ]] || fail "$case: the terminal's settings changed"
    size=$(stat -c %s "$dir/LIESMICH.QBX")
    ((size > 0 && size % 15 == 0)) || fail "$case: the note holds $size bytes"
    check_note "$case" $((size / 15)) "$dir/LIESMICH.QBX"
done

# Arguments reach the program.
[[ $(podman run --rm --network none "quibrax:$version" --version) == "$version_line" ]] || fail "podman run: --version"

podman rmi "quibrax:$version" > /dev/null || fail "podman rmi"
finish
