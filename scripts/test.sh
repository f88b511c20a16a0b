#!/usr/bin/env bash
# Installs what the tests need (Debian, as root) when it is missing, builds
# the POSIX, DOS, Windows and web programs and runs every test: unit tests,
# real terminals (tmux, faketime), DOSBox on FAT images (mtools), Wine, the
# browsers, the sanitizers and the fuzzers, and the release checks.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make libgtest-dev python3 unicode-data tmux faketime strace locales dosbox mtools
          g++-mingw-w64-x86-64-posix wine wine64
          musl-tools musl-dev:arm64 g++-aarch64-linux-gnu qemu-user-static lintian dpkg-dev file zip unzip
          clang lld binaryen chromium firefox-esr fonts-pc python3-fonttools python3-brotli
          g++-mingw-w64-i686-posix wine32:i386 rpm rpmlint shellcheck xvfb xauth xdotool
          qemu-system-x86 linux-image-amd64 busybox-static cpio
          man-db libclang-rt-14-dev)
# man-db: the release test asks man for the manual the package installs;
# libclang-rt-14-dev: libFuzzer's runtime, which clang only recommends.
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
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

# Node.js and npm drive the browsers; the machine may bring its own.
if ! command -v npm >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm
fi
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

# One Wine prefix for all Windows tests, made before they start in parallel.
export WINEDEBUG=-all WINEPREFIX=$PWD/build/wineprefix QUIBRAX_WINEPREFIX=$PWD/build/wineprefix
mkdir -p build
wine wineboot -i >/dev/null 2>&1 || true

jobs=$(nproc)
# win32-i686: the 32-bit Windows program, under Wine's 32-bit loader.
for target in posix dos win32 win32-i686 web; do
    cmake --preset "$target" -DQUIBRAX_TESTS=ON
    cmake --build --preset "$target" -j "$jobs"
    ctest --preset "$target" -j "$jobs"
done

# The POSIX unit tests and the end-to-end run once more with AddressSanitizer
# and UBSan (g++: clang's ASan runtime fights libfaketime). A report ends the
# process that made it with a failure, and is kept in a file: any report, even
# from a run whose status no test looks at, fails the run.
reports=$PWD/build/posix-sanitize/reports
rm -rf "$reports" && mkdir -p "$reports"
cmake --preset posix-sanitize -DQUIBRAX_TESTS=ON
cmake --build --preset posix-sanitize -j "$jobs"
sanitized=0
ASAN_OPTIONS="log_path=$reports/asan" UBSAN_OPTIONS="print_stacktrace=1" QUIBRAX_SANITIZER_REPORTS=$reports \
    ctest --preset posix-sanitize -j "$jobs" || sanitized=1
if [[ -n $(find "$reports" -type f -size +0) ]]; then
    find "$reports" -type f -size +0 -exec cat {} +
    sanitized=1
fi
((sanitized == 0)) || { echo "FAIL: the sanitizers' run" >&2; exit 1; }

# The libFuzzer targets (clang), about 20 s each from their seeds in
# tests/fuzz/corpus: an input that crashes one is kept there and fails the run.
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j 2

# The release, made twice and compared, and every artefact run.
bash tests/release/release_test.sh
