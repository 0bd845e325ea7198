#!/usr/bin/env python3
"""The picture's shape as the user got it, against the framebuffer.

  aspect.py box GOT X Y W H
      prints "x y w h": where the pixels that are not black lie inside the
      rectangle W x H at X, Y of GOT (the picture in a letterboxed window)
  aspect.py same [--tol N] [--slack N] REF GOT [X Y W H]
      GOT's rectangle (default all of GOT) holds REF with each pixel W/REF
      wide and REF's rows spread over H rows: row y of it shows REF's row
      y * REF's height // H, or one up to N rows away with --slack N (a
      renderer's own rounding); --tol N lets a channel be off by N.

GOT and REF are binary PPM files (P6), as netpbm's decoders write them.
Exit status 0 when it holds.
"""
import os
import sys

# the PPM reader the other picture checks use
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from imgcmp import read_ppm  # noqa: E402


def box(args):
    gw, gh, got = read_ppm(args[0])
    x0, y0, w, h = (int(v) for v in args[1:5])
    xs, ys = [], []
    for y in range(max(y0, 0), min(y0 + h, gh)):
        row = got[(y * gw + x0) * 3:(y * gw + x0 + w) * 3]
        lit = [i // 3 for i in range(0, len(row), 3) if row[i:i + 3] != b"\0\0\0"]
        if lit:
            ys.append(y)
            xs += [lit[0], lit[-1]]
    if not ys:
        print("0 0 0 0")
        return 1
    print(x0 + min(xs), ys[0], max(xs) - min(xs) + 1, ys[-1] - ys[0] + 1)
    return 0


def same(args):
    tol = slack = 0
    while args[0].startswith("--"):
        if args[0] == "--tol":
            tol = int(args[1])
        elif args[0] == "--slack":
            slack = int(args[1])
        args = args[2:]
    rw, rh, ref = read_ppm(args[0])
    gw, gh, got = read_ppm(args[1])
    x0, y0, w, h = (int(v) for v in args[2:6]) if len(args) > 2 else (0, 0, gw, gh)
    if w % rw or x0 + w > gw or y0 + h > gh:
        print(f"FAIL: {w}x{h} at {x0},{y0} in {gw}x{gh} is no whole scale of {rw}")
        return 1
    s = w // rw
    rows = [b"".join(ref[(r * rw + x) * 3:(r * rw + x) * 3 + 3] * s for x in range(rw))
            for r in range(rh)]

    def match(a, b):
        return a == b or (tol and all(abs(p - q) <= tol for p, q in zip(a, b)))

    bad = []
    for y in range(h):
        line = got[((y0 + y) * gw + x0) * 3:((y0 + y) * gw + x0 + w) * 3]
        want = y * rh // h
        near = [r for r in range(want - slack, want + slack + 1) if 0 <= r < rh]
        if not any(match(line, rows[r]) for r in near):
            bad.append(y)
    if bad:
        print(f"FAIL: {len(bad)} of {h} rows are no row of {rw}x{rh} spread over {h}, "
              f"first {bad[:5]}")
        return 1
    print(f"same: {rw}x{rh} as {w}x{h} (each pixel {s} wide, {h / rh:.3f} tall) from {x0},{y0}")
    return 0


sys.exit(box(sys.argv[2:]) if sys.argv[1] == "box" else same(sys.argv[2:]))
