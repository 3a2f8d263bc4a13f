#!/usr/bin/python3
"""Figures of the real door process, each printed beside its goal.

    whole_process.py BUILD_DIR [--idle-seconds N] [--keys N]

The door runs as a BBS starts it: in a door folder of its own, node 1, the
caller on a pseudo-terminal named on line 7 of the node configuration, the
sysop's local view on a second pseudo-terminal. Measured:

- start-up to the first byte the caller receives;
- an idle node waiting at the main menu: wakeups a second (voluntary and
  involuntary context switches, /proc/<pid>/status) and the share of one core
  it uses (/proc/<pid>/stat, and /proc/<pid>/schedstat where the kernel keeps
  it, for a resolution finer than a clock tick);
- key-to-echo latency at the line editor (the wall's message prompt), median
  and 99th percentile, beside the echo of a bare pseudo-terminal measured in
  the same run, key by key in turn;
- `qubix-rooms check` on the default zone set.
"""

import argparse
import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import termios
import time
import tty

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOCK_TICK = os.sysconf("SC_CLK_TCK")
CALLER = "Bench Caller"
ALIAS = "Bencher"


def today():
    return time.strftime("%m-%d-%Y")


def player_entry(name, alias):
    entry = name.ljust(20)[:20] + alias.ljust(20)[:20] + today() + "0"
    return entry.ljust(78).encode() + b"\0\0"


def lay_out_folder(folder, device):
    for name in ("QX.MOD", "DEFAULT.DAT"):
        shutil.copy(os.path.join(SOURCE_DIR, "data", name), os.path.join(folder, name))
    lines = ["node1/DOOR.SYS", "N81", "0", "0", "0", "0", device]
    with open(os.path.join(folder, "QUBIX.1"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())
    drop = [""] * 52
    drop[0], drop[1], drop[9], drop[18], drop[19] = "COM1:", "38400", CALLER, "60", "GR"
    os.makedirs(os.path.join(folder, "node1"), exist_ok=True)
    with open(os.path.join(folder, "node1", "DOOR.SYS"), "wb") as f:
        f.write(("\r\n".join(drop) + "\r\n").encode())
    # A known caller, and today's daily event already run: the visit goes
    # straight from the title to the main menu.
    with open(os.path.join(folder, "PLAYERS.DAT"), "wb") as f:
        f.write(player_entry(CALLER, ALIAS))
    with open(os.path.join(folder, "TheDate.Dat"), "wb") as f:
        f.write((today() + "\r\n").encode())


class Door:
    """One door process with its caller and sysop terminals."""

    def __init__(self, build, view=True):
        """view: the sysop's view on a terminal; else no local terminal."""
        self.folder = tempfile.mkdtemp(prefix="qubix-bench-")
        self.caller, caller_slave = pty.openpty()
        tty.setraw(self.caller)
        lay_out_folder(self.folder, os.ttyname(caller_slave))
        self.sysop, sysop_slave = pty.openpty()
        import fcntl
        import struct
        fcntl.ioctl(sysop_slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        local = sysop_slave if view else subprocess.DEVNULL
        self.started = time.perf_counter()
        self.proc = subprocess.Popen([os.path.join(build, "qubix"), "N1"], cwd=self.folder,
                                     stdin=local, stdout=local,
                                     stderr=subprocess.DEVNULL, env=env, start_new_session=True)
        os.close(caller_slave)
        os.close(sysop_slave)
        self.received = bytearray()

    def pump(self, timeout):
        """Reads both terminals; True when the caller got bytes."""
        got = False
        ready, _, _ = select.select([self.caller, self.sysop], [], [], timeout)
        for fd in ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                continue
            if fd == self.caller and data:
                self.received += data
                got = True
        return got

    def first_byte(self, timeout=10.0):
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            ready, _, _ = select.select([self.caller], [], [], deadline - time.perf_counter())
            if ready:
                at = time.perf_counter()
                try:
                    data = os.read(self.caller, 65536)
                except OSError:
                    continue
                if data:
                    self.received += data
                    return at - self.started
        raise RuntimeError("the door sent nothing")

    def settle(self, quiet=0.4, timeout=10.0):
        deadline = time.monotonic() + timeout
        last = time.monotonic()
        while time.monotonic() < deadline:
            if self.pump(0.05):
                last = time.monotonic()
            elif time.monotonic() - last >= quiet:
                return
            if self.proc.poll() is not None:
                raise RuntimeError("the door ended (status %s)" % self.proc.returncode)

    def key(self, data, quiet=0.4):
        os.write(self.caller, data)
        self.settle(quiet)

    def to_main_menu(self):
        self.settle(0.5)
        self.key(b" ")  # start screen
        self.key(b" ")  # title
        if b"Q" not in self.received:
            raise RuntimeError("no main menu")

    def close(self):
        if self.proc.poll() is None:
            os.write(self.caller, b"Q")
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, 9)
                self.proc.wait()
        for fd in (self.caller, self.sysop):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)


def process_counters(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    switches = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                key, value = line.split(":")
                switches[key] = int(value)
    runtime_ns = None
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            runtime_ns = int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        pass
    return ticks, switches["voluntary_ctxt_switches"], switches["nonvoluntary_ctxt_switches"], runtime_ns


def idle_figures(pid, seconds, pump):
    """Wakeups a second and share of one core of a process left alone."""
    before = process_counters(pid)
    t0 = time.monotonic()
    while time.monotonic() - t0 < seconds:
        pump(seconds - (time.monotonic() - t0))
    elapsed = time.monotonic() - t0
    after = process_counters(pid)
    vol, invol = after[1] - before[1], after[2] - before[2]
    ticks = (after[0] - before[0]) / CLOCK_TICK / elapsed * 100
    if after[3] is not None:
        cpu, source = (after[3] - before[3]) / 1e9 / elapsed * 100, "schedstat"
    else:
        cpu, source = ticks, "stat"
    return (vol + invol) / elapsed, vol, invol, cpu, source, ticks


def idle_door(build, seconds, view):
    door = Door(build, view)
    try:
        door.to_main_menu()
        time.sleep(1.0)
        return idle_figures(door.proc.pid, seconds, door.pump)
    finally:
        door.close()


def percentile(values, p):
    ordered = sorted(values)
    k = max(0, min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1)))))
    return ordered[k]


def echo_time(write_fd, read_fd, data, timeout=2.0):
    """Seconds from writing data to the first bytes coming back, and them."""
    start = time.perf_counter()
    os.write(write_fd, data)
    ready, _, _ = select.select([read_fd], [], [], timeout)
    at = time.perf_counter()
    if not ready:
        raise RuntimeError("no echo of %r" % data)
    return at - start, os.read(read_fd, 4096)


def drain(fds, quiet=0.02):
    """Reads the terminals until they stay quiet for that long."""
    while True:
        ready, _, _ = select.select(fds, [], [], quiet)
        if not ready:
            return
        for fd in ready:
            try:
                os.read(fd, 65536)
            except OSError:
                return


def report(name, value, goal, ok):
    print("%-44s %-24s goal: %-28s %s" % (name, value, goal, "met" if ok else "MISSED"))
    return ok


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--idle-seconds", type=float, default=30.0)
    parser.add_argument("--keys", type=int, default=400)
    parser.add_argument("--starts", type=int, default=5)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    results = []

    # Start-up to the first screen byte, several starts.
    starts = []
    for _ in range(args.starts):
        door = Door(build)
        try:
            starts.append(door.first_byte())
        finally:
            door.close()
    start_ms = statistics.median(starts) * 1000
    results.append(report("start-up to first screen byte (median)", "%.1f ms" % start_ms,
                          "< 100 ms", start_ms < 100))

    # Idle at the main menu: the terminals are read only when they have
    # bytes, so the door is left alone.
    wakeups, vol, invol, cpu, source, ticks = idle_door(build, args.idle_seconds, True)
    results.append(report("idle at main menu: wakeups a second",
                          "%.2f (%d vol, %d invol)" % (wakeups, vol, invol), "<= 2", wakeups <= 2))
    results.append(report("idle at main menu: share of one core",
                          "%.4f %% (%s; stat %.3f %%)" % (cpu, source, ticks), "< 0.02 %",
                          cpu < 0.02))
    # Beside it: the same door with no local terminal, and a process that
    # only wakes once a second.
    wakeups, vol, invol, cpu, source, ticks = idle_door(build, args.idle_seconds, False)
    print("  for comparison, no local terminal:        %.2f wakeups a second, %.4f %% of a core"
          % (wakeups, cpu))
    floor = subprocess.Popen([os.path.join(build, "qubix-bench-floor"), "tick",
                              str(int(args.idle_seconds) + 3)])
    time.sleep(1.0)
    wakeups, vol, invol, cpu, source, ticks = idle_figures(floor.pid, args.idle_seconds - 2,
                                                           time.sleep)
    floor.wait()
    print("  for comparison, a process that only wakes: %.2f wakeups a second, %.4f %% of a core"
          % (wakeups, cpu))

    door = Door(build)
    floor_master, floor_slave = pty.openpty()
    tty.setraw(floor_master)
    floor = subprocess.Popen([os.path.join(build, "qubix-bench-floor"), "echo",
                              os.ttyname(floor_slave)])
    os.close(floor_slave)
    try:
        door.to_main_menu()
        # Key-to-echo at the wall's message prompt.
        door.key(b"W", 0.5)
        door.key(b"A", 0.5)
        drain([door.caller, door.sysop])
        bare_master, bare_slave = pty.openpty()
        attrs = termios.tcgetattr(bare_slave)
        # Byte by byte, and the line discipline echoes what the master writes.
        attrs[3] = (attrs[3] & ~termios.ICANON) | termios.ECHO
        attrs[6][termios.VMIN], attrs[6][termios.VTIME] = 1, 0
        termios.tcsetattr(bare_slave, termios.TCSANOW, attrs)
        door_times, bare_times, floor_times = [], [], []

        def bare_echo():
            t, _ = echo_time(bare_master, bare_master, b"k")
            drain([bare_master], 0.0)
            os.read(bare_slave, 64)  # the slave side's copy, so its buffer stays empty
            return t

        def floor_echo():
            t, _ = echo_time(floor_master, floor_master, b"k")
            drain([floor_master], 0.0)
            return t

        def door_echo(i):
            t, _ = echo_time(door.caller, door.caller, b"x" if i % 2 == 0 else b"\b")
            # The sysop's view is read as a terminal would, or the door would
            # block writing it.
            drain([door.caller, door.sysop], 0.005)
            return t

        # How fast a process answers depends on how long the processors have
        # been idle before (a processor that has just been busy wakes sooner),
        # so each of the three is measured after the same quiet pause, and
        # the three take turns at going first.
        measures = [(bare_times, lambda i: bare_echo()), (floor_times, lambda i: floor_echo()),
                    (door_times, door_echo)]
        for i in range(args.keys):
            for k in range(3):
                times, measure = measures[(i + k) % 3]
                time.sleep(0.005)
                times.append(measure(i))
        os.close(bare_master)
        os.close(bare_slave)
        door.key(b"\r", 0.3)  # an empty message: nothing is written
        door.key(b"Q", 0.3)
        for label, p in (("median", 50), ("99th percentile", 99)):
            d = percentile(door_times, p) * 1000
            b = percentile(bare_times, p) * 1000
            results.append(report("key-to-echo %s (pty alone)" % label,
                                  "%.3f ms (%.3f ms)" % (d, b),
                                  "within 0.1 ms of the pty", d - b <= 0.1))
        print("  for comparison, a process that only echoes: median %.3f ms, 99th percentile %.3f ms"
              % (percentile(floor_times, 50) * 1000, percentile(floor_times, 99) * 1000))
    finally:
        door.close()
        floor.kill()
        floor.wait()
        os.close(floor_master)

    # The room tool's check of the default zone set.
    times = []
    for _ in range(5):
        t = time.perf_counter()
        subprocess.run([os.path.join(build, "qubix-rooms"), "check",
                        os.path.join(SOURCE_DIR, "data", "DEFAULT.DAT")],
                       stdout=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - t)
    check_ms = statistics.median(times) * 1000
    results.append(report("qubix-rooms check data/DEFAULT.DAT (median)", "%.1f ms" % check_ms,
                          "well under 1 s (< 250 ms)", check_ms < 250))

    print("whole process: %d goals met, %d missed" % (sum(results), len(results) - sum(results)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
