#!/usr/bin/env bash
# Installing: `cmake --install` puts the programs and companions, their manual pages
# (compressed) and the example configuration where they belong; each page
# renders without a warning from groff or man and tells every option,
# keyword and variable; the example file is read without an error; the
# licence is MIT, said in the README and installed as a machine-readable
# copyright file; the README installed is the user's; glytab-export needs
# neither ncurses nor libpng. `cpack -G DEB` builds a package whose contents
# list the same, whose dependencies are declared (SDL2 recommended, not
# required) and in which lintian --pedantic finds no error and no warning.
set -uo pipefail
build="$(cd "$1" && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
source "$(dirname "$0")/lib/home.bash"
own_home "$dir/own"
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$dir/usr" > "$dir/install.log" 2>&1 || { cat "$dir/install.log"; fail "cmake --install"; }
for f in bin/glytab bin/glytab-export bin/glytab-history bin/glytab-report bin/glytab-station \
    bin/glytab-metersim; do
    [ -x "$dir/usr/$f" ] || fail "no $f"
done
pages=(glytab glytab-export glytab-history glytab-report glytab-station glytab-metersim)
for p in "${pages[@]}"; do
    gz="$dir/usr/share/man/man1/$p.1.gz"
    [ -s "$gz" ] || fail "no man page $p.1.gz"
    # gzip -n: no name and no time stamp (flags 0, mtime 0)
    [ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ')" = 0000000000 ] || fail "$p.1.gz has a name or time stamp"
    zcat "$gz" > "$dir/$p.1" || fail "$p.1.gz does not unpack"
done
cf="$dir/usr/share/doc/glytab/glytab.cf"
[ -s "$cf" ] || fail "no example glytab.cf"

# The installed programs run.
"$dir/usr/bin/glytab-export" --help | grep -q '^usage: glytab-export' || fail "glytab-export --help"
"$dir/usr/bin/glytab-metersim" --help > /dev/null 2>&1 || fail "glytab-metersim --help"
"$dir/usr/bin/glytab-history" --help | grep -q '^usage: glytab-history' || fail "glytab-history --help"
"$dir/usr/bin/glytab-report" --help | grep -q '^usage: glytab-report' || fail "glytab-report --help"
"$dir/usr/bin/glytab-station" --help | grep -q '^usage: glytab-station' || fail "glytab-station --help"

# The pages render without warnings.
for p in "${pages[@]}"; do
    page="$dir/$p.1"
    groff -ww -man -Tutf8 "$page" > "$dir/$p.txt" 2> "$dir/$p.err" || fail "$p: groff status"
    [ -s "$dir/$p.err" ] && { cat "$dir/$p.err"; fail "$p: groff warnings"; }
    if command -v man >/dev/null; then
        MANWIDTH=80 man --warnings -l "$dir/usr/share/man/man1/$p.1.gz" > /dev/null 2> "$dir/$p.man.err" || fail "$p: man -l"
        [ -s "$dir/$p.man.err" ] && { cat "$dir/$p.man.err"; fail "$p: man -l warnings"; }
    fi
done

# glytab(1) tells every option, keyword and variable, and -g/-G plainly.
txt="$(groff -man -Tascii -P-cbou "$dir/glytab.1" 2>/dev/null | tr -s ' \n' '  ')"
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

# The licence: MIT in LICENSE and the README's SPDX line, installed in
# Debian's machine-readable form with the same holders and text.
src="$(cd "$(dirname "$0")/../.." && pwd)"
doc="$dir/usr/share/doc/glytab"
head -1 "$src/LICENSE" | grep -qx 'MIT License' || fail "LICENSE is not the MIT licence"
holder="$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")"
grep -q 'the GLYTAB for Linux authors$' <<< "$holder" || fail "LICENSE: holder $holder"
grep -qxF '<!-- SPDX-License-Identifier: MIT -->' "$src/README.md" || fail "README: no SPDX line"
cr="$doc/copyright"
[ -s "$cr" ] || fail "no copyright file"
head -1 "$cr" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright: not machine-readable"
grep -qxF "Copyright: $holder" "$cr" || fail "copyright: holders"
grep -qx 'License: MIT' "$cr" || fail "copyright: licence"
# the last paragraph's text, unindented, is LICENSE's after the notice
awk '/^License: MIT$/ { n = NR } { l[NR] = $0 } END { for (i = n + 1; i <= NR; i++) print l[i] }' "$cr" \
    | sed 's/^ //; s/^\.$//' > "$dir/licence.txt"
sed '1,/^Copyright/d' "$src/LICENSE" | sed '1{/^$/d}' > "$dir/licence.want"
cmp -s "$dir/licence.txt" "$dir/licence.want" || { diff "$dir/licence.want" "$dir/licence.txt"; fail "copyright: the licence's text"; }

# The README installed is the user's: the programs as installed, no
# developer's tables or build folders.
readme="$doc/README"
[ -s "$readme" ] || fail "no README in the documentation"
grep -q 'glytab-metersim --model profile --run glytab' "$readme" || fail "README: not the user's"
grep -nE '^\||build/|bench' "$readme" && fail "README: the developer's text"
awk 'length > 80 { exit 1 }' "$readme" || fail "README: lines over 80 columns"

# glytab-export reads dump files only: no terminal, no picture encoder.
# The sanitizers' builds keep every section, so their links keep both.
if ! grep -q '^GLYTAB_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    needed="$(readelf -d "$dir/usr/bin/glytab-export" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
    [ -n "$needed" ] || fail "readelf -d glytab-export: no NEEDED entries"
    grep -E 'ncurses|tinfo|png|libz' <<< "$needed" && fail "glytab-export links the above"
fi

# The Debian package.
command -v dpkg-deb >/dev/null || fail "dpkg-deb is missing (tools/deps.sh installs dpkg-dev)"
(cd "$dir" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$dir/pkg" > cpack.log 2>&1) \
    || { cat "$dir/cpack.log"; fail "cpack -G DEB"; }
deb="$(ls "$dir"/pkg/*.deb 2>/dev/null | head -1)"
[ -n "$deb" ] || fail "no .deb"
dpkg-deb -c "$deb" > "$dir/contents"
for f in ./usr/bin/glytab ./usr/bin/glytab-export ./usr/bin/glytab-history ./usr/bin/glytab-report \
         ./usr/bin/glytab-metersim ./usr/bin/glytab-station \
         ./usr/share/man/man1/glytab-station.1.gz \
         ./usr/share/doc/glytab/examples/glytab-station@.service \
         ./usr/share/doc/glytab/examples/glytab-station-catch-up.service \
         ./usr/share/doc/glytab/examples/glytab-station-catch-up.timer \
         ./usr/share/doc/glytab/examples/station.conf \
         ./usr/share/man/man1/glytab.1.gz ./usr/share/man/man1/glytab-export.1.gz \
         ./usr/share/man/man1/glytab-metersim.1.gz ./usr/share/man/man1/glytab-history.1.gz \
         ./usr/share/man/man1/glytab-report.1.gz \
         ./usr/share/doc/glytab/glytab.cf \
         ./usr/share/doc/glytab/copyright ./usr/share/doc/glytab/changelog.Debian.gz \
         ./usr/share/doc/glytab/README; do
    awk '{ print $6 }' "$dir/contents" | grep -qxF "$f" || { cat "$dir/contents"; fail "the package lacks $f"; }
done
dep="$(dpkg-deb -f "$deb" Depends)"
grep -q 'libc6' <<< "$dep" && grep -q 'libncurses' <<< "$dep" || fail "Depends: $dep"
# the report's font is no library: declared by name
grep -qw 'fonts-dejavu-core' <<< "$dep" || fail "Depends lacks the report's font: $dep"
# SDL2 only for the graph's window, which the program opens without it
rec="$(dpkg-deb -f "$deb" Recommends)"
! grep -q 'libsdl2' <<< "$dep" && grep -q 'libsdl2-2.0-0' <<< "$rec" || fail "SDL2: Depends: $dep; Recommends: $rec"
[ "$(dpkg-deb -f "$deb" Package)" = glytab ] || fail "package name"
# The changelog names the package's version and its maintainer.
ver="$(dpkg-deb -f "$deb" Version)"
mkdir "$dir/x" && dpkg-deb -x "$deb" "$dir/x" || fail "dpkg-deb -x"
first="$(zcat "$dir/x/usr/share/doc/glytab/changelog.Debian.gz" | head -1)"
[ "$first" = "glytab ($ver) unstable; urgency=medium" ] || fail "changelog: $first (version $ver)"
zcat "$dir/x/usr/share/doc/glytab/changelog.Debian.gz" | grep -qF -- " -- $(dpkg-deb -f "$deb" Maintainer)  " \
    || fail "changelog: not the maintainer's"

# Lint: no error and no warning (the info items left are in the README).
command -v lintian >/dev/null || fail "lintian is missing (tools/deps.sh --tests installs it)"
lintian --pedantic -I "$deb" > "$dir/lintian.out" 2> "$dir/lintian.err"; st=$?
grep -E '^[EW]: ' "$dir/lintian.out" "$dir/lintian.err" && fail "lintian: errors or warnings above"
[ "$st" = 0 ] || { cat "$dir/lintian.out" "$dir/lintian.err"; fail "lintian: status $st"; }
echo "package: $(basename "$deb"), Depends: $dep; Recommends: $rec"
echo PASS
