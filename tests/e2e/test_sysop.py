"""The sysop tool's bulletins read back from outside: the JSON bulletin parses
and agrees with Scores.Dat and Wis-Wall.Dat as their bytes say, the HTML
bulletin is one page with every text escaped, and in headless Chromium the
score rows come out in the door's colours."""

import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

SOURCE_DIR = os.environ.get("QUBIX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BINARY_DIR = os.environ.get("QUBIX_BINARY_DIR", os.path.join(SOURCE_DIR, "build-test"))
TOOL = os.path.join(BINARY_DIR, "qubix-sysop")
# The emulator of a cross build (see harness.command).
EMULATOR = os.environ.get("QUBIX_EMULATOR", "").split()

# The PC colours as the HTML bulletin writes them.
PC = {
    "3": (0x00, 0xAA, 0xAA), "4": (0xAA, 0x00, 0x00), "9": (0x55, 0x55, 0xFF), "0": (0x55, 0xFF, 0x55),
    "@": (0xFF, 0x55, 0x55), "#": (0xFF, 0x55, 0xFF), "$": (0xFF, 0xFF, 0x55), "%": (0xFF, 0xFF, 0xFF),
}

# Score rows, best first, each name in a colour of its own that nothing else
# on the page takes.
ROWS = [("`@Red Baron", 9000), ("`0Green <b>&", 800), ("`9Blue \x82t\xe9", 70), ("`#Pink Pam", 6),
        ("`4Dark Red", -5)]


def record(text, blanks_to, length):
    data = text.encode("latin-1")[:blanks_to]
    return data.ljust(blanks_to, b" ").ljust(length, b"\0")


def make_folder(folder):
    with open(os.path.join(folder, "Scores.Dat"), "wb") as f:
        for name, score in ROWS:
            f.write(record(name.ljust(20)[:20] + str(score), 38, 40))
        f.write(record("", 38, 40) * (20 - len(ROWS)))
    with open(os.path.join(folder, "Wis-Wall.Dat"), "wb") as f:
        for n in range(1, 9):
            f.write(record(("`%Line " + str(n) + " <i>\x9b\x01").ljust(44) + "`$Sig" + str(n), 78, 80))
    with open(os.path.join(folder, "PLAYERS.DAT"), "wb") as f:
        f.write(record("Ann".ljust(20) + "`2Ann".ljust(20) + "12-01-20260", 78, 80))
        f.write(record("DELETED", 78, 80))
        f.write(record("Bob".ljust(20) + "Bob".ljust(20) + "12-02-20261", 78, 80))
    with open(os.path.join(folder, "QUBIX.DAT"), "wb") as f:
        f.write(b"`%Qubix\r\nDEFAULT\r\n")


def without_codes(text):
    """A stored text as the caller sees it: colour codes and trailing blanks
    gone (a backquote that ends the text is dropped)."""
    return re.sub(r"`.?", "", text, flags=re.S).rstrip(" ")


class BulletinTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qubix-sysop-")
        make_folder(self.folder)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def bulletin(self, form, *more):
        result = subprocess.run([*EMULATOR, TOOL, "-d", self.folder, "bulletin", form, *more], capture_output=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        return result.stdout

    def test_json_bulletin_agrees_with_the_record_files(self):
        doc = json.loads(self.bulletin("json").decode("utf-8"))
        self.assertEqual(doc["players"], 2)
        with open(os.path.join(self.folder, "Scores.Dat"), "rb") as f:
            table = f.read()
        self.assertEqual(len(doc["scores"]), 20)
        for n, row in enumerate(doc["scores"]):
            stored = table[n * 40:n * 40 + 40]
            name = stored[0:20].decode("cp437").strip(" ")
            digits = re.match(rb" *(-?[0-9]*)", stored[20:27]).group(1)
            self.assertEqual(row["place"], n + 1)
            self.assertEqual(row["nameRaw"], name)
            self.assertEqual(row["name"], without_codes(name))
            self.assertEqual(row["score"], int(digits) if digits not in (b"", b"-") else 0)
        with open(os.path.join(self.folder, "Wis-Wall.Dat"), "rb") as f:
            wall = f.read()
        self.assertEqual(len(doc["wall"]), 8)
        for n, line in enumerate(doc["wall"]):
            stored = wall[n * 80:n * 80 + 80]
            message, signature = stored[0:44].decode("cp437"), stored[44:64].decode("cp437")
            self.assertEqual(line["messageRaw"], message)
            self.assertEqual(line["signatureRaw"], signature)
            # Shown as a PC screen shows it: byte 1 is a smiling face.
            self.assertEqual(line["message"], without_codes(message).replace("\x01", "\u263a"))
        self.assertEqual(doc["scores"][1]["name"], "Green <b>&")
        self.assertEqual(doc["scores"][2]["name"], "Blue \u00e9t\u0398")

    def test_html_bulletin_is_one_page_with_every_text_escaped(self):
        page = self.bulletin("html").decode("utf-8")
        self.assertNotRegex(page, r"(?i)<(script|link|img|iframe)|(src|href)=|url\(")

        class Reader(html.parser.HTMLParser):
            def __init__(self):
                super().__init__()
                self.tags, self.text = [], ""

            def handle_starttag(self, tag, attrs):
                self.tags.append(tag)

            def handle_data(self, data):
                self.text += data

        reader = Reader()
        reader.feed(page)
        self.assertNotIn("b", reader.tags)
        self.assertNotIn("i", reader.tags)
        self.assertIn("Green <b>&", reader.text)
        self.assertIn("Line 1 <i>\u00a2\u263a", reader.text)
        self.assertIn("Blue \u00e9t\u0398", reader.text)
        self.assertNotIn("`", reader.text)

    def test_output_file_is_replaced_whole(self):
        target = os.path.join(self.folder, "web", "qubix.html")
        os.mkdir(os.path.dirname(target))
        with open(target, "w") as f:
            f.write("old")
        self.assertEqual(self.bulletin("html", "-o", target), b"")
        with open(target, encoding="utf-8") as f:
            self.assertTrue(f.read().startswith("<!DOCTYPE html>"))
        self.assertEqual(os.listdir(os.path.dirname(target)), ["qubix.html"])


def chromium():
    for name in (os.environ.get("QUBIX_CHROMIUM", ""), "chromium", "chromium-browser"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert depth == 8 and colour in (2, 6)
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                corner = previous[i - step] if i >= step else 0
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return rows


def of_colour(pixel, colour):
    """A pixel of text in that colour on black: the colour, dimmed at most a
    little by the font's smoothing."""
    top = max(colour)
    scale = max(pixel) / top
    if scale < 0.6:
        return False
    return all(abs(p - scale * c) <= 14 for p, c in zip(pixel, colour))


@unittest.skipUnless(chromium(), "chromium is not installed: `make test-browser` installs it and runs this test")
class BrowserBulletinTest(unittest.TestCase):
    def test_scores_show_in_the_doors_colours(self):
        with tempfile.TemporaryDirectory(prefix="qubix-bulletin-") as scratch:
            make_folder(scratch)
            page = os.path.join(scratch, "bulletin.html")
            result = subprocess.run([*EMULATOR, TOOL, "-d", scratch, "bulletin", "html", "-o", page], capture_output=True,
                                    timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            shot = os.path.join(scratch, "shot.png")
            command = [chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                       "--disable-background-networking", "--disable-component-update", "--disable-sync",
                       "--user-data-dir=" + os.path.join(scratch, "profile"), "--hide-scrollbars",
                       "--force-color-profile=srgb", "--force-device-scale-factor=2", "--window-size=760,460",
                       "--screenshot=" + shot, "file://" + page]
            if hasattr(os, "geteuid") and os.geteuid() == 0:
                command.insert(1, "--no-sandbox")
            run = subprocess.run(command, capture_output=True, timeout=120)
            self.assertTrue(os.path.exists(shot), run.stderr.decode(errors="replace")[-2000:])
            pixels = read_png(shot)

        # Where each score row's name shows, by its colour.
        places = []
        for name, _ in ROWS:
            colour = PC[name[1]]
            spots = [(x, y) for y, row in enumerate(pixels) for x, p in enumerate(row) if of_colour(p, colour)]
            self.assertGreater(len(spots), 30, "no text in the colour of " + name)
            places.append((min(y for _, y in spots), max(y for _, y in spots), max(x for x, _ in spots)))
        # Top to bottom in the table's order, one row each.
        for upper, lower in zip(places, places[1:]):
            self.assertLess(upper[1], lower[0], "score rows out of order or overlapping")
        # Each row's place and score in the door's cyan, the score right of
        # the name.
        cyan = PC["3"]
        for (top, bottom, right), (name, _) in zip(places, ROWS):
            score = [x for y in range(top, bottom + 1) for x, p in enumerate(pixels[y]) if of_colour(p, cyan) and x > right]
            self.assertGreater(len(score), 10, "no cyan score beside " + name)
        # The page is black behind the text.
        self.assertEqual(pixels[len(pixels) - 2][4], (0, 0, 0))


if __name__ == "__main__":
    unittest.main()
