#!/usr/bin/env python3
"""A stand-in for a graphics terminal: runs a program on a pty, answers its
queries as a kitty or sixel terminal would, types keys, and records every
byte the program writes.

  faketerm.py [options] -- COMMAND...

  --reply kitty|sixel|none|silent  what the terminal says it can do
                                   (silent: it answers nothing at all)
  --size COLSxROWS                 the screen in cells (80x26)
  --px WxH                         the screen in pixels, told through
                                   TIOCGWINSZ (and CSI 14 t with --px-csi)
  --px-csi                         tell the size only through CSI 14 t
  --typed TEXT                     keys "typed" just before the DA1 reply
  --record FILE                    everything the program wrote
  --marks FILE                     step name and byte offset in the recording
  --step STEP                      repeated, run in order:
                                     wait:TEXT   until the output since the
                                                 last mark holds TEXT
                                     waitn:N:TEXT  until it holds TEXT N times
                                     send:TEXT   types TEXT
                                     mark:NAME   notes the offset
                                     sleep:SECS
                                     resize:COLSxROWS[:WxH]  a new size
                                                 (SIGWINCH from the pty)
                                     exit        waits for the program's end
  TEXT takes Python escapes (\\x1b, \\r). Exit status 0 when every step was
  done, 1 (with the reason) when one timed out after 10 s.
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

ap = argparse.ArgumentParser()
ap.add_argument("--reply", default="none")
ap.add_argument("--size", default="80x26")
ap.add_argument("--px", default="")
ap.add_argument("--px-csi", action="store_true")
ap.add_argument("--typed", default="")
ap.add_argument("--record", required=True)
ap.add_argument("--marks", required=True)
ap.add_argument("--step", action="append", default=[])
ap.add_argument("cmd", nargs=argparse.REMAINDER)
a = ap.parse_args()
cmd = a.cmd[1:] if a.cmd and a.cmd[0] == "--" else a.cmd


def unescape(s):
    return s.encode("latin-1").decode("unicode_escape").encode("latin-1")


cols, rows = (int(v) for v in a.size.split("x"))
pxw, pxh = (int(v) for v in a.px.split("x")) if a.px else (0, 0)

pid, fd = pty.fork()
if pid == 0:
    env = dict(os.environ, TERM="xterm-256color")
    for k in ("TMUX", "DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(k, None)
    os.execvpe(cmd[0], cmd, env)

ioctl_px = (0, 0) if a.px_csi else (pxw, pxh)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, *ioctl_px))

out = bytearray()
scanned = 0
mark = 0
marks = []
status = None


def answer():
    """Replies to the queries that have come in full since the last look."""
    global scanned
    while True:
        rest = out[scanned:]
        cands = []
        k = rest.find(b"\x1b_G")
        if k >= 0:
            end = rest.find(b"\x1b\\", k)
            if end < 0:
                cands.append((k, None, None))
            else:
                cands.append((k, end + 2, "apc"))
        for q, kind in ((b"\x1b[14t", "14t"), (b"\x1b[c", "da1")):
            k = rest.find(q)
            if k >= 0:
                cands.append((k, k + len(q), kind))
        if not cands:
            scanned = max(scanned, len(out) - 8)
            return
        k, end, kind = min(cands)
        if end is None:          # a command not yet complete: wait for it
            scanned += k
            return
        body = bytes(rest[k:end])
        scanned += end
        reply = b""
        if kind == "apc" and b"a=q" in body and a.reply == "kitty":
            reply = b"\x1b_Gi=31;OK\x1b\\"
        elif kind == "14t" and a.reply != "silent" and pxw:
            reply = b"\x1b[4;%d;%dt" % (pxh, pxw)
        elif kind == "da1" and a.reply != "silent":
            reply = unescape(a.typed)
            reply += b"\x1b[?62;4;6;22c" if a.reply == "sixel" else b"\x1b[?62;6;22c"
        if reply:
            os.write(fd, reply)


def pump(timeout):
    global status
    r, _, _ = select.select([fd], [], [], timeout)
    if r:
        try:
            data = os.read(fd, 65536)
        except OSError:
            data = b""
        if not data:
            if status is None:
                status = os.waitpid(pid, 0)[1]
            return False
        out.extend(data)
        answer()
    return True


def fail(why):
    save()
    print("faketerm: " + why, file=sys.stderr)
    sys.exit(1)


def save():
    with open(a.record, "wb") as f:
        f.write(out)
    with open(a.marks, "w") as f:
        for name, at in marks:
            f.write(f"{name} {at}\n")


for step in a.step:
    kind, _, arg = step.partition(":")
    deadline = time.time() + 10
    if kind in ("wait", "waitn"):
        count = 1
        if kind == "waitn":
            count, _, arg = arg.partition(":")
            count = int(count)
        want = unescape(arg)
        while out[mark:].count(want) < count:
            if time.time() > deadline or not pump(0.05) and status is not None:
                fail(f"never saw {arg!r}")
    elif kind == "send":
        os.write(fd, unescape(arg))
    elif kind == "mark":
        while pump(0.02):       # take what is already on its way
            if not select.select([fd], [], [], 0)[0]:
                break
        mark = len(out)
        marks.append((arg, mark))
    elif kind == "resize":
        size, _, px = arg.partition(":")
        cols, rows = (int(v) for v in size.split("x"))
        pxw, pxh = (int(v) for v in px.split("x")) if px else (0, 0)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, pxw, pxh))
    elif kind == "sleep":
        end = time.time() + float(arg)
        while time.time() < end:
            pump(0.02)
    elif kind == "exit":
        while status is None:
            if time.time() > deadline:
                fail("the program did not end")
            pump(0.05)
        marks.append(("exit", os.waitstatus_to_exitcode(status)))
    else:
        fail(f"unknown step {step!r}")
save()
