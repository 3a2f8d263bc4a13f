"""The harness itself: settle() ends in a failure, never silently, when a
door does not come to rest."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402


class _Stand(harness.Door):
    """A Door whose process is any program on the caller's pseudo-terminal."""

    def __init__(self, program):
        import pty
        import tty
        master, slave = pty.openpty()
        tty.setraw(master)
        self.caller = harness.Terminal(master, "cp437")
        self.sysop = None
        self.stdio = False
        self.owns_folder = False
        self.proc = subprocess.Popen(["/usr/bin/python3", "-c", program], stdin=slave,
                                     stdout=slave, start_new_session=True)
        os.close(slave)


class SettleTest(unittest.TestCase):
    CASES = [
        # (what the process does, the failure it must give or None)
        ("import select; print('ready', flush=True); select.poll().poll()", None),
        ("while True: pass", "never slept in a wait"),
        ("import sys, time\nwhile True:\n    print('x', flush=True); time.sleep(0.01)",
         "still sending"),
    ]

    def test_settle_fails_saying_why_when_the_door_never_rests(self):
        for program, failure in self.CASES:
            with self.subTest(program=program):
                stand = _Stand(program)
                try:
                    if failure is None:
                        stand.settle(quiet=0.2, timeout=20)
                        self.assertIn("ready", stand.caller.text())
                    else:
                        with self.assertRaisesRegex(AssertionError, "never settled.*" + failure):
                            stand.settle(quiet=0.2, timeout=1.5)
                finally:
                    stand.close()


if __name__ == "__main__":
    unittest.main()
