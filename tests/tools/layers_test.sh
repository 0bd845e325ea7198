#!/usr/bin/env bash
# tools/layers.sh over small trees: each case names its files and what each
# includes, the status the check must end with and a line it must print.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fails=0

# case: name, status, expected line ("" for none), then file=include,include
check() {
    local name="$1" want="$2" line="$3"
    shift 3
    local tree="$work/$name"
    mkdir -p "$tree"
    { echo "platform: p"; echo "base: b"; echo "ui serial: u"; } >"$tree/floors.txt"
    local spec file incs
    for spec in "$@"; do
        file="${spec%%=*}"
        incs="${spec#*=}"
        mkdir -p "$tree/$(dirname "$file")"
        : >"$tree/$file"
        [ -n "$incs" ] && tr ',' '\n' <<<"$incs" | sed 's/.*/#include "&"/' >"$tree/$file"
    done
    local out status
    out="$(bash "$root/tools/layers.sh" --report "$tree" 2>&1)"
    status=$?
    if [ "$status" != "$want" ] || { [ -n "$line" ] && ! grep -qF -- "$line" <<<"$out"; }; then
        echo "FAIL $name: status $status (want $want), output:"
        sed 's/^/    /' <<<"$out"
        fails=$((fails + 1))
    fi
}

check clean 0 "circles across folders: 0" \
    platform/pc.cpp=platform/pc.h base/a.cpp=base/a.h,platform/pc.h \
    ui/s.cpp=serial/c.h,base/a.h serial/c.cpp=base/a.h
check upward 1 "base/a.cpp includes ui/s.h, a floor above" \
    base/a.cpp=ui/s.h ui/s.h=
check upward_counted 1 "  base -> ui" base/a.cpp=ui/s.h ui/s.h=
check same_floor_circle 1 "circle of serial/ ui/" ui/s.cpp=serial/c.h serial/c.cpp=ui/s.h
check subfolder_one_way 0 "folder arrows upward: 0" \
    platform/console/con.cpp=platform/clock.h,platform/console/raw.h \
    platform/console/raw.cpp= platform/clock.cpp= platform/vga/fb.cpp=platform/console/con.h
check subfolder_circle 1 "circle of platform/console/ platform/vga/" \
    platform/console/con.cpp=platform/vga/fb.h platform/vga/fb.cpp=platform/console/con.h
check parent_circle 1 "circle of files across folders: platform/pc platform/uart/uart" \
    platform/pc.cpp=platform/uart/uart.h platform/uart/uart.cpp=platform/pc.h
check hall_and_room 0 "" \
    platform/pc.cpp=platform/uart/uart.h platform/uart/uart.cpp=platform/ports.h platform/ports.cpp=
check three_folder_circle 1 "circle of platform/a/ platform/b/ platform/c/" \
    platform/a/x.cpp=platform/b/y.h platform/b/y.cpp=platform/c/z.h platform/c/z.cpp=platform/a/x.h
check beside_include 1 "circle of platform/console/ platform/vga/" \
    platform/console/con.cpp=raw.h platform/console/raw.h=platform/vga/fb.h \
    platform/vga/fb.cpp=platform/console/con.h
check unlisted_folder 1 "extra/ is on no floor of the table" extra/e.cpp=

# The README's table of the floors is the one the list gives.
table="$(bash "$root/tools/layers.sh" --table)"
if ! python3 -c 'import sys; sys.exit(sys.argv[1] + "\n" not in open(sys.argv[2]).read())' \
    "$table" "$root/README.md"; then
    echo "FAIL readme: the README's table of floors is not the one src/floors.txt gives:"
    sed 's/^/    /' <<<"$table"
    fails=$((fails + 1))
fi

[ "$fails" = 0 ] && echo "layers: all cases hold"
exit $((fails > 0))
