#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
pkgs=(g++ cmake make libncurses-dev libgtest-dev libgmock-dev tmux python3 procps libpng-dev netpbm
      libbenchmark-dev)
# The export's and the packaging's checks: spreadsheet import, JSON, the
# manual pages and the .deb.
pkgs+=(gnumeric jq groff-base man-db dpkg-dev tzdata)
# The VGA picture's window and the kitty picture's PNG (libsixel only for a
# benchmark), and the presenters' end-to-end checks: an X server to capture
# from, keys typed into a window, decoders nobody here wrote.
pkgs+=(pkg-config libsdl2-dev zlib1g-dev libsixel-dev
       xvfb x11-apps python3-xlib libsixel-bin)
# tools/bench.sh: system calls, CPU and instruction counts.
pkgs+=(strace linux-perf valgrind)
# The fuzz targets: clang with libFuzzer and the sanitizers' runtime.
pkgs+=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm fetches Nightscout's API description; any npm will do (nodejs ships one).
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
