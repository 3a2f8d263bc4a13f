#!/usr/bin/env python3
"""Writes the screen library data/QX.MOD: every screen of the door.

Run from the repository root:  python3 tools/make_screens.py
The committed data/QX.MOD is the product; this script is how it was drawn.

Every screen is painted on an 80 x 24 canvas and sent row by row, each row
placed with a cursor move, so the places the door writes to are skipped and
never touched. Nothing is drawn in column 80 (a PC console would wrap the
cursor there) and no line ends on row 24 (its line end would scroll the
screen), and row 25 belongs to the sysop's status line. Each screen ends with
the line end of its last line, so the cursor ends at column 1 of a chosen
row. A screen the door draws on ends in black on black. A screen after which
the door waits for a key ends in light grey on row 20 or above, beside its
art, so that the caller's echoed keys show and the sysop's chat break-in
(four line ends) does not scroll the screen. The palette is the board's: the
six phase colours with their bright edges, white, and dark grey shadows.
"""

import os

ESC = "\x1b"
# Phase colours of the board: (bright edge, background).
PHASE = {1: (15, 7), 2: (10, 2), 3: (12, 4), 4: (11, 3), 5: (13, 5), 6: (14, 6)}
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
CODE_OF = {1: "1", 2: "2", 3: "3", 4: "4", 5: "5", 6: "6", 7: "7", 8: "8", 9: "9",
           10: "0", 11: "!", 12: "@", 13: "#", 14: "$", 15: "%"}


class Canvas:
    def __init__(self):
        self.cells = {}

    def put(self, col, row, text, fg=7, bg=0):
        for i, ch in enumerate(text):
            c = col + i
            assert 1 <= c <= 79 and 1 <= row <= 24, (c, row, text)
            self.cells[(c, row)] = (ch, fg, bg)

    def fill(self, c1, r1, c2, r2, ch=" ", fg=7, bg=0):
        for r in range(r1, r2 + 1):
            self.put(c1, r, ch * (c2 - c1 + 1), fg, bg)

    def centre(self, row, text, fg=7, bg=0, width=80):
        self.put((width - len(text)) // 2 + 1, row, text, fg, bg)

    def box(self, c1, r1, c2, r2, fg=8, double=False, bg=0):
        h, v, tl, tr, bl, br = ("═", "║", "╔", "╗", "╚", "╝") if double else \
            ("─", "│", "┌", "┐", "└", "┘")
        self.put(c1, r1, tl + h * (c2 - c1 - 1) + tr, fg, bg)
        self.put(c1, r2, bl + h * (c2 - c1 - 1) + br, fg, bg)
        for r in range(r1 + 1, r2):
            self.put(c1, r, v, fg, bg)
            self.put(c2, r, v, fg, bg)

    def bevel(self, c1, r1, c2, r2, phase, inside=True):
        """A raised block in a phase colour, lit top and left, shadowed
        bottom and right, as the board draws its zones."""
        lit, bg = PHASE[phase]
        w = c2 - c1 + 1
        self.put(c1, r1, "█" + "▀" * (w - 2), lit, bg)
        self.put(c2, r1, "█", 8, bg)
        for r in range(r1 + 1, r2):
            self.put(c1, r, "█", lit, bg)
            if inside:
                self.put(c1 + 1, r, " " * (w - 2), 15, bg)
            self.put(c2, r, "█", 8, bg)
        self.put(c1, r2, "█", lit, bg)
        self.put(c1 + 1, r2, "▄" * (w - 2) + "█", 8, bg)

    def panel(self, c1, r1, c2, r2):
        """A dark panel with the door's bevel frame: lit top, shadowed foot."""
        self.put(c1, r1, " " + "▄" * (c2 - c1 - 1) + " ", 15)
        for r in range(r1 + 1, r2):
            self.put(c1, r, " █", 15)
            self.put(c1 + 2, r, " " * (c2 - c1 - 3), 7)
            self.put(c2 - 1, r, "█ ", 8)
        self.put(c1, r2, " " + "▀" * (c2 - c1 - 1) + " ", 8)


# Block letters, three text rows of half blocks (six pixel rows).
FONT = {
    "Q": ["█▀▀▀█", "█ ▄ █", "▀▀▀▀▄"],
    "U": ["█   █", "█   █", "▀▀▀▀▀"],
    "B": ["█▀▀▀▄", "█▀▀▀▄", "▀▀▀▀ "],
    "I": [" ▀█▀ ", "  █  ", " ▀▀▀ "],
    "X": ["█   █", " ▀▄▀ ", "▀   ▀"],
}


def logo(cv, col, row, shadow=False, step=7):
    """QUBIX in block letters, each letter in a phase colour, with a shadow."""
    colours = [15, 10, 12, 11, 13]
    for i, letter in enumerate("QUBIX"):
        for r, line in enumerate(FONT[letter]):
            c = col + i * step
            if shadow:
                for k, ch in enumerate(line):
                    if ch != " " and (c + k + 1, row + r + 1) not in cv.cells:
                        cv.put(c + k + 1, row + r + 1, "░", 8)
            for k, ch in enumerate(line):
                if ch != " ":
                    cv.put(c + k, row + r, ch, colours[i])


def cubes(cv, col, row, phases):
    """A strip of little raised cubes, two columns each."""
    for i, p in enumerate(phases):
        lit, bg = PHASE[p]
        cv.put(col + 3 * i, row, "▀", lit, bg)
        cv.put(col + 3 * i + 1, row, "█", 8, bg)


def rainbow_bar(cv, row, c1=2, c2=78):
    """The separator of the title screen, drawn in the phase colours."""
    order = [15, 10, 12, 11, 13, 14]
    for c in range(c1, c2 + 1):
        cv.put(c, row, "─", order[((c - c1) // 5) % len(order)])


def key(cv, col, row, k, text, kfg=15, tfg=7):
    cv.put(col, row, "[", 8)
    cv.put(col + 1, row, k, kfg)
    cv.put(col + 2, row, "]", 8)
    cv.put(col + 4, row, text, tfg)


def sgr(fg, bg):
    f = PC_TO_ANSI[fg & 7] + 30
    b = PC_TO_ANSI[bg & 7] + 40
    return f"{ESC}[0;{'1;' if fg >= 8 else ''}{f};{b}m"


def colour(fg, bg):
    if bg == 0 and fg in CODE_OF:
        return "`" + CODE_OF[fg]
    return sgr(fg, bg)


def emit(cv, end_row=24, clear=False, waits=False):
    """The lines of a screen: each painted row as one line."""
    lines = []
    if clear:
        lines.append(ESC + "[2J")
    rows = sorted({r for (_, r) in cv.cells})
    for r in rows:
        cols = sorted(c for (c, rr) in cv.cells if rr == r)
        out, last, cur = "", None, None
        for c in cols:
            ch, fg, bg = cv.cells[(c, r)]
            if last is None:
                out += f"{ESC}[{r};{c}H"
            elif c != last + 1:
                out += f"{ESC}[{c - last - 1}C"
            if (fg, bg) != cur and not (ch == " " and cur is not None and bg == cur[1]):
                out += colour(fg, bg)
                cur = (fg, bg)
            out += ch
            last = c
        if r == 24:
            out += f"{ESC}[1;1H"  # its line end must not scroll the screen
        lines.append(out)
    # The last line end leaves the cursor at column 1 of end_row: in light
    # grey where the door waits for a key, else in black.
    lines.append(f"{ESC}[{max(end_row - 1, 1)};1H" + (sgr(7, 0) if waits else f"{ESC}[0;30;40m"))
    return lines


SCREENS = []


def screen(name, lines):
    SCREENS.append((name, lines))


def frame_screen(cv):
    """The outer frame shared by the full screens; column 1 stays free for
    the echo of the key the door waits for."""
    cv.box(2, 1, 79, 23, 8)
    cubes(cv, 4, 23, [2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6])
    cubes(cv, 43, 23, [6, 5, 4, 3, 2, 1, 6, 5, 4, 3, 2, 1])


# --------------------------------------------------------------------------
# QX1: the start screen.
def start_screen():
    cv = Canvas()
    frame_screen(cv)
    logo(cv, 23, 5)
    cv.centre(9, "A  P U Z Z L E  O F  S H I F T I N G  Z O N E S", 8)
    # A little board: zones in every phase colour.
    layout = [(22, 11, 31, 15, 2), (32, 11, 47, 13, 3), (48, 11, 57, 15, 4),
              (32, 14, 39, 18, 5), (40, 14, 47, 18, 6), (22, 16, 31, 18, 1), (48, 16, 57, 18, 5)]
    for c1, r1, c2, r2, p in layout:
        cv.bevel(c1, r1, c2, r2, p)
    for c, r, l in [(23, 12, "A"), (33, 12, "B"), (49, 12, "C"), (33, 15, "D"), (41, 15, "E"),
                    (23, 17, "F"), (49, 17, "G")]:
        lit, bg = PHASE[[p for (c1, r1, _, _, p) in layout if c1 == c - 1 and r1 == r - 1][0]]
        cv.put(c, r, l, 15, bg)
    cv.centre(19, "Bring every zone down to phase 1, and never to 0.", 7)
    cv.centre(20, ">> Press any key <<", 15)
    return emit(cv, 20, waits=True)


# --------------------------------------------------------------------------
# QX2: the play screen. The board fills columns 5-44 of rows 3-14.
def play_screen():
    cv = Canvas()
    # Bevel frame round the board.
    cv.put(3, 2, "▄" * 44, 15)
    for r in range(3, 15):
        cv.put(3, r, "██", 15)
        cv.put(45, r, "██", 8)
    cv.put(3, 15, "▀" * 44, 8)
    # Row 16 from column 6 is the zone-set title.
    cv.put(3, 16, "»", 8)
    # Side panel: it keeps off row 16, where the title may run long.
    logo(cv, 49, 2, step=6)
    cv.box(47, 5, 79, 15, 8)
    cv.put(49, 5, " Keys ", 15)
    key(cv, 49, 6, "A", "to Z  shift that zone", 14)
    key(cv, 49, 7, "1", "how to play", 14)
    key(cv, 49, 8, "2", "start the room again", 14)
    key(cv, 49, 9, "3", "draw the board again", 14)
    key(cv, 49, 10, "4", "give up this game", 14)
    cv.put(49, 11, "[", 8)
    cv.put(50, 11, "Esc", 15)
    cv.put(53, 11, "]", 8)
    cv.put(55, 11, "leave Qubix", 7)
    cv.put(48, 12, "─" * 31, 8)
    # The phases from 6 down to 1, the goal.
    cv.put(49, 13, "Phase", 15)
    for i, p in enumerate([6, 5, 4, 3, 2, 1]):
        lit, bg = PHASE[p]
        c = 56 + 3 * i
        cv.put(c, 13, "▀", lit, bg)
        cv.put(c + 1, 13, "█", 8, bg)
        cv.put(c, 14, str(p), lit)
    cv.put(73, 14, "= goal", 8)
    cv.put(4, 18, "A shift lowers the zone and every zone it touches by one phase:", 8)
    cv.put(4, 19, "bring them all down to 1, and none of them to 0.", 8)
    # Status row 21: score at 12-21, level-room at 28-32, the key at 76.
    cv.box(2, 20, 79, 22, 8)
    cv.put(4, 21, "Score", 14)
    cv.put(11, 21, " ", 1, 7)
    cv.put(22, 21, " ", 1, 7)
    cv.put(23, 21, "Room", 14)
    cv.put(27, 21, " ", 1, 7)
    cv.put(33, 21, " ", 1, 7)
    cv.put(36, 21, "Press a zone letter or a key", 7)
    cv.put(66, 21, "Your move", 15)
    cv.put(75, 21, " ", 0, 7)
    cv.put(77, 21, " ", 0, 7)
    return emit(cv, 24)


# QX7: the solved screen, drawn over the play screen.
def solved_screen():
    cv = Canvas()
    cv.panel(11, 5, 39, 12)
    cv.put(14, 7, "R O O M   S O L V E D", 14)
    cubes(cv, 16, 8, [1, 1, 1, 1, 1, 1, 1])
    cv.put(14, 9, "Every zone at phase 1!", 15)
    cv.put(15, 11, "Press any key to go on", 3)
    return emit(cv, 11, waits=True)


# --------------------------------------------------------------------------
# QX3: the zone-set chooser. The door writes each set's letter and title
# inside the box, in columns 5-76 of rows 9-20 (one column, or two when there
# are more than twelve sets); the key at column 60 of row 22.
def zone_set_screen():
    cv = Canvas()
    logo(cv, 4, 2, shadow=False)
    cv.put(42, 2, "Z O N E   S E T S", 15)
    cv.put(42, 3, "Each set holds its own levels", 8)
    cv.put(42, 4, "and keeps your solved rooms.", 8)
    cv.box(2, 7, 79, 21, 8)
    cv.put(4, 7, " Choose one ", 14)
    cubes(cv, 59, 21, [2, 3, 4, 5, 6, 1])
    cv.put(21, 22, "Press the letter of a set (Esc: back)", 15)
    cv.put(59, 22, " ", 7)
    return emit(cv, 24)


# QX4: the room chooser. Title on row 8, level at column 53 of row 9, rooms
# of 9 x 3 at columns 25/36/47 of rows 11-13, 15-17, 19-21, key at (55, 23).
def room_screen():
    cv = Canvas()
    logo(cv, 23, 2)
    cv.put(48, 9, "Level", 14)
    cv.box(22, 10, 58, 22, 8, double=True)
    phases = [2, 3, 4, 5, 6, 2, 3, 4, 5]
    for i in range(9):
        c = 25 + 11 * (i % 3)
        r = 11 + 4 * (i // 3)
        lit, bg = PHASE[phases[i]]
        cv.put(c, r, "█" + "▀" * 7, lit, bg)
        cv.put(c + 8, r, "█", 8, bg)
        cv.put(c, r + 1, "█", lit, bg)
        cv.put(c + 1, r + 1, f" Room {i + 1}", 15, bg)
        cv.put(c + 8, r + 1, "█", 8, bg)
        cv.put(c, r + 2, "█", lit, bg)
        cv.put(c + 1, r + 2, "▄" * 7 + "█", 8, bg)
    cv.put(4, 12, "Solved rooms", 8)
    cv.put(4, 13, "leave the grid.", 8)
    cv.put(4, 15, "Solve all nine", 8)
    cv.put(4, 16, "to reach the", 8)
    cv.put(4, 17, "next level.", 8)
    cv.put(61, 12, "Each room", 8)
    cv.put(61, 13, "starts afresh", 8)
    cv.put(61, 14, "when you pick it.", 8)
    cv.put(61, 16, "[Esc] back to", 8)
    cv.put(61, 17, "the menu", 8)
    prompt = "Pick a room, 1 to 9:"
    cv.put(54 - len(prompt), 23, prompt, 15)
    return emit(cv, 24)


# --------------------------------------------------------------------------
# QX8: the title, rows 1-7; the door writes from row 8 on.
def title_screen():
    cv = Canvas()
    logo(cv, 23, 2)
    cubes(cv, 4, 3, [2, 3, 4, 5])
    cubes(cv, 65, 3, [5, 4, 3, 2])
    cv.centre(6, "the puzzle door of shifting zones", 8)
    return emit(cv, 8)


# QX6: under the title for the new player's name; the door writes from
# row 11.
def name_screen():
    cv = Canvas()
    cv.put(2, 8, "▄" * 77, 8)
    cv.centre(9, "N E W   P L A Y E R", 14)
    cv.put(2, 10, "▀" * 77, 8)
    return emit(cv, 11)


# QX9: the main menu. It paints every cell of rows 1-23, so that drawing it
# again wipes the reset question off.
def menu_screen():
    cv = Canvas()
    cv.fill(1, 1, 79, 23)
    frame_screen(cv)
    logo(cv, 23, 3)
    cv.centre(7, "M A I N   M E N U", 8)
    entries = [("B", "Begin a game", "play the next room of a zone set"),
               ("R", "Reset and begin", "clear your solved rooms in a set"),
               ("L", "List the players", "everyone who plays Qubix here"),
               ("W", "The Wis-Wall", "read and write the players' wall"),
               ("S", "High scores", "the twenty best games"),
               ("I", "How to play", "the rules, the keys, the phases"),
               ("A", "About Qubix", "who made it"),
               ("Q", "Quit", "back to the BBS")]
    phases = [2, 3, 4, 5, 6, 1, 2, 3]
    for i, (k, name, what) in enumerate(entries):
        r = 10 + i
        lit, bg = PHASE[phases[i]]
        cv.put(14, r, "▐", lit)
        cv.put(15, r, f" {k} ", 15 if phases[i] != 1 else 0, bg)
        cv.put(18, r, "▌", 8)
        cv.put(21, r, name, 15)
        cv.put(40, r, what, 8)
    cv.centre(20, "Press the key of your choice", 7)
    return emit(cv, 20, waits=True)


# QX10: the reset question, drawn over the menu.
def reset_screen():
    cv = Canvas()
    cv.panel(17, 8, 63, 15)
    cv.put(21, 10, "Reset your solved rooms in a zone set", 14)
    cv.put(21, 11, "and start it again from level 1?", 14)
    cv.put(21, 13, "Are you sure?", 15)
    cv.put(35, 13, "(Y/N)", 7)
    return emit(cv, 13, waits=True)


# QX11: the player list: aliases from row 13 (columns 5, 30, 55); shown
# under the title, and again for each page, so it blanks the list.
def players_screen():
    cv = Canvas()
    cv.put(2, 8, "▄" * 77, 8)
    cv.centre(9, "T H E   P L A Y E R S", 14)
    cv.centre(10, "Everyone who has signed up for Qubix on this board", 8)
    cv.put(2, 11, "▀" * 77, 8)
    cv.fill(1, 12, 79, 22)
    for c in (3, 28, 53):
        for r in range(13, 23):
            cv.put(c, r, "·", 8)
    cv.centre(23, "A key shows the next page, or returns to the menu", 8)
    return emit(cv, 24)


# --------------------------------------------------------------------------
# QX12 and QX13: the Wis-Wall. Lines on rows 6-20 (columns 6 and 56), the
# prompts on row 24.
def wall_head_screen():
    cv = Canvas()
    cv.put(3, 1, "▄" * 75, 6)
    cv.put(3, 2, "█", 14, 6)
    cv.put(4, 2, " " * 73, 15, 6)
    cv.put(31, 2, "T H E   W I S - W A L L", 15, 6)
    cv.put(77, 2, "█", 8, 6)
    cv.put(3, 3, "▀" * 75, 8)
    cv.put(6, 22, "[", 8)
    cv.put(7, 22, "A", 15)
    cv.put(8, 22, "] add a line", 7)
    cv.put(30, 22, "[", 8)
    cv.put(31, 22, "Q", 15)
    cv.put(32, 22, "] back to the menu", 7)
    cv.put(58, 22, "[", 8)
    cv.put(59, 22, "*", 15)
    cv.put(60, 22, "] hang up", 7)
    return emit(cv, 24)


def wall_screen():
    cv = Canvas()
    # Bricks round the panel.
    for r in range(4, 22):
        brick = "▐▌" if r % 2 else "▌▐"
        cv.put(1, r, brick, 6)
        cv.put(78, r, brick, 6)
    cv.put(3, 4, "▄" * 75, 8)
    cv.put(6, 4, " Message ", 14)
    cv.put(56, 4, " Signed ", 14)
    cv.fill(3, 5, 77, 21)
    for r in range(7, 20, 2):
        cv.put(6, r, "·" * 44, 8)
        cv.put(56, r, "·" * 20, 8)
    for r in range(6, 21, 2):
        cv.put(52, r, "│", 8)
    cv.put(3, 21, "▀" * 75, 8)
    return emit(cv, 24)


# --------------------------------------------------------------------------
# QX14: the high scores: rows 3-22, names at 40 and scores at 67.
def scores_screen():
    cv = Canvas()
    big = [
        "█ █ ▀█▀ █▀▀ █ █",
        "█▀█  █  █ ▄ █▀█",
        "▀ ▀ ▀▀▀ ▀▀▀ ▀ ▀",
        "",
        "█▀▀ █▀▀ █▀█ █▀▄ █▀▀ █▀▀",
        "▀▀█ █   █ █ █▀▄ █▀  ▀▀█",
        "▀▀▀ ▀▀▀ ▀▀▀ ▀ ▀ ▀▀▀ ▀▀▀",
    ]
    for i, line in enumerate(big):
        for k, ch in enumerate(line):
            if ch != " ":
                cv.put(4 + k, 4 + i, ch, [14, 14, 6, 0, 11, 11, 3][i])
    cube_rows = [(13, [2, 3, 4, 5, 6, 1, 2, 3]), (15, [3, 4, 5, 6, 1, 2, 3]), (17, [4, 5, 6, 1, 2, 3])]
    for r, ph in cube_rows:
        cubes(cv, 4, r, ph)
    cv.put(4, 20, "The best twenty games", 8)
    cv.put(4, 21, "of every zone set", 8)
    cv.put(33, 1, "Rank", 8)
    cv.put(40, 1, "Player", 15)
    cv.put(67, 1, "Score", 15)
    cv.put(33, 2, "─" * 45, 8)
    for k in range(1, 21):
        fg = {1: 14, 2: 15, 3: 6}.get(k, 8)
        cv.put(33, k + 2, f"{k:>2}.", fg)
        cv.put(61, k + 2, "·" * 5, 8)
    cv.put(33, 23, "─" * 45, 8)
    return emit(cv, 24, clear=False)


# QX15: the place won, drawn over whatever was on the screen; the door puts
# the place at column 49 of row 12 in yellow on blue.
def place_screen():
    cv = Canvas()
    cv.panel(19, 8, 62, 16)
    cv.put(23, 10, "N E W   H I G H   S C O R E !", 14)
    cv.put(25, 12, "Your game takes place", 15)
    cv.put(48, 12, "    ", 14, 1)
    cv.put(54, 12, "of 20", 15)
    cubes(cv, 25, 14, [6, 5, 4, 3, 2, 1, 6, 5, 4, 3])
    return emit(cv, 24)


# QX16: the zone set is complete.
def complete_screen():
    cv = Canvas()
    frame_screen(cv)
    logo(cv, 23, 3)
    cv.centre(8, "Z O N E   S E T   C O M P L E T E", 14)
    for i, p in enumerate([1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1]):
        c = 18 + 4 * i
        cv.bevel(c, 10, c + 3, 12, p)
    cv.centre(14, "You have solved every room of every level.", 15)
    cv.centre(15, "500 points are added to your score, and the set", 7)
    cv.centre(16, "starts again from level 1 the next time you play it.", 7)
    cv.centre(19, ">> Press any key <<", 15)
    return emit(cv, 19, waits=True)


# QX5: farewell.
def farewell_screen():
    cv = Canvas()
    frame_screen(cv)
    logo(cv, 23, 5)
    cv.centre(10, "Maybe another time, then.", 15)
    cv.centre(12, "The zones will wait for you: come back whenever", 7)
    cv.centre(13, "you feel like shifting a few of them.", 7)
    cv.centre(16, "Back to the BBS after a key...", 8)
    return emit(cv, 16, waits=True)


# --------------------------------------------------------------------------
# Text pages: I1 (how to play), QX17 (about), the sign-up pages.
def text_page(title, paragraphs, footer, end_row=24, question=False):
    cv = Canvas()
    cv.put(3, 1, "▄" * 75, 8)
    cv.put(3, 2, "█", 15, 1)
    cv.put(4, 2, " " * 73, 15, 1)
    cv.put((80 - len(title)) // 2 + 1, 2, title, 15, 1)
    cv.put(77, 2, "█", 8, 1)
    cv.put(3, 3, "▀" * 75, 8)
    r = 5
    for para in paragraphs:
        if isinstance(para, tuple):
            fg, text = para
        else:
            fg, text = 7, para
        for line in text.split("\n"):
            cv.put(5, r, line, fg)
            r += 1
        r += 1
    assert r <= 20, title
    cubes(cv, 5, 20, [2, 3, 4, 5, 6, 1])
    cv.put(25, 20, footer, 15 if question else 14)
    return cv


def instructions():
    p1 = text_page("H O W   T O   P L A Y   Q U B I X", [
        "A room is a board of coloured zones. Each zone has a letter, shown in its\n"
        "top-left corner, and a phase, shown by its colour.",
        (15, "Press a zone's letter to shift it: the zone and every zone that touches it\n"
             "fall by one phase."),
        "The room is solved when every zone stands at phase 1, the light grey one.\n"
        "A zone that falls below phase 1 reaches phase 0, and the room is lost:\n"
        "so never shift a zone at phase 1, nor a zone that touches one.",
        (3, "Zones that only meet at a corner do not touch. Two areas with the same\n"
            "letter are one zone, and shift together."),
    ], "Press any key for the phases...")
    phases = text_page("T H E   S I X   P H A S E S", [], "Press any key for the keys...")
    names = {6: "phase 6  brown", 5: "phase 5  magenta", 4: "phase 4  cyan",
             3: "phase 3  red", 2: "phase 2  green", 1: "phase 1  light grey: the goal"}
    for i, p in enumerate([6, 5, 4, 3, 2, 1]):
        r = 5 + 2 * i
        phases.bevel(6, r, 13, r + 1, p, inside=False)
        phases.put(16, r, names[p], PHASE[p][0])
    phases.put(16, 17, "Every shift scores 10 points, and 2 more for each zone it", 7)
    phases.put(16, 18, "lowers beside its own. Nine rooms make a level; solve them", 7)
    phases.put(16, 19, "all to go on. Finishing a zone set earns 500 points.", 7)
    p3 = text_page("K E Y S", [
        (15, "In a room"),
        "  A to Z   shift that zone          1   this help\n"
        "  2        start the room again     3   draw the board again\n"
        "  4        give up: the game ends and the score is kept\n"
        "  Esc      leave Qubix at once (the score is kept, the room is not)",
        (15, "Hints"),
        "  Count first: how often must each zone fall to reach 1? A zone whose\n"
        "  neighbours are already low must be lowered by shifting itself.\n"
        "  The order of your shifts does not change where you end up, only\n"
        "  whether you pass through phase 0 on the way.",
    ], "Press any key to return...")
    # The door shows it over the menu or the board without clearing: the
    # first page clears the screen itself.
    lines = (["%CLS"] + emit(p1, 20, waits=True) + ["%KEY"] + emit(phases, 20, waits=True) + ["%KEY"]
             + emit(p3, 20, waits=True) + ["%KEY"])
    return lines


def about():
    cv = text_page("A B O U T   Q U B I X", [
        (15, "Qubix 2.0a, a puzzle door for bulletin-board systems."),
        "Every room is a board of lettered zones. Shift them down, phase by\n"
        "phase, until the whole board stands at phase 1.",
        "The rooms of the default zone set were made and proved solvable by the\n"
        "room tool that comes with the door; a sysop can make new zone sets with\n"
        "it and add them to QUBIX.DAT.",
        (3, "Written for sysops who like their callers puzzled."),
    ], "Press any key to return...")
    return emit(cv, 20, waits=True) + ["%KEY"]


def signup_pages():
    pages = [
        ("W E L C O M E   T O   Q U B I X", [
            "You have not played Qubix on this board before. A few pages tell you\n"
            "what it is, and then you choose the name the other players will see.",
            (15, "Qubix is a puzzle: a board of coloured zones that you shift, one letter\n"
                 "at a time, until every zone stands at phase 1."),
        ], "Would you like to read on? (Y/N)"),
        ("T H E   B O A R D", [
            "Every zone has a letter and a colour. The colour is its phase, from 6\n"
            "(brown) down to 1 (light grey).",
            "Shifting a zone lowers it and every zone touching it by one phase. A\n"
            "zone pushed below phase 1 loses the room.",
        ], "Still with us? (Y/N)"),
        ("L E V E L S   A N D   S C O R E S", [
            "Nine rooms make a level. Solve them in any order; when all nine are\n"
            "solved the next level opens. Your solved rooms are kept between calls.",
            "Each shift scores points. When a game ends, a good score joins the\n"
            "high-score list that every player of this board can see.",
        ], "Shall we go on? (Y/N)"),
        ("O N E   L A S T   T H I N G", [
            "Next you choose your name for Qubix: up to 20 characters, colour\n"
            "codes allowed. Nobody else may have it already.",
            (14, "The early levels teach the rules; the last ones will not be kind."),
        ], "Do you want to join? (Y/N)"),
    ]
    for i, (title, paras, question) in enumerate(pages):
        cv = text_page(title, paras, question, question=True)
        screen(f"SCREEN{i + 1}.ANS", ["%CLS"] + emit(cv, 20, waits=True))


def sysop_note():
    cv = Canvas()
    cv.put(2, 19, "▐", 13)
    cv.put(4, 19, "Sysop: local mode on this console: no modem line, you play as the caller.", 13)
    cv.put(4, 20, "Install notes: SYSOP.md. New zone sets: the qubix-rooms tool.", 5)
    return emit(cv, 20, waits=True)


def build():
    screen("QX1.ANS", start_screen())
    screen("QX2.ANS", play_screen())
    screen("QX3.ANS", zone_set_screen())
    screen("QX4.ANS", room_screen())
    screen("QX5.ANS", farewell_screen())
    screen("QX6.ANS", name_screen())
    screen("QX7.ANS", solved_screen())
    screen("QX8.ANS", title_screen())
    screen("QX9.ANS", menu_screen())
    screen("QX10.ANS", reset_screen())
    screen("QX11.ANS", players_screen())
    screen("QX12.ANS", wall_head_screen())
    screen("QX13.ANS", wall_screen())
    screen("QX14.ANS", scores_screen())
    screen("QX15.ANS", place_screen())
    screen("QX16.ANS", complete_screen())
    screen("QX17.ANS", about())
    signup_pages()
    screen("I1.ANS", instructions())
    screen("T2.Ans", sysop_note())


def main():
    build()
    out = [
        "Qubix screen library. Each screen starts with a line %NAME and ends with",
        "a line %ESC; %CLS clears the screen and %KEY waits for a key. Lines hold",
        "code page 437 text, colour codes and ANSI sequences.",
        "",
    ]
    for name, lines in SCREENS:
        out.append("%" + name)
        out.extend(lines)
        out.append("%ESC")
    data = ("\r\n".join(out) + "\r\n").encode("cp437")
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with open(os.path.join(root, "data", "QX.MOD"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
