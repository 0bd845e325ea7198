#!/usr/bin/env bash
# Installs the Debian packages that are missing: those that building and
# running the programs need, and with --tests also those of the tests.
# --list prints the packages of the sets asked for, one a line, and
# installs nothing.
# Usage: bash tools/deps.sh [--tests] [--list]
set -euo pipefail
tests=0
list=0
for a in "$@"; do
    case "$a" in
        --tests) tests=1 ;;
        --list) list=1 ;;
        *) echo "usage: bash tools/deps.sh [--tests] [--list]" >&2; exit 2 ;;
    esac
done

# Building and running: the compiler, the terminal, the PNG pages and the
# kitty picture's PNG (zlib), SDL's headers for the window (the library is
# loaded when a window opens), the zone database for the export's dates,
# SQLite for the history (the library and its shell, for backups); the
# report's PDF (cairo, pango and a font to embed) and its printing (CUPS);
# the upload to Nightscout (libcurl) and the .xlsx spreadsheets.
pkgs=(g++ cmake make pkg-config libncurses-dev libpng-dev zlib1g-dev libsdl2-dev tzdata
      libsqlite3-dev sqlite3 libcairo2-dev libpango1.0-dev fonts-dejavu-core libcups2-dev
      libcurl4-openssl-dev libxlsxwriter-dev)

if ((tests)); then
    pkgs+=(libgtest-dev libgmock-dev tmux python3 procps netpbm libbenchmark-dev)
    # The export's and the packaging's checks: spreadsheet import, JSON, the
    # manual pages, the .deb and its lint, and the linker that leaves out of
    # glytab-export the libraries only the unreachable code would need.
    pkgs+=(gnumeric jq groff-base man-db dpkg-dev lintian lld)
    # The presenters' end-to-end checks: an X server to capture from, keys
    # typed into a window, decoders nobody here wrote (libsixel also for a
    # benchmark).
    pkgs+=(libsixel-dev xvfb x11-apps python3-xlib libsixel-bin)
    # tools/bench.sh: system calls, CPU and instruction counts.
    pkgs+=(strace linux-perf valgrind)
    # The fuzz targets: clang with libFuzzer and the sanitizers' runtime.
    pkgs+=(clang-14 libclang-rt-14-dev)
    # npm fetches Nightscout's API description; openssl makes the
    # certificates of the upload's TLS checks.
    pkgs+=(npm openssl)
    # The report's and the spreadsheets' checks: a CUPS scheduler the tests
    # start, PDF readers and a second spreadsheet nobody here wrote, and the
    # locale the spreadsheets are read under.
    pkgs+=(cups poppler-utils qpdf libreoffice-calc-nogui locales)
fi

if ((list)); then
    printf '%s\n' "${pkgs[@]}"
    exit 0
fi

missing=()
for p in "${pkgs[@]}"; do
    # any npm will do (nodejs ships one)
    [ "$p" = npm ] && command -v npm >/dev/null && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The FHIR export's check: the npm package fhir (its R4 validator), in
# tools/node of this tree, never global. tests/e2e/export_fhir.sh fetches
# it into the build folder when it is not here.
if ((tests)) && [ ! -d "$(dirname "$0")/node/node_modules/fhir" ]; then
    node_dir="$(cd "$(dirname "$0")" && pwd)/node"
    mkdir -p "$node_dir"
    printf '*\n' >"$node_dir/.gitignore"
    npm install --no-save --no-audit --no-fund --silent --prefix "$node_dir" fhir@4.12.0 \
        || echo "note: npm could not install fhir; tests/e2e/export_fhir.sh fetches it or skips" >&2
fi
