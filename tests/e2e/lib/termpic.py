#!/usr/bin/env python3
"""Takes the pictures out of what a program wrote to its terminal.

  termpic.py sixel|kitty RECORDING FROM TO OUTDIR

Looks at bytes FROM..TO of RECORDING. sixel: every DCS sixel sequence
(ESC P ... q ... ESC \\) is written as OUTDIR/pic-N.six. kitty: every
graphics command that transmits an image (a=T, its chunks m=1 up to m=0)
has its base64 payload joined and decoded into OUTDIR/pic-N.png; chunks
must carry at most 4096 bytes, ask for no reply (q=2) and leave the cursor
(C=1). Each picture must be placed at the top left (cursor saved, CSI H
just before it) with the cursor restored just after. Prints one line a
picture, and for kitty the deletes seen; exit status 1 on a framing fault.
"""
import base64
import os
import sys

kind, rec, lo, hi, outdir = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
data = open(rec, "rb").read()[lo:hi]
faults = []


def placed(start, end):
    if not data[:start].endswith(b"\x1b7\x1b[H"):
        faults.append(f"picture at {lo + start} not after a saved cursor and CSI H")
    if not data[end:].startswith(b"\x1b8"):
        faults.append(f"picture at {lo + start} not followed by the cursor restored")


n = 0
if kind == "sixel":
    pos = 0
    while True:
        k = data.find(b"\x1bP", pos)
        if k < 0:
            break
        q = data.find(b"q", k)
        end = data.find(b"\x1b\\", k)
        if end < 0 or q < 0 or q > end:
            faults.append(f"unfinished sixel at {lo + k}")
            break
        n += 1
        with open(os.path.join(outdir, f"pic-{n}.six"), "wb") as f:
            f.write(data[k:end + 2])
        placed(k, end + 2)
        print(f"sixel {n}: {end + 2 - k} bytes")
        pos = end + 2
elif kind == "kitty":
    pos, payload, start, deletes = 0, None, 0, []
    while True:
        k = data.find(b"\x1b_G", pos)
        if k < 0:
            break
        end = data.find(b"\x1b\\", k)
        if end < 0:
            faults.append(f"unfinished graphics command at {lo + k}")
            break
        ctrl, _, body = data[k + 3:end].partition(b";")
        keys = dict(kv.split(b"=", 1) for kv in ctrl.split(b",") if b"=" in kv)
        pos = end + 2
        if keys.get(b"a") == b"d":
            deletes.append(ctrl.decode())
            continue
        if payload is None:
            if keys.get(b"a") != b"T":
                continue        # the capability query
            if keys.get(b"q") != b"2" or keys.get(b"C") != b"1" or keys.get(b"f") != b"100":
                faults.append(f"image at {lo + k}: {ctrl.decode()}")
            payload, start = b"", k
        if len(body) > 4096:
            faults.append(f"chunk of {len(body)} bytes at {lo + k}")
        payload += body
        if keys.get(b"m", b"0") == b"0":
            n += 1
            png = base64.b64decode(payload, validate=True)
            with open(os.path.join(outdir, f"pic-{n}.png"), "wb") as f:
                f.write(png)
            placed(start, pos)
            print(f"kitty {n}: {len(payload)} bytes of base64, {len(png)} of PNG")
            payload = None
    if payload is not None:
        faults.append("image without its last chunk")
    for d in deletes:
        print(f"kitty delete: {d}")
else:
    sys.exit(f"unknown kind {kind}")
for f in faults:
    print("FAULT: " + f)
sys.exit(1 if faults or n == 0 else 0)
