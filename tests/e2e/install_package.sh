#!/usr/bin/env bash
# Installing: `cmake --install` puts the three programs, their manual pages
# and the example configuration where they belong; each page renders
# without a warning from groff or man and tells every option, keyword and
# variable; the example file is read without an error; `cpack -G DEB`
# builds a package whose contents list the same and whose dependencies
# are declared (SDL2 recommended, not required).
set -uo pipefail
build="$(cd "$1" && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$dir/usr" > "$dir/install.log" 2>&1 || { cat "$dir/install.log"; fail "cmake --install"; }
for f in bin/glytab bin/glytab-export bin/glytab-metersim; do
    [ -x "$dir/usr/$f" ] || fail "no $f"
done
pages=(glytab glytab-export glytab-metersim)
for p in "${pages[@]}"; do
    [ -s "$dir/usr/share/man/man1/$p.1" ] || fail "no man page $p.1"
done
cf="$dir/usr/share/doc/glytab/glytab.cf"
[ -s "$cf" ] || fail "no example glytab.cf"

# The installed programs run.
"$dir/usr/bin/glytab-export" --help | grep -q '^usage: glytab-export' || fail "glytab-export --help"
"$dir/usr/bin/glytab-metersim" --help > /dev/null 2>&1 || fail "glytab-metersim --help"

# The pages render without warnings.
for p in "${pages[@]}"; do
    page="$dir/usr/share/man/man1/$p.1"
    groff -ww -man -Tutf8 "$page" > "$dir/$p.txt" 2> "$dir/$p.err" || fail "$p: groff status"
    [ -s "$dir/$p.err" ] && { cat "$dir/$p.err"; fail "$p: groff warnings"; }
    if command -v man >/dev/null; then
        MANWIDTH=80 man --warnings -l "$page" > /dev/null 2> "$dir/$p.man.err" || fail "$p: man -l"
        [ -s "$dir/$p.man.err" ] && { cat "$dir/$p.man.err"; fail "$p: man -l warnings"; }
    fi
done

# glytab(1) tells every option, keyword and variable, and -g/-G plainly.
txt="$(groff -man -Tascii -P-cbou "$dir/usr/share/man/man1/glytab.1" 2>/dev/null | tr -s ' \n' '  ')"
for o in a b B c C d D g G h i l L m p P q r t v w; do
    grep -qE -- "(^| )-$o( |$)" <<< "$txt" || fail "glytab(1) lacks option -$o"
done
for k in aftergraph ag bar baudrate br background bk beforegraph b4g checksum cksum comport DSRwait dump \
         event evtgrp framesize gmax gmin graphname graphtitle gttl ignore intersection ic line lpp meter pcd \
         pgctdisp port promptbk pbk prompttext ptxt qdumpname range rdumpname rng parity printer startstop \
         stst text titlevar ttlIO tv warn GLYTAB GLYTAB_COM1 GLYTAB_COM4 GLYTAB_VGA GLYTAB_VGA_PNG; do
    grep -qE "(^|[ ,])$k([ ,.:;]|$)" <<< "$txt" || fail "glytab(1) lacks $k"
done
grep -qF -- "-g level Sets the graph's maximum level" <<< "$txt" || fail "glytab(1): -g is not the maximum"
grep -qF -- "-G level Sets the graph's minimum level" <<< "$txt" || fail "glytab(1): -G is not the minimum"

# The example file, as installed and with every example line switched on,
# is read without an error.
for v in plain all; do
    [ "$v" = all ] && { sed 's/^#\([a-z]\)/\1/' "$cf" > "$dir/all.cf"; cf="$dir/all.cf"; }
    GLYTAB="$cf" "$dir/usr/bin/glytab" -h 2> "$dir/h.err"; st=$?
    [ "$st" = 0 ] || { cat "$dir/h.err"; fail "glytab.cf ($v): status $st"; }
    head -1 "$dir/h.err" | grep -q '^glytab, version' || { cat "$dir/h.err"; fail "glytab.cf ($v): errors"; }
done

# The Debian package.
command -v dpkg-deb >/dev/null || fail "dpkg-deb is missing (tools/deps.sh installs dpkg-dev)"
(cd "$dir" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$dir/pkg" > cpack.log 2>&1) \
    || { cat "$dir/cpack.log"; fail "cpack -G DEB"; }
deb="$(ls "$dir"/pkg/*.deb 2>/dev/null | head -1)"
[ -n "$deb" ] || fail "no .deb"
dpkg-deb -c "$deb" > "$dir/contents"
for f in ./usr/bin/glytab ./usr/bin/glytab-export ./usr/bin/glytab-metersim \
         ./usr/share/man/man1/glytab.1 ./usr/share/man/man1/glytab-export.1 \
         ./usr/share/man/man1/glytab-metersim.1 ./usr/share/doc/glytab/glytab.cf; do
    awk '{ print $6 }' "$dir/contents" | grep -qxF "$f" || { cat "$dir/contents"; fail "the package lacks $f"; }
done
dep="$(dpkg-deb -f "$deb" Depends)"
grep -q 'libc6' <<< "$dep" && grep -q 'libncurses' <<< "$dep" || fail "Depends: $dep"
# SDL2 only for the graph's window, which the program opens without it
rec="$(dpkg-deb -f "$deb" Recommends)"
! grep -q 'libsdl2' <<< "$dep" && grep -q 'libsdl2-2.0-0' <<< "$rec" || fail "SDL2: Depends: $dep; Recommends: $rec"
[ "$(dpkg-deb -f "$deb" Package)" = glytab ] || fail "package name"
echo "package: $(basename "$deb"), Depends: $dep; Recommends: $rec"
echo PASS
