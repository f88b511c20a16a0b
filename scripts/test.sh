#!/usr/bin/env bash
# Installs what the tests need (Debian, as root) when it is missing, then
# builds the POSIX, DOS, Windows and web programs and runs every test: unit
# tests, real terminals (tmux, faketime) and terminal emulators on Xvfb,
# DOSBox on FAT images (mtools), Wine, the browsers, the sanitizers and the
# fuzzers, and the release checks.
#
# The parts run side by side, each with its log in build/test-logs/. Builds
# and fuzzers are heavy load (the release checks that build packages too):
# the timing-sensitive tests (CTest's label "timing", the release's run on
# the Linux console) wait until they are over, and then run beside each
# other only as far as the cores allow.
# QUIBRAX_SCREENSHOTS=DIR writes the screenshots the tests take into DIR
# (docs for the README) instead of build/.
#
# As a normal user, or outside a git checkout (an unpacked source release),
# the release part is left out and said so: it needs root and git.
set -euo pipefail
# Relative to where the command was given; the tests run elsewhere.
if [[ -n ${QUIBRAX_SCREENSHOTS:-} ]]; then
    mkdir -p "$QUIBRAX_SCREENSHOTS"
    QUIBRAX_SCREENSHOTS=$(cd "$QUIBRAX_SCREENSHOTS" && pwd)
    export QUIBRAX_SCREENSHOTS
fi
cd "$(dirname "$0")/.."
root=$PWD

packages=(cmake g++ make git libgtest-dev python3 tmux faketime strace locales dosbox mtools
          g++-mingw-w64-x86-64-posix wine wine64
          musl-tools musl-dev:arm64 g++-aarch64-linux-gnu qemu-user-static lintian dpkg-dev file zip unzip
          clang lld llvm binaryen esbuild chromium chromium-sandbox firefox-esr
          fonts-pc python3-fonttools python3-brotli python3-pil g++-mingw-w64-i686-posix wine32:i386 rpm rpmlint shellcheck xvfb xauth xdotool x11-utils
          openbox webkit2gtk-driver
          qemu-system-x86 linux-image-amd64 busybox-static cpio
          debhelper autopkgtest mmdebstrap
          makepkg pacman-package-manager libarchive-tools zstd
          buildah podman runc uidmap skopeo jq
          man-db libclang-rt-14-dev util-linux
          xterm rxvt-unicode gnome-terminal dbus-x11 konsole kitty alacritty libgl1-mesa-dri xfonts-base
          python3-numpy)
# man-db: the release test asks man for the manual the package installs;
# libclang-rt-14-dev: libFuzzer's runtime, which clang only recommends;
# llvm: llvm-ar and llvm-ranlib, which index the WebAssembly libraries
# (binutils' ar cannot);
# util-linux: flock, which keeps the timed tests apart from the builds;
# esbuild: the page's bundle; python3-pil: its icons and the screenshots;
# chromium-sandbox: Chromium's sandbox where user namespaces are not to be
# had (the headful run starts it as a normal user);
# x11-utils (xprop), openbox, webkit2gtk-driver: WebKit's headful run;
# debhelper: Debian's source package (debian/), which the release builds;
# autopkgtest and mmdebstrap: its test in a testbed of this Debian release;
# makepkg and the rest of its line: Arch's packages, built and installed
# into a scratch root; buildah: the container image; podman (with runc, not
# crun, and uidmap for nobody's run), skopeo and jq: the image run and read;
# xterm to alacritty: the terminal emulators the rehearsal runs in (dbus-x11:
# the session bus gnome-terminal's package asks for, without a systemd user
# session; libgl1-mesa-dri: Mesa's software OpenGL, llvmpipe, which kitty and
# alacritty draw with on Xvfb; xfonts-base: "fixed", the bitmap font of
# xterm and rxvt-unicode); python3-numpy: reading their screenshots.
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# Node.js and npm drive the browsers; the machine may bring its own.
command -v npm >/dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
    if [[ $(id -u) != 0 ]]; then
        echo "missing packages: ${missing[*]} (run this as root to install them)" >&2
        exit 1
    fi
    # The arm64 C library for the static aarch64 build; 32-bit Wine.
    for arch in arm64 i386; do
        dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
    done
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

logs=$root/build/test-logs
rm -rf "$logs" && mkdir -p "$logs"

# tmux starts a pane's command with $SHELL, else the login shell: the tests'
# commands are sh, whatever shell the user logs in with (nologin, fish).
export SHELL=/bin/sh

# One Wine prefix for all Windows tests, made before they start in parallel
# (a new one takes some seconds: made beside the builds).
export WINEDEBUG=-all WINEPREFIX=$root/build/wineprefix QUIBRAX_WINEPREFIX=$root/build/wineprefix
(wine wineboot -i > "$logs/wineboot.log" 2>&1; : > "$logs/wineboot.done") &
wine_ready() { while [[ ! -e $logs/wineboot.done ]]; do sleep 0.2; done; }

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
(cd tests/dos/dosboxx && npm ci --no-audit --no-fund --loglevel=error)

jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
# Every heavy step holds this lock shared; scripts/timed.sh waits until
# none does. A third of the cores for timed tests side by side.
export QUIBRAX_HEAVY_LOCK=$logs/heavy.lock QUIBRAX_TIMED=$root/scripts/timed.sh
export QUIBRAX_TIMED_SLOTS=$(((jobs + 2) / 3))
: > "$QUIBRAX_HEAVY_LOCK"

# The end of a part's heavy steps.
heavy_done() { flock -u "$QUIBRAX_HEAVY_FD"; }

# Each timing-sensitive test of preset $1 on its own, through timed.sh;
# the rest of the arguments go to ctest.
timed_tests() {
    local preset=$1 name status=0 pids=()
    shift
    while read -r name; do
        "$QUIBRAX_TIMED" ctest --preset "$preset" -R "^$name\$" "$@" > "$logs/$preset.$name.log" 2>&1 &
        pids+=($!)
    done < <(ctest --preset "$preset" -N -L timing | sed -n 's/^ *Test *#[0-9]*: //p')
    for pid in "${pids[@]}"; do wait "$pid" || status=1; done
    cat "$logs/$preset".*.log
    return "$status"
}

# The tests of preset $1 but the timed ones, side by side. Not through
# the test preset: CTest takes its filter (no release checks) over any
# given here.
untimed_tests() { ctest --test-dir "build/$1" --output-on-failure -j "$jobs" -LE "timing|release"; }

# A preset built, its tests run, the timed ones apart.
preset() {
    cmake --preset "$1"
    cmake --build --preset "$1" -j "$jobs"
    heavy_done
    [[ $1 != win32* ]] || wine_ready
    local status=0
    untimed_tests "$1" || status=1
    timed_tests "$1" || status=1
    return "$status"
}

# The POSIX unit tests and the end-to-end run once more with AddressSanitizer
# and UBSan (g++: clang's ASan runtime fights libfaketime). A report ends the
# process that made it with a failure, and is kept in a file: any report, even
# from a run whose status no test looks at, fails the run.
sanitize() {
    local reports=$root/build/posix-sanitize/reports status=0
    rm -rf "$reports" && mkdir -p "$reports"
    cmake --preset posix-sanitize
    cmake --build --preset posix-sanitize -j "$jobs"
    heavy_done
    export ASAN_OPTIONS="log_path=$reports/asan" UBSAN_OPTIONS="print_stacktrace=1" QUIBRAX_SANITIZER_REPORTS=$reports
    untimed_tests posix-sanitize || status=1
    timed_tests posix-sanitize || status=1
    if [[ -n $(find "$reports" -type f -size +0) ]]; then
        find "$reports" -type f -size +0 -exec cat {} +
        echo "FAIL: the sanitizers reported"
        status=1
    fi
    return "$status"
}

# The libFuzzer targets (clang), about 20 s each from their seeds in
# tests/fuzz/corpus: an input that crashes one is kept there and fails the run.
fuzz() {
    cmake --preset fuzz
    cmake --build --preset fuzz -j "$jobs"
    ctest --preset fuzz -j 2
}

# The release, made twice and compared, and every artefact run. It lets go
# of the heavy lock itself, once its builds are done.
release() { wine_ready; bash tests/release/release_test.sh; }

# Starts part $1 (a function and its arguments after it), its output in
# $logs/$1.log. It holds the heavy lock shared from its start until it
# calls heavy_done (or ends), on a descriptor of its own.
declare -A pid started
start() {
    local name=$1 fd
    shift
    exec {fd}<"$QUIBRAX_HEAVY_LOCK"
    flock -s "$fd"
    started[$name]=$(date +%s)
    {
        # set -e holds inside only where the subshell is no condition.
        set +e
        (export QUIBRAX_HEAVY_FD=$fd; set -e; "$@")
        status=$?
        # A process the part left running must not hold the lock.
        flock -u "$fd"
        date +%s > "$logs/$name.end"
        exit "$status"
    } > "$logs/$name.log" 2>&1 &
    pid[$name]=$!
    exec {fd}<&-
}

# The release needs root (chroot, dpkg) and clones the tree: it is left out
# as a normal user and outside a git checkout, and said so.
parts=(fuzz posix-sanitize web win32 win32-i686 dos posix)
left_out=""
if [[ $(id -u) != 0 ]]; then
    left_out="it needs root"
elif [[ ! -e $root/.git ]]; then
    left_out="this is not a git checkout"
else
    parts=(release "${parts[@]}")
fi

begin=$(date +%s)
for name in "${parts[@]}"; do
    case $name in
        release | fuzz) start "$name" "$name" ;;
        posix-sanitize) start "$name" sanitize ;;
        *) start "$name" preset "$name" ;;
    esac
done

# What a part's log says: ctest's closing lines summed, or a script's own;
# a test skipped (77: the machine cannot run it) is not counted as passed.
counts() {
    local log=$1 passed=0 failed=0 skipped f n
    while read -r f n; do
        passed=$((passed + n - f)) failed=$((failed + f))
    done < <(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log")
    skipped=$(grep -cE '^\s+[0-9]+ - .* \((Skipped|Not Run)\)$' "$log" || true)
    echo "$((passed - skipped)) $failed $skipped"
}

total_passed=0 total_failed=0 total_skipped=0 failed_parts=()
for name in "${parts[@]}"; do
    status=0
    wait "${pid[$name]}" || status=$?
    read -r passed failed skipped < <(counts "$logs/$name.log")
    if [[ $name == release ]]; then
        # One script of many checks: it passes or fails whole.
        if ((status == 0)); then passed=1 failed=0; else passed=0 failed=1; fi
    elif ((status != 0 && failed == 0)); then
        failed=1
    fi
    total_passed=$((total_passed + passed)) total_failed=$((total_failed + failed))
    total_skipped=$((total_skipped + skipped))
    ((status == 0)) || failed_parts+=("$name")
    printf '%-15s %-4s %4d s  %d passed, %d failed%s\n' "$name" "$( ((status == 0)) && echo ok || echo FAIL)" \
        $(($(cat "$logs/$name.end") - started[$name])) "$passed" "$failed" "$( ((skipped)) && echo ", $skipped skipped")"
done
[[ -z $left_out ]] || echo "release         left out: $left_out"
for name in "${failed_parts[@]}"; do
    echo "===== $logs/$name.log"
    cat "$logs/$name.log"
done
echo "all parts in $(($(date +%s) - begin)) s"
echo "$total_passed passed, $total_failed failed, $total_skipped skipped"
((${#failed_parts[@]} == 0))
