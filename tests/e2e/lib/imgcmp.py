#!/usr/bin/env python3
"""Compares a picture as the user got it with the framebuffer it came from.

  imgcmp.py [--tol N] REF GOT [SCALE [X Y]]

REF and GOT are binary PPM files (P6, as netpbm's decoders write them).
GOT must hold REF scaled by the integer SCALE (default 1; "auto" takes
GOT's width over REF's) with its top left at X, Y (default 0, 0): every
pixel of REF as a SCALE x SCALE block of the same colour. With --tol N a
channel may be off by N (sixel gives colours in whole percent, so 0xAA
comes back as 0xAB; the 16 colours lie 0x55 apart). Prints the verdict;
exit status 0 when every pixel matches.
"""
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        if pos >= len(data):
            sys.exit(f"{path}: not a PPM file")
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit(f"{path}: not an 8-bit P6 file")
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + w * h * 3]


def main():
    args = sys.argv[1:]
    tol = 0
    if args[0] == "--tol":
        tol = int(args[1])
        args = args[2:]
    rw, rh, ref = read_ppm(args[0])
    gw, gh, got = read_ppm(args[1])
    s = args[2] if len(args) > 2 else "1"
    s = gw // rw if s == "auto" else int(s)
    ox = int(args[3]) if len(args) > 3 else 0
    oy = int(args[4]) if len(args) > 4 else 0
    if s < 1 or ox + rw * s > gw or oy + rh * s > gh:
        print(f"FAIL: {gw}x{gh} cannot hold {rw}x{rh} at scale {s} from {ox},{oy}")
        return 1
    bad, first = 0, []
    for y in range(rh * s):
        grow = (oy + y) * gw * 3
        rrow = (y // s) * rw * 3
        for x in range(rw * s):
            g = got[grow + (ox + x) * 3:grow + (ox + x) * 3 + 3]
            r = ref[rrow + (x // s) * 3:rrow + (x // s) * 3 + 3]
            if g != r and (not tol or any(abs(p - q) > tol for p, q in zip(g, r))):
                bad += 1
                if len(first) < 5:
                    first.append(f"({x},{y}) {g.hex()} != {r.hex()}")
    if bad:
        print(f"FAIL: {bad} of {rw * rh * s * s} pixels differ at scale {s}: " + "; ".join(first))
        return 1
    print(f"same: {rw}x{rh} at scale {s} from {ox},{oy}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
