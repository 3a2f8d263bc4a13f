// The local screen model: a PC text screen of 80 x 25 whose row 25 belongs
// to the status line.

#include "platform/screen_model.h"

#include <gtest/gtest.h>

namespace qubix {
namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ScreenModel, StartsBlankLightGreyOnBlackAtTheTopLeft) {
  ScreenModel screen;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) ASSERT_EQ(screen.at(c, r), Cell{}) << c << "," << r;
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(Cell{}.ch, ' ');
  EXPECT_EQ(Cell{}.fg, 7);
  EXPECT_EQ(Cell{}.bg, 0);
}

TEST(ScreenModel, CharactersTakeTheCurrentColoursAndBlink) {
  ScreenModel screen;
  screen.setColours(14, 1);
  screen.write("A");
  screen.setColours(16 + 12, 9);  // blinking light red; background 9 is 1
  screen.write("B");
  EXPECT_EQ(screen.at(1, 1), (Cell{'A', 14, false, 1}));
  EXPECT_EQ(screen.at(2, 1), (Cell{'B', 12, true, 1}));
  EXPECT_EQ(screen.foreground(), 28);
  EXPECT_EQ(screen.background(), 1);
  EXPECT_EQ(screen.column(), 3);
}

TEST(ScreenModel, CrStartsTheNextLineAndBellIsSilent) {
  ScreenModel screen;
  screen.moveTo(10, 5);
  screen.write("ab\rcd\x07");
  EXPECT_EQ(trimmed(screen.rowText(5)), std::string(9, ' ') + "ab");
  EXPECT_EQ(trimmed(screen.rowText(6)), "cd");
  EXPECT_EQ(screen.column(), 3);
  EXPECT_EQ(screen.row(), 6);
}

TEST(ScreenModel, OtherControlsAreDrawnAsCharacters) {
  ScreenModel screen;
  screen.write(std::string("\x01\n\x1b", 3));
  EXPECT_EQ(screen.at(1, 1).ch, 1);
  EXPECT_EQ(screen.at(2, 1).ch, '\n');
  EXPECT_EQ(screen.at(3, 1).ch, 27);
}

TEST(ScreenModel, WrapsAtColumn80) {
  ScreenModel screen;
  screen.moveTo(79, 3);
  screen.write("xyz");
  EXPECT_EQ(screen.at(79, 3).ch, 'x');
  EXPECT_EQ(screen.at(80, 3).ch, 'y');
  EXPECT_EQ(screen.at(1, 4).ch, 'z');
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 2);
}

TEST(ScreenModel, TextScrollsWithinRows1To24AndNeverReachesTheStatusLine) {
  ScreenModel screen;
  screen.moveTo(1, 25);
  screen.setColours(1, 3);
  screen.write("status");
  screen.setColours(7, 0);
  screen.moveTo(1, 1);
  for (int line = 1; line <= 30; ++line) screen.write("line " + std::to_string(line) + "\r");
  // 30 lines and the empty one the last CR opened: lines 8..30 on rows 1..23.
  EXPECT_EQ(trimmed(screen.rowText(1)), "line 8");
  EXPECT_EQ(trimmed(screen.rowText(23)), "line 30");
  EXPECT_EQ(trimmed(screen.rowText(24)), "");
  EXPECT_EQ(trimmed(screen.rowText(25)), "status");
  EXPECT_EQ(screen.at(1, 25).bg, 3);
  EXPECT_EQ(screen.row(), 24);
  // Wrapping off the end of row 24 scrolls as well.
  screen.moveTo(80, 24);
  screen.write("!?");
  EXPECT_EQ(screen.at(80, 23).ch, '!');
  EXPECT_EQ(screen.at(1, 24).ch, '?');
  EXPECT_EQ(trimmed(screen.rowText(25)), "status");
}

TEST(ScreenModel, WritingOnRow25StaysOnRow25) {
  ScreenModel screen;
  screen.moveTo(1, 24);
  screen.write("bottom text");
  screen.moveTo(78, 25);
  screen.write("abcd");
  EXPECT_EQ(screen.at(78, 25).ch, 'a');
  EXPECT_EQ(screen.at(80, 25).ch, 'c');
  EXPECT_EQ(screen.at(1, 25).ch, 'd') << "row 25 wraps onto itself";
  EXPECT_EQ(screen.row(), 25);
  screen.write("\r");
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(trimmed(screen.rowText(24)), "bottom text") << "the text area scrolled";
}

TEST(ScreenModel, PositionsAreClampedToTheScreen) {
  struct Case {
    int column, row, wantColumn, wantRow;
  };
  for (const Case& c : {Case{0, 0, 1, 1}, Case{-5, 3, 1, 3}, Case{81, 26, 80, 25},
                        Case{1000, -1000, 80, 1}, Case{40, 12, 40, 12}}) {
    ScreenModel screen;
    screen.moveTo(c.column, c.row);
    EXPECT_EQ(screen.column(), c.wantColumn) << c.column << "," << c.row;
    EXPECT_EQ(screen.row(), c.wantRow) << c.column << "," << c.row;
    screen.write("#");
    EXPECT_EQ(screen.at(c.column, c.row).ch, '#');  // at() clamps the same way
  }
}

TEST(ScreenModel, ClearRowsKeepsTheOthers) {
  ScreenModel screen;
  for (int r = 1; r <= kScreenRows; ++r) {
    screen.moveTo(1, r);
    screen.setColours(15, 4);
    screen.draw('*');
  }
  screen.clearRows(2, 24);
  EXPECT_EQ(screen.at(1, 1).ch, '*');
  EXPECT_EQ(screen.at(1, 12), Cell{});
  EXPECT_EQ(screen.at(1, 25).ch, '*');
  screen.clearRows(-3, 99);
  EXPECT_EQ(screen.at(1, 1), Cell{});
  EXPECT_EQ(screen.at(1, 25), Cell{});
  screen.moveTo(30, 10);
  screen.clear();
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 1);
}

TEST(ScreenModel, ChangesRaiseTheDirtyFlagReadsDoNot) {
  ScreenModel screen;
  const ScreenModel& view = screen;
  screen.dirty = false;
  (void)view.at(3, 3);
  (void)screen.rowText(1);
  screen.setColours(2, 0);
  EXPECT_FALSE(screen.dirty);
  screen.write("x");
  EXPECT_TRUE(screen.dirty);
  screen.dirty = false;
  screen.moveTo(5, 5);
  EXPECT_TRUE(screen.dirty);
  screen.dirty = false;
  screen.clearRows(1, 1);
  EXPECT_TRUE(screen.dirty);
}

// bit r-1 for each row from first to last
std::uint32_t rows(int first, int last) {
  std::uint32_t bits = 0;
  for (int r = first; r <= last; ++r) bits |= std::uint32_t{1} << (r - 1);
  return bits;
}

TEST(ScreenModel, ChangedRowsAndTheirColumnsAreMarkedUntilCleared) {
  ScreenModel screen;
  const ScreenModel& view = screen;
  EXPECT_EQ(screen.changedRows(), rows(1, 25)) << "a new screen is all to be drawn";
  EXPECT_EQ(view.changedFrom(25), 1);
  EXPECT_EQ(view.changedTo(25), 80);
  struct Case {
    const char* what;
    void (*change)(ScreenModel&);
    std::uint32_t marked;
    int row = 0, from = 0, to = 0;  // the columns marked on one of the rows
  };
  const Case cases[] = {
      {"a character drawn", [](ScreenModel& s) { s.moveTo(5, 7); s.draw('x'); }, rows(7, 7), 7, 5, 5},
      {"a cell reached for writing", [](ScreenModel& s) { s.at(80, 25).ch = '9'; }, rows(25, 25), 25, 80, 80},
      {"a wrap at column 80", [](ScreenModel& s) { s.moveTo(80, 3); s.write("ab"); }, rows(3, 4), 4, 1, 1},
      {"two characters apart on a row",
       [](ScreenModel& s) {
         s.moveTo(60, 7);
         s.draw('a');
         s.moveTo(40, 7);
         s.draw('b');
       },
       rows(7, 7), 7, 40, 60},
      {"a scroll of the text area", [](ScreenModel& s) { s.moveTo(1, 24); s.put('\r'); }, rows(1, 24), 24, 1, 80},
      {"rows cleared", [](ScreenModel& s) { s.clearRows(20, 30); }, rows(20, 25), 25, 1, 80},
      {"the cursor moved", [](ScreenModel& s) { s.moveTo(3, 3); }, 0},
      {"cells read",
       [](ScreenModel& s) {
         (void)s.rowText(9);
         (void)static_cast<const ScreenModel&>(s).at(1, 9);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen.clearChanges();
    EXPECT_FALSE(screen.dirty);
    c.change(screen);
    EXPECT_EQ(view.changedRows(), c.marked);
    if (c.row > 0) {
      EXPECT_EQ(view.changedFrom(c.row), c.from);
      EXPECT_EQ(view.changedTo(c.row), c.to);
    }
  }
}

}  // namespace
}  // namespace qubix
