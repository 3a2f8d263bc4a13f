#!/usr/bin/python3
"""Figures of the real door process, each printed beside its goal.

    whole_process.py BUILD_DIR [--idle-seconds N] [--keys N] [--processes N]

The door runs as a BBS starts it: in a door folder of its own, node 1, the
caller on a pseudo-terminal named on line 7 of the node configuration, the
sysop's local view on a second pseudo-terminal. Measured:

- start-up to the first byte the caller receives;
- an idle node waiting at the main menu: wakeups a second (voluntary and
  involuntary context switches, /proc/<pid>/status) and the share of one core
  it uses (/proc/<pid>/schedstat where the kernel keeps it, else
  /proc/<pid>/stat), with the sysop's view and without a local terminal,
  beside a process that only wakes once a second and one that also writes a
  clock to a terminal, all four over the same seconds, three processes of
  each kind;
- the system calls from reading a key to the next sleep for the play screen
  and for a board draw (strace), with the writes to the caller's line;
- key-to-echo latency at the line editor (the wall's message prompt), median
  and 99th percentile, beside the echo of a bare pseudo-terminal and of a C
  process that only echoes, measured in the same run, key by key in turn,
  over three doors and three echo-only processes (and, for comparison,
  three echo-only processes with the short time slices the door asks for);
- `qubix-rooms check` on the default zone set.
"""

import argparse
import os
import pty
import re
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
        self.caller_device = os.ttyname(caller_slave)
        lay_out_folder(self.folder, self.caller_device)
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


def idle_side_by_side(build, seconds, processes):
    """Idle figures of the door with the sysop's view and without a local
    terminal, of a process that only wakes once a second and of one that also
    writes a clock to a terminal, all measured over the same seconds, so that
    the load of the machine weighs on all alike. Processes of one build differ
    by half their cost from one start to the next (where the scheduler places
    them), so there are several of each kind, and each figure is the mean of
    its kind."""
    floor = os.path.join(build, "qubix-bench-floor")
    kinds = ["door, view", "door, no local terminal", "wakes once a second", "wakes and writes a clock"]
    doors, procs, masters = [], [], []
    try:
        # The kinds are started in turn, forwards and then backwards, so that
        # none has all the first or all the last places.
        length = str(int(seconds) + 60)
        for i in range(processes):
            for kind in (kinds if i % 2 == 0 else kinds[::-1]):
                if kind in kinds[:2]:
                    door = Door(build, kind == kinds[0])
                    doors.append((kind, door))
                    door.to_main_menu()
                elif kind == kinds[2]:
                    procs.append((kind, subprocess.Popen([floor, "tick", length])))
                else:
                    master, slave = pty.openpty()
                    masters.append(master)
                    procs.append((kind, subprocess.Popen([floor, "view", length], stdout=slave)))
                    os.close(slave)
        time.sleep(1.0)
        pids = [(kind, door.proc.pid) for kind, door in doors] + [(kind, p.pid) for kind, p in procs]
        fds = masters + [fd for _, d in doors for fd in (d.caller, d.sysop)]
        # In rounds of about ten seconds: the load of a shared machine comes
        # and goes, and the median of the rounds is steadier than one long
        # window.
        rounds = max(1, int(round(seconds / 10.0)))
        samples = [[process_counters(pid) for _, pid in pids]]
        times = [time.monotonic()]
        for r in range(rounds):
            end = times[0] + seconds * (r + 1) / rounds
            while time.monotonic() < end:
                ready, _, _ = select.select(fds, [], [], max(0.0, end - time.monotonic()))
                for fd in ready:
                    try:
                        os.read(fd, 65536)
                    except OSError:
                        pass
            samples.append([process_counters(pid) for _, pid in pids])
            times.append(time.monotonic())
    finally:
        for _, p in procs:
            p.kill()
            p.wait()
        for _, door in doors:
            door.close()
        for master in masters:
            os.close(master)

    def share(b, a, elapsed):
        if a[3] is not None:
            return (a[3] - b[3]) / 1e9 / elapsed * 100
        return (a[0] - b[0]) / CLOCK_TICK / elapsed * 100

    def kind_share(kind, r):
        """The mean share of one core of a kind's processes in round r."""
        return statistics.mean(share(samples[r][i], samples[r + 1][i], times[r + 1] - times[r])
                               for i, (k, _) in enumerate(pids) if k == kind)

    figures = {}
    elapsed = times[-1] - times[0]
    for kind in kinds:
        members = [i for i, (k, _) in enumerate(pids) if k == kind]
        vol = sum(samples[-1][i][1] - samples[0][i][1] for i in members) / len(members)
        invol = sum(samples[-1][i][2] - samples[0][i][2] for i in members) / len(members)
        cpu = statistics.median(kind_share(kind, r) for r in range(len(times) - 1))
        figures[kind] = ((vol + invol) / elapsed, vol, invol, cpu)
    ratios = []
    for r in range(len(times) - 1):
        t = kind_share(kinds[2], r)
        ratios.append(kind_share(kinds[0], r) / t if t > 0 else float("inf"))
    figures["ratio"] = statistics.median(ratios)
    return figures


def traced_key(door, key, quiet=0.5):
    """System calls the door makes from reading a key to its next sleep: all
    of them, the writes, and the writes to the caller's line with their
    bytes."""
    caller_device = door.caller_device
    fds = set()
    for name in os.listdir("/proc/%d/fd" % door.proc.pid):
        try:
            if os.readlink("/proc/%d/fd/%s" % (door.proc.pid, name)) == caller_device:
                fds.add(int(name))
        except OSError:
            pass
    trace = tempfile.NamedTemporaryFile(prefix="qubix-trace-", delete=False)
    trace.close()
    tracer = subprocess.Popen(["strace", "-f", "-qq", "-e", "signal=none", "-o", trace.name,
                               "-p", str(door.proc.pid)], stderr=subprocess.DEVNULL)
    time.sleep(0.5)  # attached
    door.key(key, quiet)
    tracer.terminate()
    tracer.wait()
    calls = writes = caller_writes = caller_bytes = 0
    started = False
    with open(trace.name) as f:
        for line in f:
            text = line.split(None, 1)[1] if line[:1].isdigit() else line
            name = text.split("(", 1)[0]
            if not name or not name[0].isalpha() or name == "restart_syscall":
                continue
            # From the read of the key to the sleep that follows its answer.
            if not started:
                if not (name == "read" and int(text[5:].split(",", 1)[0]) in fds
                        and int(text.rsplit("=", 1)[1].split()[0]) > 0):
                    continue
                started = True
            calls += 1
            timeout = re.search(r"\], \d+, (-?\d+)", text) if name in ("poll", "epoll_wait") else None
            if timeout and timeout.group(1) != "0":
                break
            if name == "write":
                writes += 1
                fd = int(text[6:].split(",", 1)[0])
                if fd in fds:
                    caller_writes += 1
                    caller_bytes += int(text.rsplit("=", 1)[1].split()[0])
    os.unlink(trace.name)
    return calls, writes, caller_writes, caller_bytes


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
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--keys", type=int, default=600)
    parser.add_argument("--processes", type=int, default=3)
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
    # bytes, so the doors are left alone. The door with the sysop's view, the
    # door without a local terminal and the two reference processes are
    # measured over the same seconds.
    idle = idle_side_by_side(build, args.idle_seconds, args.processes)
    wakeups, vol, invol, cpu = idle["door, view"]
    tick = idle["wakes once a second"][3]
    ratio = idle["ratio"]
    results.append(report("idle at main menu: wakeups a second",
                          "%.2f (%.0f vol, %.0f invol)" % (wakeups, vol, invol), "<= 2", wakeups <= 2))
    results.append(report("idle at main menu: share of one core",
                          "%.4f %% (schedstat)" % cpu, "< 0.02 %", cpu < 0.02))
    results.append(report("idle with the view / a once-a-second process",
                          "%.2f x (%.4f %%)" % (ratio, tick), "<= 2 x, same run", ratio <= 2))
    for name in ("door, no local terminal", "wakes once a second", "wakes and writes a clock"):
        w, _, _, c = idle[name]
        print("  for comparison, %-26s %.2f wakeups a second, %.4f %% of a core (%.2f x)"
              % (name + ":", w, c, c / tick if tick else float("inf")))
    print("  %d processes of each kind, the mean of each kind" % args.processes)

    # System calls from reading a key to the next sleep: the play screen
    # (room 1 picked in the room chooser) and a board draw (a shift of zone A).
    door = Door(build)
    try:
        door.to_main_menu()
        door.key(b"B")
        door.key(b"A")
        for name, key in (("play screen", b"1"), ("board draw", b"a")):
            calls, writes, caller_writes, caller_bytes = traced_key(door, key)
            results.append(report("%s: system calls, writes (to the caller)" % name,
                                  "%d, %d (%d: %d bytes)" % (calls, writes, caller_writes, caller_bytes),
                                  "one write to the caller", caller_writes == 1))
    finally:
        door.close()

    # Key-to-echo at the wall's message prompt. A process answers sooner or
    # later by up to 0.02 ms from one start to the next (where the scheduler
    # places it and its terminal's worker), so several doors and several
    # echo-only processes are measured, each key by key in turn, and each
    # figure is the median over all their keys.
    doors, floors, short_floors = [], [], []
    try:
        for _ in range(args.processes):
            door = Door(build)
            doors.append(door)
            door.to_main_menu()
            door.key(b"W", 0.5)
            door.key(b"A", 0.5)
            drain([door.caller, door.sysop])
            for kind, group in (("echo", floors), ("echo-short", short_floors)):
                master, slave = pty.openpty()
                tty.setraw(master)
                group.append((master, subprocess.Popen([os.path.join(build, "qubix-bench-floor"),
                                                        kind, os.ttyname(slave)])))
                os.close(slave)
        bare_master, bare_slave = pty.openpty()
        attrs = termios.tcgetattr(bare_slave)
        # Byte by byte, and the line discipline echoes what the master writes.
        attrs[3] = (attrs[3] & ~termios.ICANON) | termios.ECHO
        attrs[6][termios.VMIN], attrs[6][termios.VTIME] = 1, 0
        termios.tcsetattr(bare_slave, termios.TCSANOW, attrs)
        door_times, bare_times, floor_times, short_times = [], [], [], []

        def bare_echo(i):
            t, _ = echo_time(bare_master, bare_master, b"k")
            drain([bare_master], 0.0)
            os.read(bare_slave, 64)  # the slave side's copy, so its buffer stays empty
            return t

        def floor_echo(master):
            def measure(i):
                t, _ = echo_time(master, master, b"k")
                drain([master], 0.0)
                return t
            return measure

        def door_echo(door):
            def measure(i):
                t, _ = echo_time(door.caller, door.caller, b"x" if i % 2 == 0 else b"\b")
                # The sysop's view is read as a terminal would, or the door
                # would block writing it.
                drain([door.caller, door.sysop], 0.005)
                return t
            return measure

        # How fast a process answers depends on how long the processors have
        # been idle before (a processor that has just been busy wakes sooner),
        # so each is measured after the same quiet pause, and they take turns
        # at going first.
        measures = [(bare_times, bare_echo)]
        measures += [(floor_times, floor_echo(master)) for master, _ in floors]
        measures += [(short_times, floor_echo(master)) for master, _ in short_floors]
        measures += [(door_times, door_echo(door)) for door in doors]
        for i in range(args.keys):
            for k in range(len(measures)):
                times, measure = measures[(i + k) % len(measures)]
                time.sleep(0.005)
                times.append(measure(i))
        os.close(bare_master)
        os.close(bare_slave)
        for door in doors:
            door.key(b"\r", 0.3)  # an empty message: nothing is written
            door.key(b"Q", 0.3)
        for label, p in (("median", 50), ("99th percentile", 99)):
            d = percentile(door_times, p) * 1000
            b = percentile(bare_times, p) * 1000
            e = percentile(floor_times, p) * 1000
            results.append(report("key-to-echo %s (pty alone)" % label,
                                  "%.3f ms (%.3f ms)" % (d, b),
                                  "within 0.1 ms of the pty", d - b <= 0.1))
            if p == 50:
                results.append(report("key-to-echo median (echo-only process)",
                                      "%.3f ms (%.3f ms)" % (d, e),
                                      "within 0.02 ms of it", d - e <= 0.02))
                print("  for comparison, an echo-only process with the door's short time slices: %.3f ms"
                      % (percentile(short_times, p) * 1000))
            else:
                print("  for comparison, the echo-only process's %s: %.3f ms" % (label, e))
        print("  %d doors and %d echo-only processes of each kind, %d keys each"
              % (len(doors), len(floors), args.keys))
    finally:
        for door in doors:
            door.close()
        for master, floor in floors + short_floors:
            floor.kill()
            floor.wait()
            os.close(master)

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
