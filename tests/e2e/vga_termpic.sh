#!/usr/bin/env bash
# Pictures in the terminal, on a fake graphics terminal (a pty that answers
# the queries as kitty or a sixel terminal would and records every byte):
# the sixel stream decoded by libsixel's sixel2png and the kitty payload
# decoded by netpbm match the framebuffer pixel for pixel at the scale the
# terminal's pixel size allows, 4:3 where the screen holds that too (the
# rows stretched; square pixels with GLYTAB_VGA_ASPECT=square); the queries go out once a run, their
# replies never reach the keys, keys typed meanwhile do; a terminal that
# shows no pictures, or never answers, costs little and shows no picture.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" vgaterm
lib="$(cd "$(dirname "$0")/lib" && pwd)"
show="$E2E_BUILD/glytab-vgashow"
d="$E2E_DIR"

# run NAME FAKETERM-OPTIONS... -- : the test pattern on the fake terminal,
# entered twice (g ... ESC), with Down, Page Down and x typed in between.
run() {
    local name="$1"
    shift
    mkdir -p "$d/$name"
    GLYTAB_VGA="${VGA:-}" GLYTAB_VGA_PNG= GLYTAB_VGA_ASPECT="${ASPECT:-}" \
        GLYTAB_VGASHOW_LOG="$d/$name/log" \
        GLYTAB_VGASHOW_FB="$d/$name/fb.ppm" GLYTAB_VGASHOW_BENCH="${BENCH:-}" \
        python3 "$lib/faketerm.py" --record "$d/$name/rec" --marks "$d/$name/marks" "$@" \
        --step wait:ready --step mark:enter --step send:g \
        --step "waitn:$(( ${BENCH:-0} + 1 )):\\x1b\\\\\\x1b8" --step mark:shown \
        --step 'send:\x1bOB' --step 'send:\x1b[6~' --step send:x --step sleep:0.1 \
        --step 'send:\x1b' --step wait:ready --step mark:left \
        --step send:g --step 'wait:\x1b\\\x1b8' --step sleep:0.1 --step 'send:\x1b' \
        --step wait:ready --step send:q --step exit -- "$show" \
        || e2e_fail "$name: the fake terminal's script stopped ($(tr '\n' '|' < "$d/$name/log"))"
}
at() { awk -v m="$2" '$1 == m { print $2 }' "$d/$1/marks"; }
keys_were() {
    local got
    got="$(grep '^key' "$d/$1/log" | tr '\n' '|')"
    [ "$got" = "$2" ] || e2e_fail "$1: keys $got, not $2"
}
once() {
    local n
    n="$(python3 -c 'import sys; print(open(sys.argv[1], "rb").read().count(b"\x1b[c"))' "$d/$1/rec")"
    [ "$n" = 1 ] || e2e_fail "$1: DA1 asked $n times"
}
keys="key 0 80|key 0 81|key 120|key 27|key 27|"

# sixel, the size from TIOCGWINSZ: 26 rows of 29 px leave 725 px, scale 2;
# z typed while the terminal answered.
run sixel --reply sixel --px 1280x754 --typed z
keys_were sixel "key 122|$keys"
once sixel
python3 "$lib/termpic.py" sixel "$d/sixel/rec" "$(at sixel enter)" "$(at sixel left)" "$d/sixel" \
    || e2e_fail "sixel framing"
sixel2png -i "$d/sixel/pic-1.six" -o "$d/sixel/pic-1.png" || e2e_fail "sixel2png refused it"
pngtopnm "$d/sixel/pic-1.png" > "$d/sixel/pic-1.ppm"
python3 "$lib/imgcmp.py" --tol 2 "$d/sixel/fb.ppm" "$d/sixel/pic-1.ppm" 2 || e2e_fail "sixel picture"
grep -q $'\e\\[H\e\\[2J' <(tail -c +"$(at sixel shown)" "$d/sixel/rec") \
    || e2e_fail "sixel: the screen was not cleared for the text"

# kitty, the size only from CSI 14 t: 1920x1080 fits scale 3.
run kitty --reply kitty --px 1920x1080 --px-csi --size 120x40
keys_were kitty "$keys"
once kitty
python3 "$lib/termpic.py" kitty "$d/kitty/rec" "$(at kitty enter)" "$(at kitty left)" "$d/kitty" \
    > "$d/kitty/pics" || e2e_fail "kitty framing: $(cat "$d/kitty/pics")"
cat "$d/kitty/pics"
grep -q "kitty delete: a=d,d=I,i=7514,q=2" "$d/kitty/pics" || e2e_fail "kitty: picture not deleted"
pngtopnm "$d/kitty/pic-1.png" > "$d/kitty/pic-1.ppm" || e2e_fail "kitty: not a PNG"
python3 "$lib/imgcmp.py" "$d/kitty/fb.ppm" "$d/kitty/pic-1.ppm" 3 || e2e_fail "kitty picture"

# kitty with no pixel size told: scale 1.
run kitty1 --reply kitty
python3 "$lib/termpic.py" kitty "$d/kitty1/rec" "$(at kitty1 enter)" "$(at kitty1 left)" "$d/kitty1" \
    > /dev/null || e2e_fail "kitty1 framing"
pngtopnm "$d/kitty1/pic-1.png" > "$d/kitty1/pic-1.ppm"
python3 "$lib/imgcmp.py" "$d/kitty1/fb.ppm" "$d/kitty1/pic-1.ppm" 1 || e2e_fail "kitty1 picture"

# A screen that holds the picture 4:3 at the scale that fits (1280x1024 in
# 32 rows leaves 992 px): 1280x960, each row of the frame 2.74 rows tall;
# asked for square, 1280x700 as before.
size_is() {
    [ "$(head -c 20 "$1" | head -n 2 | tr '\n' ' ')" = "P6 $2 " ] || e2e_fail "$1 is not $2"
}
for kind in sixel kitty; do
    run "${kind}43" --reply "$kind" --px 1280x1024 --size 80x32
    keys_were "${kind}43" "$keys"
    python3 "$lib/termpic.py" "$kind" "$d/${kind}43/rec" "$(at "${kind}43" enter)" \
        "$(at "${kind}43" left)" "$d/${kind}43" > /dev/null || e2e_fail "${kind}43 framing"
    [ "$kind" = kitty ] || sixel2png -i "$d/${kind}43/pic-1.six" -o "$d/${kind}43/pic-1.png"
    pngtopnm "$d/${kind}43/pic-1.png" > "$d/${kind}43/pic-1.ppm"
    size_is "$d/${kind}43/pic-1.ppm" "1280 960"
    python3 "$(dirname "$0")/vgashow/aspect.py" same --tol 2 "$d/${kind}43/fb.ppm" \
        "$d/${kind}43/pic-1.ppm" || e2e_fail "${kind}43 picture"
done
ASPECT=square run sixelsq --reply sixel --px 1280x1024 --size 80x32
python3 "$lib/termpic.py" sixel "$d/sixelsq/rec" "$(at sixelsq enter)" "$(at sixelsq left)" \
    "$d/sixelsq" > /dev/null || e2e_fail "sixelsq framing"
sixel2png -i "$d/sixelsq/pic-1.six" -o "$d/sixelsq/pic-1.png"
pngtopnm "$d/sixelsq/pic-1.png" > "$d/sixelsq/pic-1.ppm"
size_is "$d/sixelsq/pic-1.ppm" "1280 700"
python3 "$lib/imgcmp.py" --tol 2 "$d/sixelsq/fb.ppm" "$d/sixelsq/pic-1.ppm" 2 || e2e_fail "sixelsq picture"

# A terminal that claims a screen of 12801280x70070 pixels is believed up
# to 16384 a side: the picture is 16000x12000, written at once, and the
# keys count as ever.
run huge --reply sixel --px 12801280x70070 --px-csi
keys_were huge "$keys"
grep -qa '"1;1;16000;12000#' "$d/huge/rec" || e2e_fail "huge: not the picture of 16000x12000"

# A resize while the picture is shown: the text ncurses paints back is
# cleared and the picture comes back at the new size's scale.
mkdir -p "$d/resize"
GLYTAB_VGA= GLYTAB_VGA_PNG= GLYTAB_VGASHOW_LOG="$d/resize/log" GLYTAB_VGASHOW_FB="$d/resize/fb.ppm" \
    python3 "$lib/faketerm.py" --reply sixel --px 1280x754 --record "$d/resize/rec" \
    --marks "$d/resize/marks" --step wait:ready --step send:g --step 'wait:\x1b\\\x1b8' \
    --step mark:shown --step 'resize:120x40:1920x1080' --step 'wait:\x1b\\\x1b8' --step sleep:0.2 \
    --step mark:resized --step 'send:\x1b' --step wait:ready --step send:q --step exit -- "$show" \
    || e2e_fail "resize: the fake terminal's script stopped"
python3 "$lib/termpic.py" sixel "$d/resize/rec" "$(at resize shown)" "$(at resize resized)" "$d/resize" \
    || e2e_fail "resize: framing"
sixel2png -i "$d/resize/pic-1.six" -o "$d/resize/pic-1.png"
pngtopnm "$d/resize/pic-1.png" > "$d/resize/pic-1.ppm"
python3 "$lib/imgcmp.py" --tol 2 "$d/resize/fb.ppm" "$d/resize/pic-1.ppm" 3 || e2e_fail "resize: picture"
python3 - "$d/resize/rec" "$(at resize shown)" <<'PY' || e2e_fail "resize: text left beside the picture"
import sys
d = open(sys.argv[1], "rb").read()[int(sys.argv[2]):]
text = d.find(b"vgashow ready")      # ncurses paints the text back first
clear = d.find(b"\x1b[H\x1b[2J\x1b7\x1b[H\x1bP", text)
sys.exit(0 if 0 <= text < clear else 1)
PY

# A terminal without pictures, and one that never answers: no picture,
# the reason on the text screen, quickly; nothing of it among the keys.
for reply in none silent; do
    mkdir -p "$d/$reply"
    t0=$(date +%s%N)
    GLYTAB_VGA= GLYTAB_VGA_PNG= GLYTAB_VGASHOW_LOG="$d/$reply/log" python3 "$lib/faketerm.py" \
        --reply "$reply" --record "$d/$reply/rec" --marks "$d/$reply/marks" \
        --step wait:ready --step send:g --step "wait:no picture" --step mark:failed \
        --step send:g --step sleep:0.2 --step send:q --step exit -- "$show" \
        || e2e_fail "$reply: the fake terminal's script stopped"
    t1=$(date +%s%N)
    grep -q "^enter failed: the terminal shows no pictures" "$d/$reply/log" \
        || e2e_fail "$reply: $(cat "$d/$reply/log")"
    [ "$(grep -c '^enter failed' "$d/$reply/log")" = 2 ] || e2e_fail "$reply: not refused twice"
    once "$reply"
    grep -q '^key' "$d/$reply/log" && e2e_fail "$reply: keys seen"
    echo "$reply: two refusals and the run in $(( (t1 - t0) / 1000000 )) ms"
    [ $(( (t1 - t0) / 1000000 )) -lt 5000 ] || e2e_fail "$reply: too slow"
done

# What showing a frame costs (encode and write), on the fake terminal.
for kind in sixel kitty; do
    BENCH=30 run "bench-$kind" --reply "$kind" --px 1280x754
    echo "$kind at scale 2 $(grep -m1 "^bench" "$d/bench-$kind/log")"
    BENCH=30 run "bench1-$kind" --reply "$kind"
    echo "$kind at scale 1 $(grep -m1 "^bench" "$d/bench1-$kind/log")"
done
e2e_pass
