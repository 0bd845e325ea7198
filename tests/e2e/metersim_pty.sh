#!/usr/bin/env bash
# glytab-metersim over its pty, seen by a small client of its own (no part
# of the program): the idle text twice a second, the clock commands, whole
# dumps of both models with every checksum and the count checked, the
# device opened again, a speed mismatch, a clean end on SIGTERM, and the
# command line's help, version and refusals.
set -euo pipefail
source "$(dirname "$0")/lib/e2e.bash"
e2e_init "$1" metersim

cat > "$E2E_DIR/client.py" <<'PY'
import os, select, sys, termios, time, tty

def open_line(path, baud=termios.B9600):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    a = termios.tcgetattr(fd)
    a[4] = a[5] = baud
    termios.tcsetattr(fd, termios.TCSANOW, a)
    termios.tcflush(fd, termios.TCIFLUSH)
    return fd

class Reader:
    def __init__(self, fd):
        self.fd, self.buf = fd, b""
    def line(self, timeout):
        """The next line ended by CR LF (without it), or None at the timeout."""
        end = time.time() + timeout
        while b"\r\n" not in self.buf:
            left = end - time.time()
            if left <= 0:
                return None
            r, _, _ = select.select([self.fd], [], [], left)
            if r:
                self.buf += os.read(self.fd, 4096)
        l, self.buf = self.buf.split(b"\r\n", 1)
        return l.decode("latin-1")

def fail(msg):
    print("client: " + msg)
    sys.exit(1)

def is_idle(l, model):
    if model == "onetouch":
        return l in ("INSERT", "INSERT.", "INSER. ", "IN    ", "INSIRA", "SATTIN", "EINLEG", ")))   ")
    return len(l) > 8 and l[0] in "0123" and l[1:5] == ',"",' and l[5] in "01234567" and l[6:8] == ',"'

def cksum(line):
    s = 0
    for ch in line[:-5].encode("latin-1"):
        s = (s + (ch - 256 if ch >= 128 else ch)) & 0xFFFF
    return "%04X" % s

def sync(rd, model):
    """Waits for an idle line, then sends nothing until it has ended."""
    for _ in range(10):
        l = rd.line(2)
        if l is not None and is_idle(l, model):
            return
    fail("no idle text")

def command(fd, rd, model, cmd, timeout=3):
    """Sends cmd after an idle line; returns the reply lines before the next idle line."""
    sync(rd, model)
    os.write(fd, cmd.encode() + b"\r")
    out = []
    while True:
        l = rd.line(timeout)
        if l is None or is_idle(l, model):
            return out
        out.append(l)

def check_dump(lines, letter):
    if not lines:
        fail("no dump")
    hdr = lines[0]
    if not hdr.startswith(letter + " "):
        fail("header: " + hdr)
    count = int(hdr[2:hdr.index(",")])
    if count != len(lines) - 1:
        fail("header says %d records, %d came" % (count, len(lines) - 1))
    for l in lines:
        if l[0] != letter or l[-5] != " " or l[-4:].upper() != cksum(l):
            fail("checksum of: " + l + " (computed " + cksum(l) + ")")
    if len(lines) > 1 and lines[1].count('"') != 8:
        fail("record: " + lines[1])
    return count

def main():
    path, model, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    if mode == "garbled":
        fd = open_line(path, termios.B2400)
        end, data = time.time() + 1.5, b""
        while time.time() < end:
            r, _, _ = select.select([fd], [], [], 0.1)
            if r:
                data += os.read(fd, 4096)
        if not data or any(b < 0x80 for b in data):
            fail("at 2400 baud expected only garbled bytes, got %r" % data[:40])
        print("garbled bytes:", len(data))
        return
    fd = open_line(path)
    rd = Reader(fd)
    letter = "I" if model == "profile" else "P"
    if mode == "idle":
        starts = []
        while len(starts) < 5:
            l = rd.line(3)
            if l is None:
                fail("idle text stopped after %d lines" % len(starts))
            if not is_idle(l, model):
                fail("not an idle line: %r" % l)
            starts.append(time.time())
        gaps = [b - a for a, b in zip(starts, starts[1:])]
        if not all(0.35 < g < 0.65 for g in gaps):
            fail("idle gaps %r" % gaps)
        print("idle lines every %.2f s" % (sum(gaps) / len(gaps)))
    elif mode == "session":
        r = command(fd, rd, model, "DMF")
        if len(r) != 1 or not r[0].startswith('F "SAT","03/30/96"," 8:3'):
            fail("DMF: %r" % r)
        print("DMF:", r[0])
        t0 = time.time()
        d = command(fd, rd, model, "DMP" if model == "onetouch" else "DMI", 5)
        took = time.time() - t0
        n = check_dump(d, letter)
        chars = sum(len(l) + 2 for l in d)
        if took < chars * 10 / 9600 * 0.95:
            fail("dump of %d characters in %.2f s: faster than 9600 baud" % (chars, took))
        print("dump: %d records, %d characters in %.2f s, checksums right" % (n, chars, took))
        r = command(fd, rd, model, "DM?", 1)
        if model == "onetouch":
            if r:
                fail("a One Touch II answered DM?: %r" % r)
        elif r != ["?V2.11 03/15/95"]:
            fail("DM?: %r" % r)
        if model == "profile":
            r = command(fd, rd, model, "DMS?")
            if len(r) != 1 or not r[0].startswith("S?,B0,C1,"):
                fail("DMS?: %r" % r)
            r = command(fd, rd, model, "DMT01/05/96 08:05:00")
            if len(r) != 1 or not r[0].startswith('T "'):
                fail("DMT: %r" % r)
            r = command(fd, rd, model, "DMF")
            if len(r) != 1 or '"01/05/96"," 8:05:0' not in r[0]:
                fail("DMF after DMT: %r" % r)
            r = command(fd, rd, model, "DMZ")
            if r != ["Z 005A"]:
                fail("DMZ: %r" % r)
            d = command(fd, rd, model, "DMI")
            if check_dump(d, letter) != 0:
                fail("records left after DMZ")
    os.close(fd)

main()
PY

client() { python3 "$E2E_DIR/client.py" "$E2E_PTY" "$@" || e2e_fail "client: $*"; }

# One Touch II: idle text, clock, dump; the device opened a second time.
e2e_sim_start --model onetouch
[ "$(head -n1 "$E2E_DIR/sim.out")" = "$(readlink "$E2E_PTY")" ] || e2e_fail "printed pty differs from the link"
client onetouch idle
client onetouch session
client onetouch idle
e2e_wait_log "cmd: DMF"
e2e_wait_log "cmd: DMP"
e2e_wait_log "note: dump P: 49 of 49 records sent"

# The program's speed differs from the meter's: nothing but garbage.
client onetouch garbled

# SIGTERM: status 0 and the link removed.
kill -TERM "$E2E_SIMPID"
wait "$E2E_SIMPID" || e2e_fail "the simulator ended with status $?"
E2E_SIMPID=""
[ -e "$E2E_DIR/meter" ] && e2e_fail "the link stayed after SIGTERM"
e2e_wait_log "note: ending on signal 15"

# Profile: its own commands, setting the clock, zeroing.
rm -f "$E2E_DIR/sim.log"
e2e_sim_start --model profile
client profile idle
client profile session
e2e_wait_log "cmd: DMT01/05/96 08:05:00"
e2e_wait_log "note: clock set to 01/05/96 08:05:00"
e2e_wait_log "note: datalog zeroed (56 readings erased)"

# A readings file and a Profile dump in other formats than its display.
cat > "$E2E_DIR/readings.txt" <<'R'
# two readings
1996-03-29 07:10 glucose 126 1
1996-03-29 07:10 insulin 12 1
R
e2e_sim_stop
e2e_sim_start --model profile --readings "$E2E_DIR/readings.txt" --dump-units mmol --dump-time 24
cat > "$E2E_DIR/fmt.py" <<'PY'
import os, sys
exec(open(os.path.join(os.path.dirname(sys.argv[0]), "client.py")).read().replace("\nmain()\n", "\n"))
fd = open_line(sys.argv[1]); rd = Reader(fd)
d = command(fd, rd, "profile", "DMI")
check_dump(d, "I")
if '"MMOL/L"' not in d[0] or '"24:00 "' not in d[0]:
    fail("header formats: " + d[0])
if not d[1].startswith('I "FRI","03/29/96","07:10:00   ","I  12 ", 01') or not d[2].startswith('I "FRI","03/29/96","07:10:00   ","MM 7.0 ", 01'):
    fail("records: %r" % d[1:])
print("readings file:", d[1], "|", d[2])
PY
python3 "$E2E_DIR/fmt.py" "$E2E_PTY" || e2e_fail "readings file dump"
e2e_sim_stop

# The command line: help and version on standard output with status 0; a
# number past its bound or readings that are not a regular file refused at
# once, with the reason on standard error (the timeout only catches a
# simulator that would serve, or hang on the FIFO, instead).
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$E2E_BUILD/CMakeCache.txt")"
mkfifo "$E2E_DIR/fifo"
cli() {
    local rc=$1 want=$2 got=0
    shift 2
    timeout 10 "$E2E_SIM" "$@" > "$E2E_DIR/cli.out" 2> "$E2E_DIR/cli.err" < /dev/null || got=$?
    [ "$got" = "$rc" ] || e2e_fail "$*: status $got, not $rc ($(head -c 300 "$E2E_DIR/cli.err"))"
    if [ "$rc" = 0 ]; then
        grep -qxF -- "$want" "$E2E_DIR/cli.out" || e2e_fail "$*: no \"$want\" on stdout"
        [ -s "$E2E_DIR/cli.err" ] && e2e_fail "$*: wrote to stderr"
    else
        grep -qF -- "glytab-metersim: $want" "$E2E_DIR/cli.err" || e2e_fail "$*: no \"$want\" on stderr"
        [ -s "$E2E_DIR/cli.out" ] && e2e_fail "$*: wrote to stdout"
    fi
    return 0
}
cli 0 "usage: glytab-metersim [options]" --help
cli 0 "glytab-metersim $version" --version
cli 1 "bad value for --fault: count=99999999999" --fault count=99999999999
cli 1 "bad value for --fault: unplug=1,4294967297" --fault unplug=1,4294967297
cli 1 "bad value for --dump-time: 99999999999" --model profile --dump-time 99999999999
cli 1 "bad value for --clock: 4294967299/30/96 08:30:00" --clock '4294967299/30/96 08:30:00'
cli 1 "$E2E_DIR/fifo: not a regular file" --readings "$E2E_DIR/fifo"
e2e_pass
