"""Drives the real qubix binary the way a BBS, a caller and a sysop meet it.

The door runs in a temporary door folder with the installed data. The caller
sits on the master side of a pseudo-terminal named on line 7 of the node
configuration; every byte the caller receives is fed to an independent
terminal emulator (pyte) as a code page 437 terminal of 80 x 24 (or a UTF-8
one, for a node configured for UTF-8 callers). The door's
local view runs on a second pseudo-terminal, the sysop's terminal, read the
same way as UTF-8.
"""

import os
import pty
import select
import shutil
import signal
import subprocess
import tempfile
import time
import tty
import unittest

import pyte

SOURCE_DIR = os.environ.get("QUBIX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BINARY_DIR = os.environ.get("QUBIX_BINARY_DIR", os.path.join(SOURCE_DIR, "build-test"))
DOOR = os.path.join(BINARY_DIR, "qubix")
# The words that run a program of the build on this machine: empty for a
# native build, the emulator (qemu-user and its arguments) for a cross build.
EMULATOR = os.environ.get("QUBIX_EMULATOR", "").split()
WATCH = os.environ.get("QUBIX_E2E_WATCH") == "1"

# pyte's colour names, as PC colour numbers without and with bold.
_ANSI_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]
_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def command(program, *args):
    """The argument list that runs a program of the build."""
    return [*EMULATOR, program, *args]


def pc_colour(name, bold):
    """PC colour number 0..15 of a pyte foreground."""
    if name == "default":
        name = "white"
    if name.startswith("bright"):
        name, bold = name[len("bright"):], True
    if name not in _ANSI_NAMES:
        return -1
    return _ANSI_TO_PC[_ANSI_NAMES.index(name)] + (8 if bold else 0)


def pc_background(name):
    if name == "default":
        return 0
    if name.startswith("bright"):
        name = name[len("bright"):]
    return _ANSI_TO_PC[_ANSI_NAMES.index(name)] if name in _ANSI_NAMES else -1


class _Screen(pyte.Screen):
    """pyte's screen with the scroll-up and scroll-down sequences (CSI S and
    CSI T) that curses sends to xterm."""

    def scroll_up(self, count=None, *args, **kwargs):
        self._scroll(count, self.index)

    def scroll_down(self, count=None, *args, **kwargs):
        self._scroll(count, self.reverse_index)

    def _scroll(self, count, step):
        top, bottom = (self.margins.top, self.margins.bottom) if self.margins else (0, self.lines - 1)
        x, y = self.cursor.x, self.cursor.y
        self.cursor.y = bottom if step == self.index else top
        for _ in range(count or 1):
            step()
        self.cursor.x, self.cursor.y = x, y


class _Stream(pyte.Stream):
    csi = dict(pyte.Stream.csi, S="scroll_up", T="scroll_down")


class Terminal:
    """One side's terminal: a master descriptor and an emulated screen."""

    def __init__(self, fd, encoding, rows=24, columns=80):
        self.fd = fd
        self.encoding = encoding
        self.screen = _Screen(columns, rows)
        self.screen.write_process_input = self._reply
        self.stream = _Stream(self.screen)
        self.received = bytearray()
        self.closed = False
        self._pending = b""

    def _reply(self, text):
        # The emulator answers a device status request as a terminal would.
        try:
            os.write(self.fd, text.encode("ascii"))
        except OSError:
            pass

    def feed(self, data):
        self.received += data
        if self.encoding == "cp437":
            self.stream.feed(data.decode("cp437"))
        else:
            data = self._pending + data
            try:
                text = data.decode("utf-8")
                self._pending = b""
            except UnicodeDecodeError as err:
                text = data[: err.start].decode("utf-8")
                self._pending = data[err.start:]
            self.stream.feed(text)

    def pump(self, timeout=0.0):
        """Reads what is there (waiting up to timeout for the first bytes)."""
        got = False
        while not self.closed:
            ready, _, _ = select.select([self.fd], [], [], timeout)
            if not ready:
                break
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                # EIO: no process has the other side open (yet, or any
                # more); the door's exit is watched separately.
                time.sleep(timeout or 0.01)
                break
            if not data:
                break
            self.feed(data)
            got = True
            timeout = 0.0
        return got

    def text(self):
        return "\n".join(self.screen.display)

    def row(self, row):
        """Row from 1, as text."""
        return self.screen.display[row - 1]

    def cell(self, column, row):
        return self.screen.buffer[row - 1][column - 1]

    def send(self, data):
        if isinstance(data, str):
            data = data.encode(self.encoding)
        os.write(self.fd, data)


def waited_for_processor(task):
    """Seconds the task ("<pid>" or "thread-self") has spent runnable but
    waiting for a processor."""
    try:
        with open("/proc/%s/schedstat" % task) as f:
            return int(f.read().split()[1]) / 1e9
    except (OSError, IndexError, ValueError):
        return 0.0


def cp437(text):
    return text.encode("cp437")


class Door:
    """One run of the door for one caller."""

    ended = None  # mark() when wait_exit saw the door end

    def __init__(self, folder=None, name="Test Caller", minutes=60, stdio=False,
                 node=1, sysop_view=True, extra_args=(), flow_control=0, utf8=False):
        self.owns_folder = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix="qubix-e2e-")
        self.node = node
        self.stdio = stdio
        if self.owns_folder:
            install_data(self.folder)
        caller_master, caller_slave = pty.openpty()
        tty.setraw(caller_master)
        self.caller = Terminal(caller_master, "utf-8" if utf8 else "cp437")
        self.caller_slave = caller_slave
        device = "STDIO" if stdio else os.ttyname(caller_slave)
        write_node_config(self.folder, node, device, flow_control, "UTF-8" if utf8 else None)
        write_door_sys(os.path.join(self.folder, "node%d" % node), name=name, minutes=minutes)
        self.stderr_path = os.path.join(self.folder, "stderr-%d.txt" % node)
        stderr = open(self.stderr_path, "wb")
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        args = command(DOOR, "N%d" % node, *extra_args)
        if stdio:
            self.sysop = None
            self.proc = subprocess.Popen(args, cwd=self.folder, stdin=caller_slave,
                                         stdout=caller_slave, stderr=stderr, env=env,
                                         start_new_session=True)
        elif sysop_view:
            sysop_master, sysop_slave = pty.openpty()
            os.set_blocking(sysop_master, True)
            import fcntl, struct, termios
            fcntl.ioctl(sysop_slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            self.sysop = Terminal(sysop_master, "utf-8", rows=25)
            self.sysop_slave = sysop_slave
            self.proc = subprocess.Popen(args, cwd=self.folder, stdin=sysop_slave,
                                         stdout=sysop_slave, stderr=stderr, env=env,
                                         start_new_session=True)
        else:
            self.sysop = None
            self.proc = subprocess.Popen(args, cwd=self.folder, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=stderr, env=env,
                                         start_new_session=True)
        stderr.close()
        # The door holds the caller's device now; our copy of the slave stays
        # open only in STDIO mode, where it is the door's standard I/O.
        if not stdio:
            os.close(caller_slave)

    def pump(self, timeout=0.0):
        got = self.caller.pump(timeout)
        if self.sysop:
            got = self.sysop.pump(0.0) or got
        return got

    def wait_for(self, text, timeout=60.0, where="caller"):
        """Waits until the text is on the named screen; returns True if it came."""
        term = self.caller if where == "caller" else self.sysop
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in term.text():
                return True
            if term.closed and self.proc.poll() is not None:
                self.pump(0.05)
                return text in term.text()
            self.pump(0.05)
        return text in term.text()

    def waiting(self):
        """The door sleeps in its wait for input (or has ended)."""
        try:
            with open("/proc/%d/wchan" % self.proc.pid) as f:
                return "poll" in f.read()
        except OSError:
            return True

    def _looks(self):
        """What settle() watches: the bytes the caller got and the sysop's
        screen above the status line, whose clock ticks every second."""
        return (len(self.caller.received),
                self.sysop.screen.display[:24] if self.sysop else None)

    def settle(self, quiet=0.1, timeout=20.0):
        """Reads until the door sleeps in a wait and neither screen has
        changed for `quiet` seconds; fails when that does not come within
        `timeout` seconds (a door that spins or never stops sending)."""
        deadline = time.monotonic() + timeout
        last = time.monotonic()
        looks = self._looks()
        while time.monotonic() < deadline:
            if self.pump(0.02) and self._looks() != looks:
                looks = self._looks()
                last = time.monotonic()
            elif time.monotonic() - last >= quiet and self.waiting():
                self.pump(0.0)
                return
            if self.proc.poll() is not None:
                self.pump(0.05)
                return
        why = ("it was still sending" if time.monotonic() - last < quiet
               else "it never slept in a wait for input")
        raise AssertionError("the door never settled in %.0f s: %s\n%s"
                             % (timeout, why, self.caller.text()))

    def key(self, data, settle=True):
        self.caller.send(data)
        if settle:
            self.settle()
            if WATCH:
                self.show("after %r" % (data,))

    def show(self, title):
        """Prints both screens, for watching a scenario."""
        print("\n==== %s: caller" % title)
        print(self.caller.text())
        if self.sysop:
            print("==== sysop")
            print(self.sysop.text())

    def sysop_key(self, data, settle=True):
        os.write(self.sysop.fd, data if isinstance(data, bytes) else data.encode())
        if settle:
            self.settle()

    def mark(self):
        """A moment for own_time(): now, and how long the door and this
        thread have waited for a processor so far."""
        return (time.monotonic(), waited_for_processor(self.proc.pid),
                waited_for_processor("thread-self"))

    def own_time(self, since):
        """Seconds from the mark since to the door's end (wait_exit saw it)
        that the door itself took: the wall-clock time less what the door
        and this thread waited for a processor, which a busy machine
        stretches."""
        end = self.ended
        return (end[0] - since[0]) - (end[1] - since[1]) - (end[2] - since[2])

    def wait_exit(self, timeout=60.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            # Seen ended before it is reaped, while its figures can be read.
            try:
                ended = os.waitid(os.P_PID, self.proc.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
            except ChildProcessError:
                ended = None
            if ended is not None and self.ended is None:
                self.ended = self.mark()
            rc = self.proc.poll()
            if rc is not None:
                if self.ended is None:
                    self.ended = self.mark()
                self.pump(0.05)
                return rc
            self.pump(0.05)
        return None

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def hang_up(self):
        """The caller drops the line."""
        os.close(self.caller.fd)
        self.caller.closed = True

    def close(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        for fd in (self.caller.fd, getattr(self, "sysop_slave", None),
                   self.sysop.fd if self.sysop else None,
                   self.caller_slave if self.stdio else None):
            if fd is None:
                continue
            try:
                os.close(fd)
            except OSError:
                pass
        if self.owns_folder:
            shutil.rmtree(self.folder, ignore_errors=True)


def install_data(folder):
    data = os.environ.get("QUBIX_E2E_DATA", os.path.join(SOURCE_DIR, "data"))
    for name in ("QX.MOD", "DEFAULT.DAT"):
        shutil.copy(os.path.join(data, name), os.path.join(folder, name))


def write_node_config(folder, node, device, flow_control=0, charset=None):
    # Each node has its drop file in a folder of its own, as BBS software
    # keeps them.
    lines = ["node%d/DOOR.SYS" % node, "N81", "0", str(flow_control), "0", "0", device]
    if charset:
        lines.append(charset)
    with open(os.path.join(folder, "QUBIX.%d" % node), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


def write_door_sys(folder, name, minutes, port="COM1:", speed="19200"):
    lines = [""] * 52
    lines[0] = port
    lines[1] = speed
    lines[9] = name
    lines[18] = str(minutes)
    lines[19] = "GR"
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "DOOR.SYS"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


# Escape sequences the door itself sends: colours, cursor placement, clears.
_DOOR_CSI_FINALS = set(b"mHfJKABCDsu")


def foreign_controls(stream):
    """Control bytes and sequences in a received stream that the door's own
    output never holds: anything but CR, LF, BS and the door's CSI sequences."""
    found = []
    i = 0
    data = bytes(stream)
    while i < len(data):
        b = data[i]
        if b == 27:
            if i + 1 < len(data) and data[i + 1] == ord("["):
                j = i + 2
                while j < len(data) and (data[j] in b"0123456789;?"):
                    j += 1
                if j < len(data) and data[j] in _DOOR_CSI_FINALS:
                    i = j + 1
                    continue
            found.append((i, data[i:i + 12]))
            i += 1
            continue
        if (b < 32 and b not in (8, 10, 13)) or b == 127 or b in (144, 152, 155, 157, 158, 159, 255):
            found.append((i, data[i:i + 4]))
        i += 1
    return found


class DoorTestCase(unittest.TestCase):
    """Scenarios whose doors are all closed when the test ends, however it
    ends. door_class is what self.door() starts."""

    door_class = Door

    def setUp(self):
        self.doors = []

    def tearDown(self):
        for door in self.doors:
            door.close()

    def door(self, **kw):
        door = self.door_class(**kw)
        self.doors.append(door)
        return door
