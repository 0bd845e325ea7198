#!/usr/bin/env bash
# The picture in a window, under Xvfb: the test pattern captured from the X
# server (the whole screen, as a person sees it) with square pixels
# (GLYTAB_VGA_ASPECT=square) matches the framebuffer pixel for pixel at
# scale 2, also letterboxed after a resize; keys typed into the window and
# into the terminal both arrive; closing the window is ESC and it goes
# away; the terminal is as before; by default the picture is 4:3, as a VGA
# monitor showed it, also letterboxed; the same frame as a PNG page is the
# framebuffer itself, 640x350.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" vgawin
lib="$(cd "$(dirname "$0")/lib" && pwd)"
E2E_GLYTAB="$E2E_BUILD/glytab-vgashow"
xwin() { DISPLAY=":$disp" /usr/bin/python3 "$lib/xwin.py" "GLYTAB graph" "$@"; }
xpid=""
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; e2e_cleanup' EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$E2E_DIR/xdisplay" \
    2>"$E2E_DIR/xvfb.log" &
xpid=$!
for _ in $(seq 100); do [ -s "$E2E_DIR/xdisplay" ] && break; sleep 0.05; done
disp="$(tr -dc 0-9 < "$E2E_DIR/xdisplay")"
[ -n "$disp" ] || e2e_fail "Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"

log="$E2E_DIR/log"
wait_log() {
    local _
    for _ in $(seq 200); do grep -qxF -- "$1" "$log" 2>/dev/null && return 0; sleep 0.05; done
    e2e_fail "the log never said: $1 ($(tr '\n' '|' < "$log"))"
}
# The window's picture on the screen against the framebuffer, at scale 2
# in the middle of the window.
same_picture() {
    local x y w h _
    for _ in $(seq 40); do
        read -r x y w h < <(xwin geometry)
        xwd -display ":$disp" -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 > "$E2E_DIR/screen.ppm"
        if python3 "$lib/imgcmp.py" "$E2E_DIR/fb.ppm" "$E2E_DIR/screen.ppm" 2 \
            $((x + (w - 1280) / 2)) $((y + (h - 700) / 2)) > "$E2E_DIR/cmp"; then
            echo "window ${w}x$h: $(cat "$E2E_DIR/cmp")"
            return 0
        fi
        sleep 0.1
    done
    e2e_fail "the window does not show the frame: $(cat "$E2E_DIR/cmp")"
}

E2E_ENV="DISPLAY=:$disp WAYLAND_DISPLAY= GLYTAB_VGA= GLYTAB_VGA_PNG= GLYTAB_VGA_ASPECT=square GLYTAB_VGASHOW_LOG=$log GLYTAB_VGASHOW_FB=$E2E_DIR/fb.ppm"
e2e_start
e2e_wait_for "vgashow ready"
before="$(e2e_tmux capture-pane -p -e -t s)"
e2e_keys g
wait_log entered
xwin wait || e2e_fail "no window"
read -r _ _ w h < <(xwin geometry)
[ "$w x $h" = "1280 x 700" ] || e2e_fail "window of ${w}x$h, not 1280x700"
same_picture

xwin keys Down Next Prior Up Home End Delete F1 x A 7 KP_Left
for k in "0 80" "0 81" "0 73" "0 72" "0 71" "0 79" "0 83" "0 59" 120 65 55 "0 75"; do
    wait_log "key $k"
done
e2e_keys Up b                        # the terminal's keys still count
wait_log "key 98"
[ "$(grep -c '^key 0 72$' "$log")" = 2 ] || e2e_fail "terminal Up not taken once"
[ "$(grep -c '^key' "$log")" = 14 ] || e2e_fail "keys arrived twice: $(grep '^key' "$log" | tr '\n' '|')"

xwin resize 1500 800                 # letterboxed, still at scale 2
sleep 0.3
same_picture

xwin close
wait_log "key 27"
wait_log left
xwin gone || e2e_fail "the window stayed after closing it"
e2e_wait_for "vgashow ready"
[ "$(e2e_tmux capture-pane -p -e -t s)" = "$before" ] || e2e_fail "the terminal changed"

e2e_keys g                           # again, left with ESC in the window
xwin wait || e2e_fail "no window the second time"
same_picture
xwin keys Escape
wait_log "left"
[ "$(grep -c '^left$' "$log")" = 2 ] || e2e_fail "not left twice"
xwin gone || e2e_fail "the window stayed after ESC"
e2e_keys q
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status"

# By default 4:3: the drawn area (the blue background and all on it) is
# 1280x960 in the window of that size, each row of it a row of the frame
# (give or take one: the renderer rounds) at scale 2 across; letterboxed
# after a resize, still 4:3.
aspect="$(dirname "$0")/vgashow/aspect.py"
shape() {
    local x y w h bx by bw bh _
    for _ in $(seq 40); do
        read -r x y w h < <(xwin geometry)
        xwd -display ":$disp" -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 > "$E2E_DIR/screen.ppm"
        read -r bx by bw bh < <(python3 "$aspect" box "$E2E_DIR/screen.ppm" "$x" "$y" "$w" "$h")
        if [ "$bw x $bh" = "1280 x 960" ] &&
            python3 "$aspect" same --slack 1 "$E2E_DIR/fb.ppm" "$E2E_DIR/screen.ppm" \
                "$bx" "$by" "$bw" "$bh" > "$E2E_DIR/cmp"; then
            echo "window ${w}x$h, drawn ${bw}x$bh at +$((bx - x))+$((by - y)): $(cat "$E2E_DIR/cmp")"
            return 0
        fi
        sleep 0.1
    done
    e2e_fail "the window's picture is ${bw}x$bh, not 1280x960 (4:3): $(cat "$E2E_DIR/cmp" 2>/dev/null)"
}
cp "$E2E_DIR/fb.ppm" "$E2E_DIR/fb-window.ppm"
E2E_ENV="DISPLAY=:$disp WAYLAND_DISPLAY= GLYTAB_VGA= GLYTAB_VGA_PNG= GLYTAB_VGA_ASPECT= GLYTAB_VGASHOW_LOG=$log GLYTAB_VGASHOW_FB=$E2E_DIR/fb.ppm"
e2e_start
e2e_wait_for "vgashow ready"
e2e_keys g
xwin wait || e2e_fail "no window (4:3)"
read -r _ _ w h < <(xwin geometry)
[ "$w x $h" = "1280 x 960" ] || e2e_fail "4:3 window of ${w}x$h, not 1280x960"
shape
cp "$E2E_DIR/screen.ppm" "$E2E_DIR/screen-43.ppm"
xwin resize 1500 1100
sleep 0.3
shape
xwin keys Escape
xwin gone || e2e_fail "the 4:3 window stayed after ESC"
e2e_keys q
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status (4:3)"
cmp -s "$E2E_DIR/fb.ppm" "$E2E_DIR/fb-window.ppm" || e2e_fail "the frames differ between runs"

# The same frame as a PNG page, decoded by netpbm: 640x350 whatever the
# window's shape.
E2E_ENV="DISPLAY= GLYTAB_VGA=png GLYTAB_VGA_PNG=$E2E_DIR/pages GLYTAB_VGASHOW_LOG=$log GLYTAB_VGASHOW_FB=$E2E_DIR/fb.ppm"
e2e_start
e2e_wait_for "vgashow ready"
e2e_keys g
for _ in $(seq 100); do [ -s "$E2E_DIR/pages/page-001.png" ] && break; sleep 0.05; done
pngtopnm "$E2E_DIR/pages/page-001.png" > "$E2E_DIR/page.ppm" || e2e_fail "no PNG page"
cmp -s "$E2E_DIR/fb.ppm" "$E2E_DIR/fb-window.ppm" || e2e_fail "the frames differ between runs"
python3 "$lib/imgcmp.py" "$E2E_DIR/fb.ppm" "$E2E_DIR/page.ppm" 1 || e2e_fail "the PNG page differs"
[ "$(head -c 15 "$E2E_DIR/page.ppm" | tr '\n' ' ')" = "P6 640 350 255 " ] || e2e_fail "the PNG page is not 640x350"
e2e_keys Escape
wait_log "left"
e2e_keys q
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status (png)"

# What showing a frame in the window costs (convert, upload, present).
E2E_ENV="DISPLAY=:$disp GLYTAB_VGA= GLYTAB_VGA_PNG= GLYTAB_VGASHOW_LOG=$log GLYTAB_VGASHOW_BENCH=60"
e2e_start
e2e_wait_for "vgashow ready"
e2e_keys g
xwin wait || e2e_fail "no window (bench)"
for _ in $(seq 200); do grep -q '^bench' "$log" && break; sleep 0.05; done
echo "window at scale 2 $(grep -m1 '^bench' "$log")"
xwin keys Escape
e2e_keys q
[ "$(e2e_status)" = 0 ] || e2e_fail "exit status (bench)"

# The program's own graph in the window: paged from the window, left with
# ESC there; shown again and ended with Ctrl-C in the terminal, which
# takes the window away too.
cp "$(dirname "$0")/../fixtures/graph/e2e.dmp" "$E2E_DIR/glytab.dmp"
E2E_GLYTAB="$E2E_BUILD/glytab"
E2E_ENV="DISPLAY=:$disp WAYLAND_DISPLAY= GLYTAB_VGA= GLYTAB_VGA_PNG="
e2e_graph_menu
e2e_keys s
xwin wait || e2e_fail "no window for the graph"
xwin keys Next Prior Down
xwin keys Escape
xwin gone || e2e_fail "the graph's window stayed after ESC"
e2e_wait_for "S - draw graph on Screen"
e2e_keys s
xwin wait || e2e_fail "no window for the graph the second time"
e2e_keys C-c
[ "$(e2e_status)" = 1 ] || e2e_fail "Ctrl-C: exit status"
xwin gone || e2e_fail "the graph's window stayed after Ctrl-C"
e2e_pass
