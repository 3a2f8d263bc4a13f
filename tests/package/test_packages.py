"""The packages in packages/ (`make package`), checked as a sysop uses them:
the Debian package of this machine installed with dpkg and its door started
in a door folder from the installed files; lintian over every Debian package;
the programs of each package built for its machine; and the arm64 archive
unpacked into a door folder where a caller plays a visit, the door running
under qemu-aarch64. Run as root by `make package-test`; the installed package
is removed again at the end."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "e2e"))
import harness  # noqa: E402
import test_visits  # noqa: E402

PACKAGES = os.environ.get("QUBIX_PACKAGES", os.path.join(SOURCE_DIR, "packages"))
# What `file` says of a program of each machine.
MACHINES = {"amd64": "x86-64", "arm64": "ARM aarch64", "armhf": "ARM, EABI5"}
EMULATORS = {"arm64": "/usr/bin/qemu-aarch64", "armhf": "/usr/bin/qemu-arm"}
DATA = ("QX.MOD", "DEFAULT.DAT", "QUBIX.1")
TOOLS = ("qubix", "qubix-rooms", "qubix-screens", "qubix-sysop")


def door_version():
    with open(os.path.join(SOURCE_DIR, "src", "core", "run.h")) as f:
        return re.search(r'kVersion = "([^"]+)"', f.read()).group(1)


def only(pattern):
    found = glob.glob(os.path.join(PACKAGES, pattern))
    if len(found) != 1:
        raise AssertionError("%s: %d files in %s" % (pattern, len(found), PACKAGES))
    return found[0]


def deb_of(arch):
    return only("qubix_*_%s.deb" % arch)


def archive_of(arch):
    return only("qubix-*-%s.tar.gz" % arch)


def unpack(archive, into):
    """The archive's one folder, unpacked into `into`."""
    with tarfile.open(archive) as tar:
        tops = {m.name.split("/")[0] for m in tar.getmembers()}
        if len(tops) != 1:
            raise AssertionError("%s holds %s, not one folder" % (archive, sorted(tops)))
        tar.extractall(into)
    return os.path.join(into, tops.pop())


def programs_in(folder):
    return sorted(n for n in os.listdir(folder)
                  if re.fullmatch(r"qubix(-[a-z]+)?", n) and os.access(os.path.join(folder, n), os.X_OK))


def machine_of(path):
    return subprocess.run(["file", "-b", path], capture_output=True, text=True, check=True).stdout


class PackageFilesTest(unittest.TestCase):
    def test_each_machine_has_a_debian_package_and_an_archive_of_its_own_programs(self):
        version = door_version()
        for arch, machine in MACHINES.items():
            with self.subTest(arch=arch), tempfile.TemporaryDirectory() as tmp:
                deb = deb_of(arch)
                self.assertRegex(os.path.basename(deb), r"^qubix_%s-[0-9]+_%s\.deb$"
                                 % (re.escape(version), arch))
                fields = subprocess.run(["dpkg-deb", "-f", deb, "Architecture", "Depends"],
                                        capture_output=True, text=True, check=True).stdout
                self.assertIn("Architecture: %s" % arch, fields)
                for library in ("libc6", "libncursesw6", "libstdc++6"):
                    self.assertIn(library, fields)
                root = os.path.join(tmp, "deb")
                subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
                games = os.path.join(root, "usr", "games")
                folder = unpack(archive_of(arch), os.path.join(tmp, "archive"))
                self.assertEqual(programs_in(games), programs_in(folder))
                for tool in TOOLS:
                    self.assertIn(tool, programs_in(games))
                for where in (games, folder):
                    for program in programs_in(where):
                        kind = machine_of(os.path.join(where, program))
                        self.assertIn(machine, kind, program)
                        self.assertIn("stripped", kind.replace("not stripped", ""), program)
                for name in DATA:
                    self.assertTrue(os.path.isfile(os.path.join(root, "usr", "share", "qubix", name)), name)
                    self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)
                for name in ("SYSOP.md", "copyright", "changelog.Debian.gz"):
                    self.assertTrue(os.path.isfile(os.path.join(root, "usr", "share", "doc", "qubix", name)))
                self.assertTrue(os.path.isfile(os.path.join(folder, "SYSOP.md")))

    def test_lintian_reports_no_error(self):
        for arch in MACHINES:
            with self.subTest(arch=arch):
                run = subprocess.run(["lintian", "--fail-on", "error", deb_of(arch)],
                                     capture_output=True, text=True)
                errors = [line for line in run.stdout.splitlines() if line.startswith("E:")]
                self.assertEqual(errors, [])
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


def start_local(program, folder, emulator=()):
    """The door started by the sysop at the console (LOC) on a
    pseudo-terminal, in folder."""
    import fcntl
    import pty
    import struct
    import termios
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    proc = subprocess.Popen([*emulator, program, "LOC"], cwd=folder, stdin=slave, stdout=slave,
                            stderr=subprocess.PIPE, start_new_session=True,
                            env=dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8"))
    os.close(slave)
    return proc, harness.Terminal(master, "utf-8", rows=25)


def wait_for(term, proc, text, timeout=30):
    import time
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and text not in term.text():
        if proc.poll() is not None:
            term.pump(0.1)
            break
        term.pump(0.05)
    return text in term.text()


@unittest.skipUnless(os.geteuid() == 0, "installs a package: run as root")
class InstalledPackageTest(unittest.TestCase):
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()

    @classmethod
    def setUpClass(cls):
        installed = subprocess.run(["dpkg-query", "-W", "-f", "${Status}", "qubix"],
                                   capture_output=True, text=True).stdout
        if "installed" in installed and "not-installed" not in installed:
            raise unittest.SkipTest("a qubix package is installed already: it is left alone")
        subprocess.run(["dpkg", "-i", deb_of(cls.arch)], check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["dpkg", "--purge", "qubix"], check=True, stdout=subprocess.DEVNULL)
        for path in ("/usr/games/qubix", "/usr/share/qubix", "/usr/share/doc/qubix"):
            assert not os.path.exists(path), path + " is left after the removal"

    def test_everything_is_in_place(self):
        listed = subprocess.run(["dpkg", "-L", "qubix"], capture_output=True, text=True,
                                check=True).stdout.split()
        wanted = (["/usr/games/" + t for t in TOOLS] + ["/usr/share/qubix/" + d for d in DATA]
                  + ["/usr/share/doc/qubix/" + d for d in ("SYSOP.md", "copyright", "changelog.Debian.gz")])
        for path in wanted:
            self.assertIn(path, listed)
            self.assertTrue(os.path.isfile(path), path)
        version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "qubix"],
                                 capture_output=True, text=True, check=True).stdout
        self.assertTrue(version.startswith(door_version() + "-"), version)
        check = subprocess.run(["/usr/games/qubix-rooms", "check", "/usr/share/qubix/DEFAULT.DAT"],
                               capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_the_door_starts_from_the_installed_files_in_a_door_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("QX.MOD", "DEFAULT.DAT"):
                shutil.copy(os.path.join("/usr/share/qubix", name), folder)
            proc, term = start_local("/usr/games/qubix", folder)
            try:
                self.assertTrue(wait_for(term, proc, "What is your Name"), term.text())
                term.send("Sysop Tester\r")
                self.assertTrue(wait_for(term, proc, "Press any key"), term.text())
                term.send(" ")
                self.assertTrue(wait_for(term, proc, "Version " + door_version()), term.text())
                self.assertIsNone(proc.poll(), proc.stderr.read() if proc.poll() is not None else "")
            finally:
                if proc.poll() is None:
                    proc.kill()
                proc.wait()
                proc.stderr.close()
                os.close(term.fd)


class Arm64ArchiveTest(unittest.TestCase):
    def test_a_caller_plays_a_visit_in_the_unpacked_archive_under_qemu(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = unpack(archive_of("arm64"), tmp)
            saved = harness.EMULATOR, harness.DOOR, test_visits.ROOMS_TOOL
            harness.EMULATOR = [EMULATORS["arm64"]]
            harness.DOOR = os.path.join(folder, "qubix")
            test_visits.ROOMS_TOOL = os.path.join(folder, "qubix-rooms")
            door = harness.Door(folder=folder, name="Pi Caller")
            try:
                visit = test_visits.Visit(self, door)
                visit.opening()
                visit.sign_up("Raspberry")
                visit.key("B")
                visit.key("A")
                visit.play_room(1, 4)
                with open(os.path.join(folder, "DEFAULT.SAV"), "rb") as f:
                    self.assertEqual(f.read()[20:30], b"   1      ", "room 4 solved")
                visit.key("\x1b")
                door.settle(quiet=2.2)
                self.assertEqual(visit.quit(), 0, door.stderr())
                with open(os.path.join(folder, "PLAYERS.DAT"), "rb") as f:
                    self.assertIn(b"Raspberry", f.read())
            finally:
                door.close()
                harness.EMULATOR, harness.DOOR, test_visits.ROOMS_TOOL = saved


if __name__ == "__main__":
    unittest.main()
