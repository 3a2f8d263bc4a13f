"""Whole visits of the real door over pseudo-terminals."""

import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import Door  # noqa: E402

ROOMS_TOOL = os.path.join(harness.BINARY_DIR, "qubix-rooms")


def solution(level, room, folder):
    """The winning letters of a room of the installed zone set."""
    out = subprocess.run(harness.command(ROOMS_TOOL, "solve", os.path.join(folder, "DEFAULT.DAT"),
                                         str(level), str(room)),
                         capture_output=True, text=True, check=True)
    return re.sub(r"[^A-Z]", "", out.stdout.splitlines()[0].upper())


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def compare_screens(test, door):
    """The caller's screen and rows 1..24 of the sysop's show the same
    characters and colours; row 25 of the sysop's holds the status line."""
    if door.sysop is None:
        return

    def look(term, column, row):
        c = term.cell(column, row)
        fg = harness.pc_colour(c.fg, c.bold) if c.data != " " else None
        return c.data, fg, harness.pc_background(c.bg)

    for row in range(1, 25):
        caller = [look(door.caller, column, row) for column in range(1, 81)]
        sysop = [look(door.sysop, column, row) for column in range(1, 81)]
        if caller != sysop:
            column = next(i for i in range(80) if caller[i] != sysop[i]) + 1
            test.fail("row %d column %d: caller %r, sysop %r\n%s\n---\n%s"
                      % (row, column, caller[column - 1], sysop[column - 1],
                         door.caller.text(), door.sysop.text()))
    test.assertIn("Mins:", door.sysop.row(25))


class Visit:
    """Steps of a visit, each ending at a key wait."""

    def __init__(self, test, door, check_screens=True):
        self.test = test
        self.door = door
        self.check = check_screens

    def key(self, data):
        self.door.key(data)
        if self.check:
            compare_screens(self.test, self.door)

    def opening(self):
        self.door.settle(quiet=0.5)
        if self.check:
            compare_screens(self.test, self.door)
        self.key(" ")   # start screen
        self.key(" ")   # title

    def pages(self):
        for _ in range(4):  # the four introduction pages
            self.key("Y")

    def sign_up(self, alias):
        self.pages()
        self.key(alias + "\r")
        self.key("Y")

    def play_room(self, level, room):
        self.key(str(room))
        for letter in solution(level, room, self.door.folder):
            self.key(letter)
        self.key(" ")  # the solved screen waits for a key

    def quit(self):
        self.door.key("Q")
        return self.door.wait_exit()


class VisitTest(harness.DoorTestCase):

    def test_new_caller_plays_a_room_gives_up_and_quits(self):
        door = self.door(name="Road Runner")
        visit = Visit(self, door)
        visit.opening()
        visit.sign_up("Roadie")
        self.assertIn(b"Roadie", read(door.folder, "PLAYERS.DAT"))
        visit.key("B")
        visit.key("A")
        visit.play_room(1, 4)
        progress = read(door.folder, "DEFAULT.SAV")
        self.assertEqual(progress[:6], b"Roadie")
        self.assertEqual(progress[20:30], b"   1      ")
        visit.key("1")
        visit.key("4")  # give up: the score is offered
        door.settle(quiet=2.2)
        scores = read(door.folder, "Scores.Dat")
        self.assertIn(b"Roadie", scores)
        self.assertEqual(visit.quit(), 0)

    def test_caller_cursor_keys_change_nothing_at_the_menu_or_in_a_room(self):
        door = self.door(name="Arrow Keys")
        visit = Visit(self, door)
        visit.opening()
        visit.sign_up("Arrows")
        menu = door.caller.text()
        for sequence in ("\x1b[A", "\x1bOA", "\x1b[1;5A"):
            visit.key(sequence)  # not About, whose key is A
        self.assertEqual(door.caller.text(), menu)
        visit.key("B")
        visit.key("A")
        visit.key("4")
        room = door.caller.text()
        for sequence in ("\x1b[C", "\x1b[D", "\x1bOP", "\x1b[15~"):
            visit.key(sequence)
        self.assertIsNone(door.proc.poll(), "the game goes on")
        self.assertEqual(door.caller.text(), room)
        visit.key("4")  # give up, back to the menu
        door.settle(quiet=2.2)
        self.assertEqual(visit.quit(), 0)

    def test_returning_caller_never_sees_the_sign_up(self):
        first = self.door(name="Wile Coyote")
        visit = Visit(self, first, check_screens=False)
        visit.opening()
        visit.sign_up("Coyote")
        self.assertEqual(visit.quit(), 0)
        second = self.door(folder=first.folder, name="Wile Coyote")
        again = Visit(self, second)
        again.opening()
        # Straight to the main menu: "B" leads to the zone-set chooser.
        again.key("B")
        self.assertIn("A", second.caller.text())
        # The chooser lists the default zone set by its title; the door waits
        # there for a letter.
        self.assertIn("Qubix - Original Set!", second.caller.text())
        self.assertIsNone(second.proc.poll())
        second.key("\x1b")  # leave the chooser, back at the menu
        self.assertEqual(again.quit(), 0)

    def test_stdio_mode(self):
        door = self.door(name="Stdio Caller", stdio=True)
        visit = Visit(self, door, check_screens=False)
        visit.opening()
        visit.sign_up("Piper")
        self.assertEqual(visit.quit(), 0)
        self.assertIn(b"Piper", read(door.folder, "PLAYERS.DAT"))

    def test_carrier_lost_mid_screen_keeps_solved_progress(self):
        door = self.door(name="Lost Line", flow_control=1)
        visit = Visit(self, door)
        visit.opening()
        visit.sign_up("Liner")
        visit.key("B")
        visit.key("A")
        visit.play_room(1, 4)
        visit.key("\x1b")  # leave the room chooser: the score is offered
        door.settle(quiet=2.2)
        # The caller's XOFF holds the door in the middle of the long
        # instructions screen when the line drops.
        before = len(door.caller.received)
        door.caller.send(b"\x13I")
        time.sleep(0.3)
        door.pump(0.1)
        self.assertLess(len(door.caller.received) - before, 1000, "the screen is held")
        self.assertIsNone(door.proc.poll())
        start = door.mark()
        door.hang_up()
        rc = door.wait_exit()
        self.assertEqual(rc, 0)
        self.assertLess(door.own_time(start), 1.5)
        progress = read(door.folder, "DEFAULT.SAV")
        self.assertEqual(len(progress) % 240, 0)
        self.assertEqual(progress[20:30], b"   1      ")
        self.assertEqual(len(read(door.folder, "PLAYERS.DAT")), 80)
        self.assertEqual(len(read(door.folder, "Scores.Dat")), 800)

    def test_time_up_with_one_minute(self):
        door = self.door(name="Short Timer", minutes=1)
        door.settle(quiet=0.5)
        rc = door.wait_exit()
        self.assertEqual(rc, 0)
        self.assertIn("Your time is up...", door.caller.text())


HOSTILE = [
    b'\x1b[0;68;"DIR";13p',      # key remapping on old ANSI.SYS
    b"\x1b[21t",                  # report the window title
    b"\x1b[6n",                   # cursor position request
    b"\x1b]0;x\x07",              # set the window title
    b"\x1b]52;c;ZXZpbA==\x07",    # write the clipboard
    b"\x1b_apc string\x1b\\",     # application program command
    b"\x1bPdcs string\x1b\\",     # device control string
    b"hi\x9b6n\x9d0;t\xff",       # 8-bit CSI, OSC and telnet's IAC
    b"two\r\nlines",              # CR and LF inside the line
]


def stored_controls(data):
    return [b for b in data if (b < 32 and b != 0) or b == 127 or b in (144, 152, 155, 157, 158, 159, 255)]


class HostileTextTest(unittest.TestCase):
    def test_hostile_aliases_and_wall_lines_store_and_send_no_control_bytes(self):
        door = Door(name="Hostile Caller")
        try:
            visit = Visit(self, door)
            visit.opening()
            visit.pages()
            # The alias arrives in pieces, as a slow or hostile client sends it.
            alias = b"\x1b]0;owned\x07Ev\x1b[6nil"
            for piece in (alias[:3], alias[3:9], alias[9:]):
                door.caller.send(piece)
                time.sleep(0.05)
            visit.key("\r")
            visit.key("Y")
            visit.key("W")
            for text in HOSTILE:
                visit.key("A")
                third = max(1, len(text) // 3)
                for piece in (text[:third], text[third:2 * third], text[2 * third:]):
                    door.caller.send(piece)
                    time.sleep(0.05)
                visit.key("\r")
                visit.key("\r")
            visit.key("Q")
            self.assertEqual(visit.quit(), 0)
            players = read(door.folder, "PLAYERS.DAT")
            wall = read(door.folder, "Wis-Wall.Dat")
            self.assertTrue(players, "the hostile caller was signed up")
            self.assertEqual(stored_controls(players), [])
            self.assertEqual(stored_controls(wall), [])

            reader = Door(folder=door.folder, name="Second Caller")
            try:
                v2 = Visit(self, reader, check_screens=False)
                v2.opening()
                v2.sign_up("Reader")
                v2.key("W")
                v2.key("Q")
                v2.key("L")
                v2.key(" ")
                self.assertEqual(v2.quit(), 0)
                self.assertEqual(harness.foreign_controls(reader.caller.received), [])
            finally:
                reader.close()
        finally:
            door.close()


class RobustnessTest(unittest.TestCase):
    def test_garbage_and_a_megabyte_burst_at_the_prompts(self):
        import random
        rng = random.Random(7)
        # Bytes that are no key of the main menu: controls without ESC, CR
        # and Ctrl+T, high bytes, and digits.
        harmless = bytes(b for b in range(256)
                         if b not in b"\x1b\r\x14" and not (65 <= b <= 90 or 97 <= b <= 122))
        door = Door(name="Noisy Line", sysop_view=False)
        try:
            visit = Visit(self, door, check_screens=False)
            visit.opening()
            visit.pages()
            # At the name prompt: a megabyte of typed-ahead garbage and
            # escape sequences, then a real name.
            burst = bytes(rng.choice(harmless) for _ in range(1 << 20))
            view = memoryview(burst)
            for start in range(0, len(burst), 4096):
                door.caller.send(bytes(view[start:start + 4096]) + b"\x1b[A\x1bOP")
                door.pump(0)
            door.settle(quiet=1.0, timeout=60)
            self.assertIsNone(door.proc.poll(), "the door is still running")
            visit.key("\r")
            door.settle(quiet=1.0, timeout=60)
            # Whatever was stored, the door answers the next question.
            door.key("N")
            door.key("Tough\r")
            door.key("Y")
            self.assertTrue(door.wait_for("", 1))
            rss = int(open("/proc/%d/status" % door.proc.pid).read().split("VmRSS:")[1].split()[0])
            self.assertLess(rss, 512 * 1024, "memory stays bounded (kB)")
            # At the main menu: another megabyte, then Q still quits.
            for start in range(0, len(burst), 4096):
                door.caller.send(bytes(view[start:start + 4096]))
                door.pump(0)
            door.settle(quiet=1.0, timeout=60)
            self.assertEqual(visit.quit(), 0)
        finally:
            door.close()


class SysopChatTest(unittest.TestCase):
    def test_sysop_breaks_in_and_both_sides_type(self):
        door = Door(name="Chatty Caller")
        try:
            visit = Visit(self, door, check_screens=False)
            visit.opening()
            visit.sign_up("Chatter")
            door.caller.received.clear()
            door.sysop_key(b"\x14")
            self.assertTrue(door.wait_for("has broken in"))
            door.sysop_key(b"Hello")
            door.key("Hi")
            wire = bytes(door.caller.received)
            self.assertIn(b"\x1b[1;31;40mH", wire)
            self.assertIn(b"\x1b[1;32;40mH", wire)
            compare_screens(self, door)
            # Tabs from both sides, and a tab near the end of a line: both
            # screens move to the same tab stops and wrap on the same line.
            door.key("\tab")
            door.sysop_key(b"\tcd\r")
            door.key("e" * 70 + "\t\tf")
            compare_screens(self, door)
            door.sysop_key(b"\x14")
            self.assertEqual(visit.quit(), 0)
        finally:
            door.close()


def at_once(*steps):
    """Runs the steps side by side, each in a thread of its own, and raises
    the first failure among them once all have ended."""
    import threading
    failures = []

    def run(step):
        try:
            step()
        except BaseException as e:  # raised again below
            failures.append(e)

    threads = [threading.Thread(target=run, args=(step,)) for step in steps]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failures:
        raise failures[0]


def screen_cells(term, row):
    """The characters and colours of a screen row, as compare_screens reads them."""
    cells = []
    for column in range(1, 81):
        c = term.cell(column, row)
        fg = harness.pc_colour(c.fg, c.bold) if c.data != " " else None
        cells.append((c.data, fg, harness.pc_background(c.bg)))
    return cells


class Utf8CallerTest(unittest.TestCase):
    def test_utf8_caller_sees_what_a_code_page_437_caller_sees(self):
        # The same visit on two nodes of their own: one caller's terminal is
        # code page 437, the other's UTF-8. Both are watched by the emulator
        # in their own character set, and after every step their screens
        # hold the same characters in the same colours, cell for cell; each
        # also matches its sysop's view.
        plain = Door(name="Twin Caller")
        utf8 = Door(name="Twin Caller", utf8=True)
        try:
            visits = [Visit(self, plain), Visit(self, utf8)]

            def same_screens(what):
                for row in range(1, 25):
                    one, other = screen_cells(plain.caller, row), screen_cells(utf8.caller, row)
                    if one != other:
                        column = next(i for i in range(80) if one[i] != other[i]) + 1
                        self.fail("%s: row %d column %d: code page 437 %r, UTF-8 %r\n%s\n---\n%s"
                                  % (what, row, column, one[column - 1], other[column - 1],
                                     plain.caller.text(), utf8.caller.text()))

            def both(what, step):
                # The two doors take each step at the same time, so that
                # the visit lasts as long as one of them.
                at_once(*(lambda v=v: step(v) for v in visits))
                same_screens(what)

            both("opening", lambda v: v.opening())
            both("sign-up", lambda v: v.sign_up("Twins"))
            both("zone set", lambda v: (v.key("B"), v.key("A")))
            both("room", lambda v: v.play_room(1, 4))
            both("room chooser", lambda v: (v.key("\x1b"), v.door.settle(quiet=2.2)))
            both("wall", lambda v: (v.key("W"), v.key("A")))
            # The same line typed on each terminal; the UTF-8 one arrives in
            # pieces cut inside its characters and holds a character that
            # code page 437 lacks.
            def type_in_pieces():
                typed = "Caf\u00e9 \u00bd \u2588\u20ac \u03c0!".encode("utf-8")
                for start in range(0, len(typed), 5):
                    utf8.caller.send(typed[start:start + 5])
                    time.sleep(0.02)
                visits[1].key(b"")

            at_once(lambda: visits[0].key(harness.cp437("Caf\u00e9 \u00bd \u2588 \u03c0!")),
                    type_in_pieces)
            same_screens("wall line typed")
            both("wall line added", lambda v: (v.key("\r"), v.key("\r")))
            both("wall left", lambda v: v.key("Q"))
            ends = [None, None]
            at_once(*(lambda i=i: ends.__setitem__(i, visits[i].quit()) for i in range(2)))
            self.assertEqual(ends, [0, 0])

            stored = b"Caf\x82 \xab \xdb \xe3!"
            for door in (plain, utf8):
                wall = read(door.folder, "Wis-Wall.Dat")
                self.assertIn(stored, wall)
            self.assertIn(b"Twins", read(utf8.folder, "PLAYERS.DAT"))
            # The code page 437 caller got the door's high bytes; the UTF-8
            # caller got well-formed UTF-8 without a control character but
            # those the door sends to any caller.
            self.assertTrue(any(b >= 0x80 for b in plain.caller.received))
            text = bytes(utf8.caller.received).decode("utf-8")
            self.assertEqual([c for c in text if (c < " " and c not in "\r\n\b\x1b")
                              or "\x7f" <= c < "\xa0"], [])
        finally:
            plain.close()
            utf8.close()


class NodesTest(unittest.TestCase):
    NODES = 16

    def test_sixteen_nodes_at_once_keep_every_entry(self):
        import threading
        import shutil
        import tempfile
        folder = tempfile.mkdtemp(prefix="qubix-nodes-")
        self.addCleanup(shutil.rmtree, folder, True)
        harness.install_data(folder)
        # A table of low scores, so that every node's game earns a row.
        with open(os.path.join(folder, "Scores.Dat"), "wb") as f:
            f.write(b"".join(b"Seed".ljust(20) + b"1".ljust(18) + b"\0\0" for _ in range(20)))
        doors = [Door(folder=folder, name="Node Caller %d" % n, node=n, sysop_view=False)
                 for n in range(1, self.NODES + 1)]
        errors = []

        def visit(door, n):
            try:
                v = Visit(self, door, check_screens=False)
                v.opening()
                v.sign_up("Node%02d" % n)
                v.key("B")
                v.key("A")
                v.play_room(1, 1)
                v.key("2")  # a second room: give it up for the score
                v.key("4")
                door.settle(quiet=2.5, timeout=120)
                v.key("W")
                v.key("A")
                v.key("line from node %02d\r" % n)
                v.key("\r")
                v.key("Q")
                if v.quit() != 0:
                    errors.append("node %d did not end cleanly" % n)
            except Exception as e:  # reported below
                errors.append("node %d: %r" % (n, e))

        threads = [threading.Thread(target=visit, args=(d, n)) for n, d in enumerate(doors, 1)]
        try:
            for t in threads:
                t.start()
            for t in threads:
                t.join(300)
            self.assertEqual(errors, [])
            players = read(folder, "PLAYERS.DAT")
            self.assertEqual(len(players), 80 * self.NODES)
            aliases = sorted(players[i * 80 + 20:i * 80 + 40].rstrip() for i in range(self.NODES))
            self.assertEqual(aliases, [b"Node%02d" % n for n in range(1, self.NODES + 1)])
            progress = read(folder, "DEFAULT.SAV")
            self.assertEqual(len(progress), 240 * self.NODES)
            for i in range(self.NODES):
                record = progress[i * 240:(i + 1) * 240]
                self.assertTrue(record.startswith(b"Node"), record[:20])
                self.assertEqual(record[20:21], b"1", "room 1 of level 1 solved")
            scores = read(folder, "Scores.Dat")
            names = {scores[i * 40:i * 40 + 20].rstrip() for i in range(20)}
            for n in range(1, self.NODES + 1):
                self.assertIn(b"Node%02d" % n, names)
            wall = read(folder, "Wis-Wall.Dat")
            lines = [wall[i * 80:i * 80 + 44].rstrip() for i in range(8)]
            ours = [l for l in lines if l.startswith(b"line from node")]
            self.assertEqual(len(ours), 8, lines)
            self.assertEqual(len(set(ours)), 8, "no line lost or doubled")
        finally:
            for d in doors:
                d.close()


if __name__ == "__main__":
    unittest.main()
