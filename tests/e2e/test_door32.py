"""Whole visits of the real door started with DOOR32.SYS: the caller's telnet
socket handed over as an inherited descriptor, and the pseudo-terminal of a
BBS that runs its doors on standard I/O."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from test_visits import Visit, read  # noqa: E402

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
NOP, AYT, GA, BRK, IP = 241, 246, 249, 243, 244
ECHO, SGA, TTYPE, NAWS = 1, 3, 24, 31

# The start screen's prompt with its two blanks turned into byte 255, which
# a telnet door must send as IAC IAC.
PROMPT = b">> Press any key <<"
PROMPT_255 = b">>\xffPress any key\xff<<"


def door32_sys(comm_type=2, handle=-1, name="Sam Sysop", alias="SysopSam", minutes=60,
               emulation=1, lines=11):
    fields = [str(comm_type), str(handle), "115200", "Qubix Test BBS", "1", name, alias,
              "100", str(minutes), str(emulation), "1"]
    return ("\r\n".join(fields[:lines]) + "\r\n").encode()


class TelnetCaller(harness.Terminal):
    """A telnet client's screen: what arrives is taken apart as telnet, the
    commands kept aside, the data shown as code page 437."""

    def __init__(self, fd):
        super().__init__(fd, "cp437")
        self.wire = bytearray()
        self.commands = []  # (verb, option) and other commands from the door
        self._state = "data"

    def feed(self, data):
        self.wire += data
        shown = bytearray()
        for b in data:
            if self._state == "data":
                if b == IAC:
                    self._state = "iac"
                else:
                    shown.append(b)
            elif self._state == "iac":
                if b == IAC:
                    shown.append(b)
                    self._state = "data"
                elif b in (WILL, WONT, DO, DONT):
                    self._verb = b
                    self._state = "option"
                elif b == SB:
                    self.commands.append((SB, None))
                    self._state = "sb"
                else:
                    self.commands.append((b, None))
                    self._state = "data"
            elif self._state == "option":
                self.commands.append((self._verb, b))
                self._state = "data"
            elif self._state == "sb":
                if b == IAC:
                    self._state = "sb-iac"
            elif self._state == "sb-iac":
                self._state = "data" if b == SE else "sb"
        super().feed(bytes(shown))


class RawCaller(harness.Terminal):
    """A caller on a socket on which the BBS has decoded telnet itself: every
    byte is data, kept as it came."""

    def __init__(self, fd):
        super().__init__(fd, "cp437")
        self.wire = bytearray()

    def feed(self, data):
        self.wire += data
        super().feed(data)


def folder_listing(folder):
    """Every file under the folder but the door's standard error."""
    found = set()
    for root, _, files in os.walk(folder):
        for name in files:
            if not name.startswith("stderr-"):
                found.add(os.path.relpath(os.path.join(root, name), folder))
    return found


def write_wall_line(door, visit, pieces):
    """Sends the pieces of a wall line a little apart, as a client does while
    the caller types, has the alias sign it, and returns the wall file and its
    last line."""
    for piece in pieces:
        door.caller.send(piece)
        time.sleep(0.05)
    door.settle()
    visit.key("\r")  # the alias signs it
    wall = read(door.folder, "Wis-Wall.Dat")
    return wall, wall[7 * 80:8 * 80]


class Door32(harness.Door):
    """One run of the door with DOOR32.SYS. With a socket, the caller is
    the far end of a TCP connection over loopback and the door inherits its
    end as the descriptor named on line 2; the sysop's view is on a
    pseudo-terminal. With stdio, the caller's pseudo-terminal is the door's
    standard I/O and line 7 of QUBIX.<node> reads STDIO. line8 is line 8 of
    QUBIX.<node> (with RAW the caller speaks no telnet); handover is a socket
    the door inherits in place of the caller's end."""

    def __init__(self, folder=None, node=1, socket_line=True, drop=None, handle=None,
                 screen_255=False, line8=None, handover=None):
        self.owns_folder = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix="qubix-door32-")
        self.node = node
        self.stdio = not socket_line
        if self.owns_folder:
            harness.install_data(self.folder)
        if screen_255:
            path = os.path.join(self.folder, "QX.MOD")
            with open(path, "rb") as f:
                library = f.read()
            with open(path, "wb") as f:
                f.write(library.replace(PROMPT, PROMPT_255))
        config = ["node%d/DOOR32.SYS" % node, "N81", "0", "0", "0", "0"]
        if not socket_line or line8 is not None:
            config.append("" if socket_line else "STDIO")
        if line8 is not None:
            config.append(line8)
        raw = line8 is not None and "RAW" in line8.upper().split()
        with open(os.path.join(self.folder, "QUBIX.%d" % node), "wb") as f:
            f.write(("\r\n".join(config) + "\r\n").encode())
        self.stderr_path = os.path.join(self.folder, "stderr-%d.txt" % node)
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        args = harness.command(harness.DOOR, "N%d" % node)
        stderr = open(self.stderr_path, "wb")
        if socket_line:
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            self._client = socket.create_connection(listener.getsockname())
            self._door_end, _ = listener.accept()
            listener.close()
            door_fd = self._door_end.fileno() if handover is None else handover.fileno()
            self.caller = (RawCaller if raw else TelnetCaller)(self._client.fileno())
            self.caller_slave = None
            self._write_drop(drop or door32_sys(handle=door_fd if handle is None else handle))
            sysop_master, sysop_slave = os.openpty()
            import fcntl, struct, termios
            fcntl.ioctl(sysop_slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            self.sysop = harness.Terminal(sysop_master, "utf-8", rows=25)
            self.sysop_slave = sysop_slave
            self.files_before = folder_listing(self.folder)
            self.proc = subprocess.Popen(args, cwd=self.folder, stdin=sysop_slave,
                                         stdout=sysop_slave, stderr=stderr, env=env,
                                         pass_fds=(door_fd,), start_new_session=True)
            # The BBS keeps its copy; the door has its own.
            self._door_end.close()
        else:
            import pty
            import tty
            self._client = None
            caller_master, caller_slave = pty.openpty()
            tty.setraw(caller_master)
            self.caller = harness.Terminal(caller_master, "cp437")
            self.caller_slave = caller_slave
            self._write_drop(drop or door32_sys(handle=-1))
            self.sysop = None
            self.files_before = folder_listing(self.folder)
            self.proc = subprocess.Popen(args, cwd=self.folder, stdin=caller_slave,
                                         stdout=caller_slave, stderr=stderr, env=env,
                                         start_new_session=True)
        stderr.close()

    def _write_drop(self, data):
        os.makedirs(os.path.join(self.folder, "node%d" % self.node), exist_ok=True)
        with open(os.path.join(self.folder, "node%d" % self.node, "DOOR32.SYS"), "wb") as f:
            f.write(data)

    def hang_up(self):
        self._client.close()
        self.caller.closed = True

    def close(self):
        if self._client is not None and not self.caller.closed:
            # The socket object owns the descriptor: the harness must not
            # close it a second time.
            self.caller.fd = None
            self._client.close()
            self.caller.closed = True
        elif self._client is not None:
            self.caller.fd = None
        super().close()


class Door32Test(harness.DoorTestCase):
    door_class = Door32

    def test_socket_caller_whole_visit_with_telnet_in_the_middle_of_a_wall_line(self):
        door = self.door(screen_255=True)
        visit = Visit(self, door)
        visit.opening()
        # The prompt's byte 255 arrived doubled and shows as itself.
        self.assertIn(PROMPT_255.replace(b"\xff", b"\xff\xff"), bytes(door.caller.wire))
        visit.sign_up("Socket")
        players = read(door.folder, "PLAYERS.DAT")
        self.assertTrue(players.startswith(b"Sam Sysop".ljust(20) + b"Socket"))
        visit.key("B")
        visit.key("A")
        visit.play_room(1, 4)
        self.assertEqual(read(door.folder, "DEFAULT.SAV")[20:30], b"   1      ")
        visit.key("\x1b")  # leave the room chooser
        door.settle(quiet=2.2)
        visit.key("W")
        visit.key("A")
        # The client talks telnet while the caller types: commands, a
        # window-size change (holding a 255) and requests, each split.
        pieces = [b"Hello", bytes([IAC, NOP, IAC]), bytes([AYT]) + b" te",
                  bytes([IAC, SB, NAWS, 0, 120]), bytes([0, IAC, IAC, IAC]),
                  bytes([SE]) + b"lnet", bytes([IAC, DO, TTYPE, IAC, WILL]),
                  bytes([NAWS, IAC, GA, IAC, BRK, IAC, IP, IAC, DO, ECHO, IAC, WILL, SGA]),
                  b" wall", bytes([IAC, SB, TTYPE, 0]) + b"ANSI" + bytes([IAC, SE]), b"\r\0"]
        wall, last = write_wall_line(door, visit, pieces)
        self.assertEqual(last[:44].rstrip(), b"Hello telnet wall")
        self.assertIn(b"Socket", last[44:])
        self.assertNotIn(b"\xff", wall)
        self.assertNotIn(b"ANSI", wall)
        self.assertIn("Hello telnet wall", door.caller.text())
        # Only refusals came back: the door takes neither option.
        self.assertIn((WONT, TTYPE), door.caller.commands)
        self.assertIn((DONT, NAWS), door.caller.commands)
        self.assertEqual([c for c in door.caller.commands if c not in ((WONT, TTYPE), (DONT, NAWS))],
                         [])
        visit.key("Q")
        self.assertEqual(visit.quit(), 0)
        self.assertEqual(len(read(door.folder, "PLAYERS.DAT")), 80)
        self.assertTrue(read(door.folder, "MODEM.1").startswith(b"Sam Sysop\r\n1\r\n"))

    def test_socket_caller_closing_ends_the_door_at_once_with_files_intact(self):
        door = self.door()
        visit = Visit(self, door)
        visit.opening()
        visit.sign_up("Closer")
        visit.key("B")
        visit.key("A")
        visit.play_room(1, 4)
        visit.key("1")  # into a room, waiting for a letter
        self.assertIsNone(door.proc.poll())
        start = door.mark()
        door.hang_up()
        rc = door.wait_exit()
        self.assertEqual(rc, 0)
        self.assertLess(door.own_time(start), 1.0)
        self.assertEqual(len(read(door.folder, "PLAYERS.DAT")), 80)
        progress = read(door.folder, "DEFAULT.SAV")
        self.assertEqual(len(progress), 240)
        self.assertEqual(progress[20:30], b"   1      ")

    def test_stdio_with_handle_minus_one_as_enigma_runs_it(self):
        door = self.door(socket_line=False)
        visit = Visit(self, door, check_screens=False)
        visit.opening()
        visit.sign_up("Enigma")
        visit.key("B")
        visit.key("A")
        visit.play_room(1, 4)
        visit.key("\x1b")
        door.settle(quiet=2.2)
        visit.key("W")
        visit.key("A")
        visit.key("Native door\r")
        visit.key("\r")
        visit.key("Q")
        self.assertEqual(visit.quit(), 0)
        self.assertTrue(read(door.folder, "PLAYERS.DAT").startswith(b"Sam Sysop".ljust(20) + b"Enigma"))
        self.assertEqual(read(door.folder, "DEFAULT.SAV")[20:30], b"   1      ")
        self.assertIn(b"Native door", read(door.folder, "Wis-Wall.Dat"))

    def test_stdio_with_comm_type_zero_as_synchronet_and_envy_write_it(self):
        # Synchronet writes no handle for a door on standard I/O; Envy writes
        # a socket number of its own, which is nothing in the door.
        for label, handle in (("handle -1", -1), ("a foreign socket", 7)):
            with self.subTest(label):
                door = self.door(socket_line=False, drop=door32_sys(comm_type=0, handle=handle))
                visit = Visit(self, door, check_screens=False)
                visit.opening()
                visit.sign_up("Zero")
                # At the main menu: its Q ends the visit.
                self.assertTrue(read(door.folder, "PLAYERS.DAT").startswith(
                    b"Sam Sysop".ljust(20) + b"Zero"))
                self.assertEqual(visit.quit(), 0)
                self.assertTrue(read(door.folder, "MODEM.1").startswith(b"Sam Sysop\r\n1\r\n"))
                self.assertEqual(door.stderr(), "")

    def test_raw_socket_carries_255_as_a_byte_both_ways(self):
        door = self.door(screen_255=True, line8="raw")
        visit = Visit(self, door)
        visit.opening()
        # The prompt's 255 arrived once, as the BBS escapes it itself.
        wire = bytes(door.caller.wire)
        self.assertIn(PROMPT_255, wire)
        self.assertNotIn(b"\xff\xff", wire)
        visit.sign_up("Raw")
        visit.key("W")
        visit.key("A")
        # A typed 255 is refused as text, and takes nothing after it; 255 250
        # (a telnet subnegotiation) holds no key back.
        _, last = write_wall_line(door, visit,
                                  (b"Hi", bytes([IAC]), b"xyz", bytes([IAC, SB]), b" more", b"\r"))
        self.assertEqual(last[:44].rstrip(), b"Hixyz" + bytes([SB]) + b" more")
        self.assertIn(b"Raw", last[44:])
        visit.key("Q")
        self.assertEqual(visit.quit(), 0)

    def test_socket_with_no_caller_on_it_ends_with_status_one_and_writes_nothing(self):
        listening = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listening.bind(("127.0.0.1", 0))
        listening.listen(1)
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        unix_pair = socket.socketpair(socket.AF_UNIX, socket.SOCK_DGRAM)
        try:
            for label, handover in (("a listening socket", listening), ("a UDP socket", udp),
                                    ("a Unix datagram socket", unix_pair[0])):
                with self.subTest(label):
                    door = self.door(handover=handover)
                    rc = door.wait_exit()
                    self.assertEqual(rc, 1)
                    self.assertIn("Cannot open comm handle %d of node1/DOOR32.SYS" % handover.fileno(),
                                  door.stderr())
                    door.caller.pump(0.2)
                    self.assertEqual(bytes(door.caller.wire), b"")
                    self.assertEqual(folder_listing(door.folder), door.files_before)
        finally:
            for s in (listening, udp, *unix_pair):
                s.close()

    def test_unknown_word_on_line_eight_stops_the_door(self):
        for line8, word in (("FAST", "FAST"), ("UTF-8 raw telnet", "telnet")):
            with self.subTest(line8):
                door = self.door(line8=line8)
                rc = door.wait_exit()
                self.assertEqual(rc, 1)
                self.assertIn('Unknown word "%s" on line 8 of QUBIX.1' % word, door.stderr())
                door.caller.pump(0.2)
                self.assertEqual(bytes(door.caller.wire), b"", "the caller sees nothing")
                self.assertEqual(folder_listing(door.folder), door.files_before)

    def test_closed_handle_or_too_few_lines_ends_with_status_one_and_shows_nothing(self):
        cases = [
            ("a handle the door did not inherit", dict(handle=9),
             "Cannot open comm handle 9 of node1/DOOR32.SYS"),
            ("ten lines", dict(drop=door32_sys(handle=3, lines=10)), "ErrPars node1/DOOR32.SYS."),
        ]
        for label, kw, message in cases:
            with self.subTest(label):
                door = self.door(**kw)
                rc = door.wait_exit()
                self.assertEqual(rc, 1)
                self.assertIn(message, door.stderr())
                door.caller.pump(0.2)
                self.assertEqual(bytes(door.caller.wire), b"", "the caller sees nothing")
                self.assertFalse(os.path.exists(os.path.join(door.folder, "MODEM.1")))


if __name__ == "__main__":
    unittest.main()
