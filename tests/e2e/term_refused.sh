#!/usr/bin/env bash
# Terminals the program cannot drive are refused before anything is drawn:
# on a pty of its own, with TERM dumb, unknown or unset, the program writes
# its one line to stderr, nothing at all to the terminal, and ends with 1.
set -euo pipefail
build="$(cd "$1" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "$0")/lib/home.bash"
own_home "$tmp/own"
ln -s "$build/glytab" "$tmp/glytab"
cd "$tmp"
python3 - <<'PY'
import os, select, subprocess, sys

cases = [
    ("dumb", 'the terminal "dumb" cannot move the cursor'),
    ("glytab-no-such-terminal", 'the terminal type "glytab-no-such-terminal" is unknown'),
    (None, "TERM is not set"),
]
failed = False
for term, why in cases:
    master, slave = os.openpty()
    env = dict(os.environ)
    env.pop("TERM", None)
    if term is not None:
        env["TERM"] = term
    p = subprocess.Popen(["./glytab"], stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=env)
    os.close(slave)
    try:
        err = p.communicate(timeout=10)[1].decode("latin-1")
    except subprocess.TimeoutExpired:
        p.kill()
        err = p.communicate()[1].decode("latin-1") + " (still running after 10 s)"
    status = p.returncode
    drawn = b""
    while select.select([master], [], [], 0.2)[0]:
        try:
            data = os.read(master, 4096)
        except OSError:
            break
        if not data:
            break
        drawn += data
    os.close(master)
    want = "glytab: can't use the terminal: %s\n" % why
    if status != 1 or err != want or drawn:
        failed = True
        print("FAIL %s: status %d, stderr %r, terminal got %r" % (term, status, err, drawn))
    else:
        print("%s: refused" % term)
sys.exit(1 if failed else 0)
PY
echo PASS
