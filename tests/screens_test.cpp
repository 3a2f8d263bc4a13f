// The screen library data/QX.MOD: every screen the door shows is there,
// fits the 80 x 24 text area, and leaves free the places the door writes to.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "screen_check.h"
#include "support/program.h"

namespace qubix::screens {
namespace {

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

const std::vector<LibraryScreen>& library() {
  static const auto lib = readLibrary(readBytes(std::string(QUBIX_SOURCE_DIR) + "/data/QX.MOD"));
  return lib;
}

const LibraryScreen& screenNamed(const std::string& name) {
  const LibraryScreen* s = findScreen(library(), name);
  if (!s) throw std::runtime_error("no screen " + name);
  return *s;
}

Grid played(const std::string& name) {
  Grid g;
  g.play(screenNamed(name));
  return g;
}

// The screens the door's code names, and those it builds from a number.
std::set<std::string> namedScreens() {
  std::set<std::string> names = {"I1.ANS", "T2.Ans"};
  for (int i = 1; i <= 17; ++i) names.insert("QX" + std::to_string(i) + ".ANS");
  for (int i = 1; i <= 4; ++i) names.insert("SCREEN" + std::to_string(i) + ".ANS");
  const std::regex quoted("\"([A-Za-z0-9]+\\.(ANS|Ans|ans))\"");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QUBIX_SOURCE_DIR) + "/src")) {
    if (!entry.is_regular_file()) continue;
    std::string text = readBytes(entry.path().string());
    for (std::sregex_iterator m(text.begin(), text.end(), quoted), end; m != end; ++m) names.insert((*m)[1]);
  }
  return names;
}

TEST(ScreenLibrary, HoldsEveryScreenTheDoorShowsEachClosedByEsc) {
  ASSERT_FALSE(library().empty()) << "data/QX.MOD is missing or empty";
  for (const std::string& name : namedScreens()) {
    const LibraryScreen* s = findScreen(library(), name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(s->ended) << name << " has no %ESC line";
    EXPECT_FALSE(s->lines.empty()) << name;
  }
}

TEST(ScreenLibrary, EveryScreenFitsEightyColumnsAndKeepsRow25Free) {
  for (const LibraryScreen& s : library()) {
    Grid g;
    g.play(s);
    EXPECT_FALSE(g.drewColumn80()) << s.name;
    EXPECT_FALSE(g.scrolled()) << s.name << " ends a line on row 24: the screen scrolls";
  }
}

// The checker itself must see the faults it is there to find.
TEST(ScreenGrid, CatchesWideLinesScrollingAndCursorMoves) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool column80, scrolls;
  } cases[] = {
      {"79 columns fit", {std::string(79, 'x')}, false, false},
      {"80 columns wrap", {std::string(80, 'x')}, true, false},
      {"23 lines fit", std::vector<std::string>(23, "x"), false, false},
      {"24 lines scroll", std::vector<std::string>(24, "x"), false, true},
      {"a line placed on row 24 scrolls at its end", {"\x1b[24;1Hx"}, false, true},
      {"moving up again before the end does not", {"\x1b[24;1Hx\x1b[1;1H"}, false, false},
      {"a colour code is not a column", {"`%" + std::string(79, 'x')}, false, false},
      {"a cursor move past column 80 stops there", {"\x1b[1;75H\x1b[20Cx"}, true, false},
  };
  for (const Case& c : cases) {
    Grid g;
    g.play({"T", c.lines, true});
    EXPECT_EQ(g.drewColumn80(), c.column80) << c.what;
    EXPECT_EQ(g.scrolled(), c.scrolls) << c.what;
  }
  Grid g;
  g.send("\x1b[5;10H`$ab\x1b[Dc\x1b[0;1;33;44md");
  EXPECT_EQ(g.at(10, 5).ch, 'a');
  EXPECT_EQ(g.at(10, 5).fg, 14);
  EXPECT_EQ(g.at(11, 5).ch, 'c');
  EXPECT_EQ(g.at(12, 5).ch, 'd');
  EXPECT_EQ(g.at(12, 5).bg, 1);
}

// The grid reads the bytes as the door's display does, not as a fuller
// terminal would.
TEST(ScreenGrid, ReadsTheBytesAsTheDoorShowsThem) {
  struct Case {
    const char* what;
    std::string text;
    int column, row;  // where the x stands
    int fg;
    bool blink;
  } cases[] = {
      {"only four colour parameters are read", "\x1b[0;1;34;40;31mx", 1, 1, 9, false},
      {"a 5 among them blinks", "\x1b[0;5;31mx", 1, 1, 4, true},
      {"a ? gives the row alone", "\x1b[5;?10Hx", 1, 10, 7, false},
      {"two digits per number", "\x1b[100;5Hx", 5, 10, 7, false},
      {"a tab moves to the next stop", "ab\tx", 9, 1, 7, false},
  };
  for (const Case& c : cases) {
    Grid g;
    g.send(c.text);
    EXPECT_EQ(g.at(c.column, c.row).ch, 'x') << c.what;
    EXPECT_EQ(g.at(c.column, c.row).fg, c.fg) << c.what;
    EXPECT_EQ(g.at(c.column, c.row).blink, c.blink) << c.what;
  }
}

// A screen shown over another, judged over a screen full of marks.
Leftovers overMarks(const std::vector<std::string>& lines) {
  Grid before;
  before.mark({1, 1, 80, 24});
  before.moveTo(1, 1);
  return leftFromBefore(before, {"T", lines, true});
}

TEST(ShownOver, CountsTheCellsAScreenReliesOnButLeaves) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int count, column, row;
  } cases[] = {
      {"a panel covering its rectangle", {"\x1b[5;10H     ", "\x1b[6;10H     "}, 0, 0, 0},
      {"a gap inside what it draws", {"\x1b[5;10Hab\x1b[2Ccd"}, 2, 12, 5},
      {"the rows between count too", {"\x1b[5;10Habc", "\x1b[7;10Habc"}, 3, 10, 6},
      {"a tab passes over cells", {"\x1b[5;1Hab\tc"}, 6, 3, 5},
      {"erasing to the end of the line covers", {"\x1b[5;70Hab\x1b[K", "\x1b[6;70H#"}, 9, 71, 6},
      {"clearing first covers all", {"\x1b[2J", "\x1b[5;10Hab\x1b[2Ccd", "\x1b[20;70Hz"}, 0, 0, 0},
      {"the door's clear covers all", {"%CLS", "\x1b[5;10Hab\x1b[2Ccd"}, 0, 0, 0},
      {"judged where it first waits", {"\x1b[5;10Ha\x1b[Cb", "%KEY", "\x1b[5;10Habc"}, 1, 11, 5},
  };
  for (const Case& c : cases) {
    Leftovers left = overMarks(c.lines);
    EXPECT_EQ(left.count, c.count) << c.what;
    EXPECT_EQ(left.column, c.column) << c.what;
    EXPECT_EQ(left.row, c.row) << c.what;
  }
}

TEST(ShownOver, BlanksLeftFromBeforeDoNotCount) {
  Grid before;  // a cleared screen, with only the door's writes on it
  before.mark({1, 1, 6, 5});
  before.moveTo(1, 1);
  Leftovers left = leftFromBefore(before, {"T", {"\x1b[5;5Hab\x1b[5Ccd"}, true});
  EXPECT_EQ(left.count, 0) << "the gap at columns 7-11 of row 5 was blank";
  before.mark({1, 1, 11, 5});
  EXPECT_EQ(leftFromBefore(before, {"T", {"\x1b[5;5Hab\x1b[5Ccd"}, true}).count, 5);
}

// The first help page as it was drawn before: text placed on the screen
// without clearing it, over the menu or the board.
const std::vector<std::string> kOldHelpPage = {
    "\x1b[2;24H`%H O W   T O   P L A Y   Q U B I X",
    "\x1b[5;5H`7A room is a board of coloured zones. Each zone has a letter.",
    "\x1b[7;5H`%Press a zone's letter to shift it.",
    "\x1b[22;25H`$Press any key for the phases...",
    "\x1b[23;1H\x1b[0;30;40m",
    "%KEY",
    "\x1b[2;24H`%T H E   S I X   P H A S E S",
    "%KEY",
};

std::vector<LibraryScreen> withHelpPage(std::vector<std::string> lines) {
  std::vector<LibraryScreen> lib = library();
  for (LibraryScreen& s : lib)
    if (s.name == "I1.ANS") s.lines = std::move(lines);
  return lib;
}

TEST(ShownOver, TheOldHelpPageFailsOverTheMenuAndTheBoard) {
  std::vector<std::string> problems = checkShownOver(withHelpPage(kOldHelpPage));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rfind("I1.ANS over the menu leaves ", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("I1.ANS over a room in play leaves ", 0), 0u) << problems[1];
  // Clearing first mends it.
  std::vector<std::string> mended = kOldHelpPage;
  mended.insert(mended.begin(), "%CLS");
  EXPECT_TRUE(checkShownOver(withHelpPage(mended)).empty());
}

TEST(ShownOver, EveryScreenOfTheLibraryCoversWhatItReliesOn) {
  for (const ShownOver& over : screensShownOver()) {
    ASSERT_NE(findScreen(library(), over.screen), nullptr) << over.screen;
    for (const Before& before : over.befores) {
      Grid g;
      EXPECT_TRUE(buildBefore(library(), before, g)) << over.screen << " over " << before.what;
    }
  }
  for (const std::string& problem : checkShownOver(library())) ADD_FAILURE() << problem;
}

TEST(ShownOver, TheHelpPageLooksTheSameFromTheMenuAndFromARoom) {
  const LibraryScreen& help = screenNamed("I1.ANS");
  Grid clean;
  clean.play(help, true);
  for (const ShownOver& over : screensShownOver()) {
    if (over.screen != "I1.ANS") continue;
    for (const Before& before : over.befores) {
      Grid g;
      ASSERT_TRUE(buildBefore(library(), before, g));
      g.play(help, true);
      for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 80; ++c)
          ASSERT_EQ(g.at(c, r), clean.at(c, r)) << "over " << before.what << ": column " << c << ", row " << r;
    }
  }
}

struct FreeCase {
  const char* screen;
  const char* place;
  Area area;
};

// Places the door writes to after showing the screen: nothing may be drawn
// there but blanks.
const FreeCase kFree[] = {
    {"QX2.ANS", "the board", {5, 3, 44, 14}},
    {"QX2.ANS", "the zone-set title", {6, 16, 79, 16}},
    {"QX2.ANS", "the score", {12, 21, 21, 21}},
    {"QX2.ANS", "the level and room", {28, 21, 32, 21}},
    {"QX2.ANS", "the key prompt", {76, 21, 76, 21}},
    {"QX4.ANS", "the zone-set title", {1, 8, 79, 8}},
    {"QX4.ANS", "the level", {53, 9, 55, 9}},
    {"QX4.ANS", "the room prompt", {55, 23, 58, 23}},
    {"QX3.ANS", "the zone-set letters and titles", {5, 9, 76, 20}},
    {"QX3.ANS", "the zone-set prompt", {60, 22, 62, 22}},
    {"QX8.ANS", "the door's title text", {1, 8, 79, 24}},
    {"QX6.ANS", "the name prompt", {1, 11, 79, 24}},
    {"QX6.ANS", "the title above", {1, 1, 79, 7}},
    {"QX11.ANS", "the title above", {1, 1, 79, 7}},
    {"QX11.ANS", "the first column of aliases", {5, 13, 24, 22}},
    {"QX11.ANS", "the second column of aliases", {30, 13, 49, 22}},
    {"QX11.ANS", "the third column of aliases", {55, 13, 74, 20}},
    {"QX12.ANS", "the prompts", {1, 24, 79, 24}},
    {"QX13.ANS", "the prompts", {1, 24, 79, 24}},
    {"QX14.ANS", "the names", {40, 3, 59, 22}},
    {"QX14.ANS", "the scores", {67, 3, 78, 22}},
    {"QX15.ANS", "the place won", {49, 12, 50, 12}},
    {"T2.Ans", "the title above", {1, 1, 79, 18}},
};

TEST(ScreenLibrary, LeavesFreeThePlacesTheDoorWritesTo) {
  for (const FreeCase& f : kFree) {
    Grid g = played(f.screen);
    for (int r = f.area.r1; r <= f.area.r2; ++r)
      for (int c = f.area.c1; c <= f.area.c2; ++c)
        EXPECT_EQ(g.at(c, r).ch, ' ') << f.screen << ", " << f.place << ": column " << c << ", row " << r;
  }
  // The wall's lines: rows 6, 8, ..., 20 from columns 6 and 56.
  Grid wall = played("QX13.ANS");
  for (int r = 6; r <= 20; r += 2) {
    for (int c = 6; c <= 49; ++c) EXPECT_EQ(wall.at(c, r).ch, ' ') << "wall message, row " << r;
    for (int c = 56; c <= 75; ++c) EXPECT_EQ(wall.at(c, r).ch, ' ') << "wall signature, row " << r;
  }
}

// A screen drawn again without a clear must wipe what the door wrote on it
// the time before, or was drawn over it.
TEST(ScreenLibrary, ScreensShownAgainWipeWhatWasWrittenOverThem) {
  struct Case {
    const char* screen;
    const char* before;  // what was on the screen
    std::vector<std::pair<int, int>> writes;
  } cases[] = {
      {"QX9.ANS", "QX10.ANS", {}},   // the reset question answered N
      {"QX11.ANS", "", {{5, 13}, {30, 22}, {55, 20}}},  // a full page of aliases
      {"QX13.ANS", "", {{6, 6}, {49, 20}, {56, 8}, {75, 20}}},  // the wall's old lines
  };
  for (const Case& c : cases) {
    Grid clean = played(c.screen);
    Grid g;
    if (*c.before) g.play(screenNamed(c.before));
    g.play(screenNamed(c.screen));
    for (auto [col, row] : c.writes) {
      g.moveTo(col, row);
      g.send("#");
    }
    g.play(screenNamed(c.screen));
    for (int r = 1; r <= 24; ++r)
      EXPECT_EQ(g.rowText(r), clean.rowText(r)) << c.screen << " after " << c.before << ", row " << r;
  }
}

// True when ch stands on the screen as a key label: a cell holding it
// with no letter or digit on either side.
bool showsKey(const Grid& g, const std::string& key) {
  for (int r = 1; r <= 24; ++r) {
    std::string row = g.rowText(r);
    for (size_t at = row.find(key); at != std::string::npos; at = row.find(key, at + 1)) {
      bool left = at == 0 || !std::isalnum(static_cast<unsigned char>(row[at - 1]));
      size_t end = at + key.size();
      bool right = end >= row.size() || !std::isalnum(static_cast<unsigned char>(row[end]));
      if (left && right) return true;
    }
  }
  return false;
}

TEST(ScreenLibrary, ShowsTheKeysTheDoorAnswersTo) {
  struct Case {
    const char* screen;
    std::vector<std::string> keys;
  } cases[] = {
      {"QX9.ANS", {"B", "R", "L", "W", "S", "I", "A", "Q"}},
      {"QX2.ANS", {"1", "2", "3", "4", "Esc", "A", "Z", "Score", "Room"}},
      {"QX12.ANS", {"A", "Q", "*"}},
      {"QX3.ANS", {"Esc"}},  // the door writes the letters beside the titles
      {"QX4.ANS", {"1", "9"}},
      {"QX10.ANS", {"Y/N"}},
  };
  for (const Case& c : cases) {
    Grid g = played(c.screen);
    for (const std::string& k : c.keys) EXPECT_TRUE(showsKey(g, k)) << c.screen << " shows no key " << k;
  }
}

TEST(ScreenLibrary, RoomPicturesSitWhereTheChooserBlanksThem) {
  Grid g = played("QX4.ANS");
  for (int room = 1; room <= 9; ++room) {
    int c1 = 25 + 11 * ((room - 1) % 3), r1 = 11 + 4 * ((room - 1) / 3);
    for (int r = r1; r < r1 + 3; ++r)
      for (int c = c1; c < c1 + 9; ++c) EXPECT_TRUE(g.drawn(c, r)) << "room " << room << " at " << c << "," << r;
    // The cells just outside the picture are not part of it: they stay
    // when the door blanks a solved room.
    EXPECT_TRUE(g.at(c1 - 1, r1).ch == ' ' || g.at(c1 - 1, r1).bg == 0);
    std::string middle = g.rowText(r1 + 1).substr(static_cast<size_t>(c1 - 1), 9);
    EXPECT_NE(middle.find(std::to_string(room)), std::string::npos) << "room " << room << ": " << middle;
  }
  // Each picture is whole: its bottom-right corner is the shadowed block.
  for (int room = 1; room <= 9; ++room) {
    const Cell& corner = g.at(25 + 11 * ((room - 1) % 3) + 8, 13 + 4 * ((room - 1) / 3));
    EXPECT_EQ(corner.ch, 219) << "room " << room;
    EXPECT_EQ(corner.fg, 8) << "room " << room;
  }
  // The prompt sits on row 23 and ends before column 55.
  std::string prompt = g.rowText(23);
  EXPECT_NE(prompt.substr(0, 54).find_last_not_of(' '), std::string::npos);
}

TEST(ScreenLibrary, PlayScreensPanelReadsAndKeepsOffTheBoardsFrame) {
  Grid g = played("QX2.ANS");
  // The frame's right edge is columns 45-46; the logo beside it leaves a
  // gap of blank cells.
  for (int r = 2; r <= 4; ++r) {
    EXPECT_EQ(g.at(46, r).ch, r == 2 ? 220 : 219) << "row " << r;
    for (int c = 47; c <= 48; ++c) EXPECT_TRUE(g.at(c, r).ch == ' ' && g.at(c, r).bg == 0) << c << "," << r;
  }
  // The legend: the phase colours from 6 down to 1, and which is the goal.
  std::string legend = g.rowText(14);
  EXPECT_NE(legend.find("6  5  4  3  2  1 = goal"), std::string::npos) << legend;
}

// Where the door waits for a key, the caller's echo and a chat must not
// scroll the screen, and the echo must show.
LibraryScreen screenOf(const std::string& name, std::vector<std::string> lines) {
  return {name, std::move(lines), true};
}

TEST(KeyWaits, CheckWhereEachWaitLeavesTheCursor) {
  struct Case {
    const char* name;
    LibraryScreen screen;
    bool fits;
    const char* problem;
  } cases[] = {
      {"the menu ending on row 19 in grey", screenOf("QX9.ANS", {"\x1b[19;1H\x1b[0;37;40m"}), true, ""},
      {"the menu ending on row 24 in black",
       screenOf("QX9.ANS", {"\x1b[23;1H\x1b[0;30;40m"}), false, "row 24, where a chat"},
      {"a line end on row 20 leaves the cursor on 21", screenOf("QX1.ANS", {"\x1b[20;1H`7"}), false, "row 21"},
      {"grey on grey", screenOf("QX16.ANS", {"\x1b[5;1H\x1b[0;37;47m"}), false, "unseen colour (7 on 7)"},
      {"a %KEY low on a page", screenOf("I1.ANS", {"\x1b[5;1H`7", "%KEY", "\x1b[22;1H`7", "%KEY"}), false,
       "row 23"},
      {"a screen the door draws on may end anywhere", screenOf("QX2.ANS", {"\x1b[23;1H\x1b[0;30;40m"}), true, ""},
      {"text above row 20 then the backspace", screenOf("QX9.ANS", {"\x1b[9;5H\x1b[0;37;40mabc"}), true, ""},
  };
  for (const Case& c : cases) {
    std::string problems = checkKeyWaits(c.screen);
    EXPECT_EQ(problems.empty(), c.fits) << c.name << ": " << problems;
    EXPECT_NE(problems.find(c.problem), std::string::npos) << c.name << ": " << problems;
  }
}

TEST(KeyWaits, EveryScreenOfTheLibraryWaitsWhereNothingScrolls) {
  for (const WaitingScreen& w : screensWaitingForKey())
    EXPECT_NE(findScreen(library(), w.screen), nullptr) << w.screen;
  for (const LibraryScreen& s : library()) EXPECT_EQ(checkKeyWaits(s), "") << s.name;
}

int runScreensTool(const std::string& args, std::string& out) {
  return test::runProgram(std::string(QUBIX_BINARY_DIR) + "/qubix-screens", args, out);
}

TEST(KeyWaits, TheToolPassesTheLibraryAndFailsTheOldMenu) {
  std::string out;
  EXPECT_EQ(runScreensTool("check " + std::string(QUBIX_SOURCE_DIR) + "/data/QX.MOD", out), 0) << out;
  EXPECT_NE(out.find("0 with problems"), std::string::npos) << out;
  // The menu as it was: the cursor on row 24 in black on black.
  EXPECT_EQ(runScreensTool("check " + std::string(QUBIX_SOURCE_DIR) + "/tests/data/screens/MENU-BLACK.MOD", out), 1)
      << out;
  EXPECT_NE(out.find("QX9.ANS         waits for a key at column 1, row 24, where a chat's break-in scrolls the screen"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("in an unseen colour (0 on 0)"), std::string::npos) << out;
}

TEST(ScreenLibrary, PagesThatWaitForTheirOwnKeys) {
  // The menu clears the screen right after these, so they pause themselves.
  for (const char* name : {"I1.ANS", "QX17.ANS"}) {
    const LibraryScreen& s = screenNamed(name);
    ASSERT_FALSE(s.lines.empty());
    EXPECT_EQ(s.lines.back().substr(0, 4), "%KEY") << name;
  }
  EXPECT_GE(played("I1.ANS").keyWaits(), 2) << "the instructions are more than one page";
}

TEST(ScreenLibrary, SignUpPagesClearThemselvesAndEndWithAYesOrNoQuestion) {
  for (int i = 1; i <= 4; ++i) {
    std::string name = "SCREEN" + std::to_string(i) + ".ANS";
    const LibraryScreen& s = screenNamed(name);
    EXPECT_EQ(s.lines.front().substr(0, 4), "%CLS") << name;
    Grid g = played(name);
    int last = 24;
    while (last > 1 && g.rowText(last).find_first_not_of(' ') == std::string::npos) --last;
    EXPECT_NE(g.rowText(last).find("(Y/N)"), std::string::npos) << name;
  }
}

TEST(ScreenLibrary, ScreensDrawnOverAnotherDoNotClearIt) {
  for (const char* name : {"QX7.ANS", "QX10.ANS", "QX15.ANS", "QX6.ANS", "QX11.ANS", "QX13.ANS", "T2.Ans"}) {
    Grid g = played(name);
    EXPECT_EQ(g.clears(), 0) << name;
  }
}

}  // namespace
}  // namespace qubix::screens
