#!/usr/bin/env python3
"""Runs build/glytab on an 80x25 pty against the simulated meter and prints
the run-time rows of the benchmark table (tab-separated: name, figure, note).

Usage: drive.py BUILD_DIR [--secs S] [--runs N] [--only PART,...]
Parts: startup, idle, download, memory.

CPU time and wakeups come from /proc/PID/schedstat (time on the CPU in ns,
times the task was scheduled in); system calls from `perf stat` counting
raw_syscalls:sys_enter, else `strace -c`.
"""
import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

MENU = b"Zero the meter datalog"


class Pty:
    """A program on a pty of 80x25 whose output is read and kept."""

    def __init__(self, argv, cwd, env):
        self.out = b""
        self.t0 = time.monotonic()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.pid, self.fd = pid, fd
        self.status = None
        self.mark = 0           # output read since the last keys sent

    def pump(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if r:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                return False
            self.out += data
        return True

    def wait_for(self, text, secs=15.0):
        """Seconds from the start until text was read since the last keys."""
        end = time.monotonic() + secs
        while time.monotonic() < end:
            if text in self.out[self.mark:]:
                return time.monotonic() - self.t0
            if not self.pump(0.002):
                break
        raise RuntimeError("never saw %r; last output %r" % (text, self.out[-300:]))

    def drain(self, secs):
        end = time.monotonic() + secs
        while time.monotonic() < end:
            if not self.pump(min(0.05, max(0.0, end - time.monotonic()))):
                break

    def keys(self, data, settle=0.3):
        self.mark = len(self.out)
        os.write(self.fd, data)
        self.drain(settle)

    def finish(self, keys=b"\x1b\x1b\x1b\x1b", secs=5.0):
        try:
            os.write(self.fd, keys)
        except OSError:
            pass
        end = time.monotonic() + secs
        while time.monotonic() < end:
            p, st = os.waitpid(self.pid, os.WNOHANG)
            if p == self.pid:
                self.status = st
                break
            self.pump(0.02)
        else:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def schedstat(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        ns, _wait, runs = f.read().split()[:3]
    return int(ns), int(runs)


def status_field(pid, name):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


SIMS = []


class Sim:
    def __init__(self, build, tmp, *opts):
        self.link = os.path.join(tmp, "meter")
        self.log = os.path.join(tmp, "sim.log")
        if os.path.lexists(self.link):
            os.unlink(self.link)
        open(self.log, "w").close()
        self.p = subprocess.Popen(
            [os.path.join(build, "glytab-metersim"), "--pty-link", self.link, "--log", self.log,
             "--clock", "03/30/96 08:30:00", *opts],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        SIMS.append(self.p)
        for _ in range(200):
            if os.path.lexists(self.link):
                return
            time.sleep(0.01)
        raise RuntimeError("the simulator made no pty")

    def log_has(self, text):
        with open(self.log, "rb") as f:
            return text in f.read()

    def stop(self):
        self.p.terminate()
        self.p.wait()


def env_for(tmp, com=None):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color",
           "HOME": tmp, "LANG": "C.UTF-8"}
    if com:
        env["GLYTAB_COM1"] = com
    return env


def row(name, figure, note=""):
    print("%s\t%s\t%s" % (name, figure, note), flush=True)


def startup(build, runs):
    tmp = tempfile.mkdtemp()
    try:
        times = {}
        for label, prog in (("glytab", os.path.join(build, "glytab")),
                            ("curses", os.path.join(build, "bench-trivial-curses"))):
            t = []
            for _ in range(runs):
                p = Pty([prog], tmp, env_for(tmp))
                t.append(p.wait_for(MENU))
                p.finish()
            times[label] = statistics.median(t)
        row("start-up to the drawn menu", "%.1f ms" % (1000 * times["glytab"]),
            "median of %d; %.2fx a trivial curses program (%.1f ms)"
            % (runs, times["glytab"] / times["curses"], 1000 * times["curses"]))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def measure(pid, secs):
    ns0, r0 = schedstat(pid)
    time.sleep(secs)
    ns1, r1 = schedstat(pid)
    return (r1 - r0) / secs, 100.0 * (ns1 - ns0) / (secs * 1e9)


def idle_state(p, secs):
    # the pty's output is drained meanwhile so the program never blocks on it
    ns0, r0 = schedstat(p.pid)
    p.drain(secs)
    ns1, r1 = schedstat(p.pid)
    return (r1 - r0) / secs, 100.0 * (ns1 - ns0) / (secs * 1e9)


def idle(build, secs):
    glytab = os.path.join(build, "glytab")
    tmp = tempfile.mkdtemp()

    def show(name, p, extra=""):
        w, c = idle_state(p, secs)
        row("waiting: " + name, "%.2f wakeups/s, %.3f %% CPU" % (w, c), "over %g s%s" % (secs, extra))

    try:
        p = Pty([glytab], tmp, env_for(tmp))
        p.wait_for(MENU)
        show("main menu", p)
        p.finish()

        sim = Sim(build, tmp, "--fault", "silent")
        p = Pty([glytab], tmp, env_for(tmp, sim.link))
        p.wait_for(MENU)
        p.keys(b"t")
        p.keys(b"r")
        p.wait_for(b"Waiting on meter")
        show("a silent meter (the wait screen)", p)
        p.keys(b"\x1b")
        p.keys(b"\x1b")
        p.wait_for(MENU)
        show("main menu, port open, meter silent", p)
        p.keys(b"c")
        p.wait_for(b"Communications parameters")
        show("communications menu, port open", p)
        p.finish()
        sim.stop()

        sim = Sim(build, tmp)
        p = Pty([glytab], tmp, env_for(tmp, sim.link))
        p.wait_for(MENU)
        p.keys(b"t")
        p.keys(b"r")
        p.wait_for(b"any key to exit", 20)
        p.keys(b" ")
        p.keys(b"\x1b")
        p.wait_for(MENU)
        time.sleep(0.5)
        show("main menu, the meter's idle text arriving", p, "; 2 idle lines a second")
        p.finish()
        sim.stop()

        # a Profile asked for, a One Touch II answering: the wait reads and
        # passes over every idle line
        sim = Sim(build, tmp)
        p = Pty([glytab, "-m", "profile"], tmp, env_for(tmp, sim.link))
        p.wait_for(MENU)
        p.keys(b"t")
        p.keys(b"r")
        p.wait_for(b"Waiting on meter")
        show("the wait screen reading the other model's idle text", p, "; 2 idle lines a second")
        p.finish()
        sim.stop()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def readings(path, n):
    with open(path, "w") as f:
        for i in range(n):
            f.write("1996-03-%02d %02d:%02d GLUCOSE %d %d\n"
                    % (1 + i // 100, 6 + i % 100 // 10, i % 60, 80 + i % 200, i % 16))


def line_bytes(dmp):
    n = 0
    with open(dmp, "rb") as f:
        for i, l in enumerate(f.read().split(b"\r\n")):
            if not l:
                continue
            # header: "P" + text + CR LF; records: "P " + text + CR LF
            n += len(l) + (3 if i == 0 else 4)
    return n


def syscall_counter(pid):
    """Starts counting the system calls of pid; the returned function takes
    the window (monotonic start, end) and gives (calls in it, how)."""
    if shutil.which("perf"):
        out = tempfile.NamedTemporaryFile(delete=False).name
        pr = subprocess.Popen(["perf", "stat", "-I", "20", "-x", ",", "-e", "raw_syscalls:sys_enter",
                               "-p", str(pid), "-o", out], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        started = time.monotonic()
        time.sleep(0.3)

        def stop(t0, t1):
            pr.send_signal(signal.SIGINT)
            pr.wait()
            with open(out) as f:
                text = f.read()
            os.unlink(out)
            # 20 ms intervals stamped at their end, from perf's start
            calls = 0
            for m in re.finditer(r"^\s*([\d.]+),(\d+),", text, re.M):
                end = started + float(m.group(1))
                if t0 < end <= t1 + 0.02:
                    calls += int(m.group(2))
            return calls, "perf stat (20 ms intervals)"
        return stop
    out = tempfile.NamedTemporaryFile(delete=False).name
    pr = subprocess.Popen(["strace", "-c", "-f", "-o", out, "-p", str(pid)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)

    def stop(t0, t1):
        pr.send_signal(signal.SIGINT)
        pr.wait()
        with open(out) as f:
            text = f.read()
        os.unlink(out)
        m = re.search(r"^\s*100\.00\s+\S+\s+\S+\s+(\d+)", text, re.M)
        return (int(m.group(1)) if m else -1), "strace -c (from the Enter key on)"
    return stop


def download(build, baud, count_syscalls=False):
    """One 255-record download: (seconds, line seconds, bytes, cpu ns, syscalls, peak KB)."""
    tmp = tempfile.mkdtemp()
    try:
        readings(os.path.join(tmp, "many.txt"), 255)
        sim = Sim(build, tmp, "--model", "onetouch", "--speed", str(baud),
                  "--readings", os.path.join(tmp, "many.txt"))
        if baud != 9600:
            with open(os.path.join(tmp, "glytab.cf"), "w") as f:
                f.write("baudrate=%d\r\n" % baud)
        p = Pty([os.path.join(build, "glytab")], tmp, env_for(tmp, sim.link))
        p.wait_for(MENU)
        p.keys(b"d")
        p.wait_for(b"Read from file")
        p.keys(b"f")
        p.wait_for(b"Name?")
        p.keys(b"\x15many.dmp", 0.2)
        stop = syscall_counter(p.pid) if count_syscalls else None
        os.write(p.fd, b"\r")
        dmp = os.path.join(tmp, "many.dmp")
        end = time.monotonic() + 120
        t0 = ns0 = None
        while time.monotonic() < end:
            p.pump(0.001)
            if t0 is None and sim.log_has(b"cmd: DMP"):
                t0 = time.monotonic()
                ns0, _ = schedstat(p.pid)
            if os.path.exists(dmp):
                break
        t1 = time.monotonic()
        ns1, _ = schedstat(p.pid)
        sys_count = stop(t0 or t1, t1) if stop else None
        peak = status_field(p.pid, "VmHWM")
        if t0 is None or not os.path.exists(dmp):
            raise RuntimeError("the download did not finish")
        b = line_bytes(dmp)
        p.finish()
        sim.stop()
        return t1 - t0, b * 10.0 / baud, b, ns1 - ns0, sys_count, peak
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def downloads(build, runs):
    peak = 0
    for baud in (9600, 2400):
        res = [download(build, baud) for _ in range(runs)]
        ratios = sorted(r[0] / r[1] for r in res)
        peak = max([peak] + [r[5] for r in res])
        row("255-record download at %d" % baud, "%.4fx its line time" % statistics.median(ratios),
            "median of %d; line time %.2f s (%d bytes); range %.4f-%.4f"
            % (runs, res[0][1], res[0][2], ratios[0], ratios[-1]))
    r = download(build, 9600, True)
    took, _line, b, ns, (calls, how), pk = r
    peak = max(peak, pk)
    row("per received byte at 9600", "%.2f system calls, %.2f us CPU" % (calls / b, ns / 1000.0 / b),
        "%d bytes; from the dump command to the file; calls by %s, CPU from schedstat" % (b, how))
    row("peak memory (after a 255-record download)", "%d kB" % peak, "VmHWM")


def memory(build):
    tmp = tempfile.mkdtemp()
    try:
        p = Pty([os.path.join(build, "bench-trivial-curses")], tmp, env_for(tmp))
        p.wait_for(MENU)
        row("peak memory of the trivial curses program", "%d kB" % status_field(p.pid, "VmHWM"),
            "VmHWM")
        p.finish()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--secs", type=float, default=30)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--only", default="startup,idle,download,memory")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    parts = a.only.split(",")
    if "startup" in parts:
        startup(build, max(9, 3 * a.runs))
    if "idle" in parts:
        idle(build, a.secs)
    if "download" in parts:
        downloads(build, a.runs)
    if "memory" in parts:
        memory(build)


if __name__ == "__main__":
    try:
        sys.exit(main())
    finally:
        for sp in SIMS:
            if sp.poll() is None:
                sp.terminate()
                sp.wait()
