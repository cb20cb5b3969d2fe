#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine for Corvane and runs one job:
#   ./setup.sh demo    the stand-in editor with the plug-in against a throwaway Redis
#   ./setup.sh test    every test: native, fuzz (bounded) and Windows under Wine
#   ./setup.sh build   install and build only
#   ./setup.sh bench   the benchmarks
set -euo pipefail
cd "$(dirname "$0")"
job="${1:-build}"

packages=(
    cmake ninja-build g++ pkg-config
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb imagemagick
    redis-server redis-tools
    libicu-dev libssl-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-14-dev
    openssl python3 clang-format-14
    # llvm-symbolizer: sanitizer and fuzzer reports name functions and lines
    llvm-14
)

install_packages() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "setup: installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build() {
    local preset="$1"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -- -k 0
}

install_packages
# Temporary files of the job (compilers, tests, servers) stay under build/ and
# go with it, a crashed test's leftovers included. Wine keeps its own inside
# its prefix (tools/wine/environment).
mkdir -p build
TMPDIR=$(mktemp -d "$PWD/build/tmp.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
case "$job" in
    build)
        build native
        build windows
        ;;
    test)
        build native
        build fuzz
        build windows
        status=0
        ctest --preset native || status=1
        ctest --preset fuzz || status=1
        tools/wine/with-display ctest --preset windows || status=1
        [ $status -eq 0 ] && echo "setup: all tests passed" || echo "setup: some tests FAILED"
        exit $status
        ;;
    demo)
        build windows
        tools/wine/with-display tools/demo/run-demo
        ;;
    bench)
        build bench
        build windows
        tools/wine/with-display bench/run-benchmarks
        ;;
    *)
        echo "usage: $0 [demo|test|build|bench]" >&2
        exit 2
        ;;
esac
