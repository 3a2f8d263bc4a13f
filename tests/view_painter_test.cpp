// The view painter: the bytes a terminal is sent to show the screen model,
// read back through a small terminal or compared whole.

#include "platform/view_painter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fake_terminal.h"
#include "platform/cp437.h"
#include "support/test_door.h"

namespace qubix {
namespace {

using test::FakeTerminal;
using test::TermCell;

TEST(ConsoleColours, PcColoursBecomeTerminalColours) {
  struct Case {
    int fg, bg, colours;
    bool blink;
    int termFg, termBg;
    bool bold, reverse;
  };
  const Case cases[] = {
      {4, 1, 16, false, 1, 4, false, false},   // red on blue
      {6, 3, 16, false, 3, 6, false, false},   // brown on cyan
      {12, 0, 16, false, 9, 0, false, false},  // light red
      {14, 5, 16, true, 11, 5, false, false},  // blinking yellow on magenta
      {15, 7, 16, false, 15, 7, false, false},
      {12, 0, 8, false, 1, 0, true, false},    // 8 colours: bright is bold
      {9, 2, 8, false, 4, 2, true, false},
      {1, 0, 8, false, 4, 0, false, false},
      {15, 3, 0, false, 7, 0, true, true},     // no colour: bold, reverse
      {7, 0, 0, false, 7, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fg << " on " << c.bg << " with " << c.colours);
    Cell cell;
    cell.fg = static_cast<std::uint8_t>(c.fg);
    cell.bg = static_cast<std::uint8_t>(c.bg);
    cell.blink = c.blink;
    console::Look look = console::lookFor(cell, c.colours);
    EXPECT_EQ(look.fg, c.termFg);
    EXPECT_EQ(look.bg, c.termBg);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.reverse, c.reverse);
    EXPECT_EQ(look.blink, c.blink);
  }
}

TEST(ConsoleColours, SgrOfTheLastScreenCopy) {
  Cell cell;
  cell.fg = 11;
  cell.bg = 1;
  cell.blink = true;
  EXPECT_EQ(console::sgrFor(cell), "\x1b[0;5;96;44m");
  cell = Cell{};
  cell.fg = 6;
  cell.bg = 4;
  EXPECT_EQ(console::sgrFor(cell), "\x1b[0;33;41m");
}

// A terminal of plain ANSI strings for the painter.
console::TerminalStrings ansiStrings(int colours, int rows = 25, int columns = 80) {
  console::TerminalStrings t;
  t.clear = "\x1b[H\x1b[2J";
  t.normal = "\x1b[0m";
  t.bold = "\x1b[1m";
  t.blink = "\x1b[5m";
  t.reverse = "\x1b[7m";
  t.cursorTo = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  t.colours = colours;
  for (int n = 0; n < colours; ++n) t.fg[n] = "\x1b[" + std::to_string(n < 8 ? 30 + n : 82 + n) + "m";
  if (colours > 0)
    for (int n = 0; n < 8; ++n) t.bg[n] = "\x1b[" + std::to_string(40 + n) + "m";
  t.utf8 = false;  // one byte a cell keeps the reader small
  t.rows = rows;
  t.columns = columns;
  return t;
}


// The first cell where the terminal does not show the model where the
// painter's layout puts it (or is not blank outside the view), or "".
std::string firstDifference(const FakeTerminal& term, const ScreenModel& model, int colours,
                            const console::ViewLayout& layout, int rows, int columns) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      const TermCell& shown = term.at(c, r);
      int viewRow = r - layout.top() + 1, viewColumn = c - layout.left() + 1;
      std::string where = "column " + std::to_string(c) + ", row " + std::to_string(r) + ": ";
      if (viewRow < 1 || viewRow > layout.height() || viewColumn < 1 || viewColumn > layout.width()) {
        if (shown.ch != ' ' || shown.bg > 0 || shown.reverse) return where + "outside the view, not blank";
        continue;
      }
      const Cell& cell = model.at(layout.screenColumn(viewRow, viewColumn), layout.screenRow(viewRow));
      console::Look look = console::lookFor(cell, colours);
      bool same = shown.ch == static_cast<char32_t>(asciiOf(cell.ch)) && shown.bold == look.bold &&
                  shown.blink == look.blink && shown.reverse == look.reverse &&
                  (colours == 0 || (shown.fg == look.fg && shown.bg == look.bg));
      if (!same)
        return where + "'" + static_cast<char>(shown.ch) + "' " + std::to_string(shown.fg) + "/" +
               std::to_string(shown.bg) + " for '" + asciiOf(cell.ch) + "' " +
               std::to_string(look.fg) + "/" + std::to_string(look.bg);
    }
  }
  return "";
}

TEST(ViewPainter, RepaintsFollowTheModelThroughRandomChanges) {
  struct Case {
    int colours, rows, columns;
  };
  // Terminals of the screen's size, smaller (the view is cut) and larger.
  for (const Case& c : {Case{16, 25, 80}, Case{8, 25, 80}, Case{0, 25, 80}, Case{16, 20, 60},
                        Case{8, 30, 100}, Case{16, 24, 80}, Case{0, 40, 100}, Case{8, 12, 41}}) {
    SCOPED_TRACE(testing::Message() << c.colours << " colours, " << c.rows << " x " << c.columns);
    ScreenModel model;
    console::ViewPainter painter(ansiStrings(c.colours, c.rows, c.columns));
    FakeTerminal term(c.rows, c.columns);
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
      int changes = round == 0 ? 2000 : static_cast<int>(random() % 12);
      for (int n = 0; n < changes; ++n) {
        Cell& cell = model.at(static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1);
        cell.ch = static_cast<std::uint8_t>(32 + random() % 95);
        cell.fg = static_cast<std::uint8_t>(random() % 16);
        cell.bg = static_cast<std::uint8_t>(random() % 8);
        cell.blink = random() % 5 == 0;
      }
      // The last column and the status line change often: the clock.
      model.at(80, 25).ch = static_cast<std::uint8_t>('0' + round % 10);
      model.at(80, 24).ch = static_cast<std::uint8_t>('a' + round % 26);
      // The text area scrolls and clears now and then: rows the painter
      // would otherwise pass over as unchanged.
      if (round % 7 == 3) {
        model.moveTo(1, kTextRows);
        model.put('\r');
      }
      if (round % 11 == 5) model.clearRows(static_cast<int>(random() % 12) + 1, static_cast<int>(random() % 12) + 13);
      model.moveTo(static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1);
      if (round == 30) painter.invalidate();
      term.feed(painter.paint(model));
      model.clearChanges();
      ASSERT_EQ(firstDifference(term, model, c.colours, painter.layout(), c.rows, c.columns), "")
          << "round " << round;
      auto [row, column] = painter.layout().cursor(model.column(), model.row());
      EXPECT_EQ(term.row(), row);
      EXPECT_EQ(term.column(), column);
      EXPECT_FALSE(term.scrolled);
    }
  }
}

TEST(ViewPainter, ATickCostsOneMoveOneColourAndTheCursorsReturn) {
  ScreenModel model;
  model.write("Board");
  console::ViewPainter painter(ansiStrings(16));
  std::string first = painter.paint(model);
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "the first paint clears";
  EXPECT_EQ(painter.paint(model), "") << "nothing changed, nothing written";
  model.at(67, 25).ch = '2';
  EXPECT_EQ(test::visible(painter.paint(model)), test::visible("\x1b[25;67H2\x1b[1;6H"))
      << "the colours are still those of the last cell written";
  model.at(68, 25) = Cell{'9', 14, true, 3};
  EXPECT_EQ(test::visible(painter.paint(model)), test::visible("\x1b[25;68H\x1b[0m\x1b[5m\x1b[93m\x1b[46m9\x1b[1;6H"));
}

TEST(ViewPainter, TextOverBlanksArrivesInOnePiece) {
  ScreenModel model;
  console::ViewPainter painter(ansiStrings(16));
  painter.paint(model);
  // The spaces are blanks already shown; they are written again, not jumped.
  model.moveTo(10, 3);
  model.write("Press any  key");
  EXPECT_EQ(test::visible(painter.paint(model)), test::visible("\x1b[3;10HPress any  key"));
  // A long gap is jumped.
  model.moveTo(1, 5);
  model.write("a");
  model.moveTo(20, 5);
  model.write("b");
  EXPECT_EQ(test::visible(painter.paint(model)), test::visible("\x1b[5;1Ha\x1b[5;20Hb"));
}

TEST(ViewLayout, TheScreenIsCentredOnLargerTerminalsAndKeepsItsStatusLineOnSmaller) {
  struct Case {
    int rows, columns;
    int height, width, top, left;
    int firstRow;                   // the screen's row at the view's top
    int statusEnds[2];              // the screen columns at the view's middle of the last row
  };
  const Case cases[] = {
      {25, 80, 25, 80, 1, 1, 1, {40, 41}},
      {24, 80, 24, 80, 1, 1, 2, {40, 41}},     // the top row gives way
      {40, 100, 25, 80, 8, 11, 1, {40, 41}},   // centred
      {41, 101, 25, 80, 9, 11, 1, {40, 41}},   // an odd margin: the extra one after
      {25, 132, 25, 80, 1, 27, 1, {40, 41}},
      {50, 80, 25, 80, 13, 1, 1, {40, 41}},
      {20, 60, 20, 60, 1, 1, 6, {30, 51}},     // the status line's middle gives way
      {12, 41, 12, 41, 1, 1, 14, {21, 61}},
      {1, 40, 1, 40, 1, 1, 25, {20, 61}},      // the status line alone
      {0, 0, 0, 0, 1, 1, 26, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    console::ViewLayout layout(c.rows, c.columns);
    EXPECT_EQ(layout.height(), c.height);
    EXPECT_EQ(layout.width(), c.width);
    EXPECT_EQ(layout.top(), c.top);
    EXPECT_EQ(layout.left(), c.left);
    if (c.height == 0) continue;
    EXPECT_EQ(layout.screenRow(1), c.firstRow);
    EXPECT_EQ(layout.screenRow(c.height), kScreenRows) << "the status line is always in view";
    int middle = (c.width + 1) / 2;
    EXPECT_EQ(layout.screenColumn(c.height, middle), c.statusEnds[0]);
    EXPECT_EQ(layout.screenColumn(c.height, middle + 1), c.statusEnds[1]);
    EXPECT_EQ(layout.screenColumn(c.height, 1), 1);
    EXPECT_EQ(layout.screenColumn(c.height, c.width), 80) << "both ends of the status line";
    if (c.height > 1) {
      EXPECT_EQ(layout.screenColumn(c.height - 1, middle + 1), middle + 1) << "other rows keep their left part";
    }
  }
}

TEST(ViewLayout, TheCursorIsShownAtItsCellOrTheNearestInView) {
  struct Case {
    int rows, columns, column, row;
    int termRow, termColumn;
  };
  const Case cases[] = {
      {25, 80, 10, 12, 12, 10},  {24, 80, 10, 12, 11, 10},  {24, 80, 10, 1, 1, 10},   // a row out of view
      {40, 100, 80, 25, 32, 90}, {40, 100, 1, 1, 8, 11},    {20, 60, 70, 12, 7, 60},  // past the right
      {20, 60, 75, 25, 20, 55},  {20, 60, 40, 25, 20, 30},  // in the status line's dropped middle
      {20, 60, 5, 3, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << ", cursor at " << c.column << "," << c.row);
    EXPECT_EQ(console::ViewLayout(c.rows, c.columns).cursor(c.column, c.row), std::make_pair(c.termRow, c.termColumn));
  }
}

TEST(ViewPainter, ATickCostsTheSameOnEverySize) {
  struct Case {
    int rows, columns;
    std::string tick;  // the write after one digit of the clock changed
  };
  const Case cases[] = {
      {25, 80, "\x1b[25;67H2\x1b[1;6H"},
      {24, 80, "\x1b[24;67H2\x1b[1;6H"},   // the cursor's row is out of view: the top row
      {40, 100, "\x1b[32;77H2\x1b[8;16H"},
      {20, 60, "\x1b[20;47H2\x1b[1;6H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    ScreenModel model;
    model.write("Board");
    console::ViewPainter painter(ansiStrings(16, c.rows, c.columns));
    painter.paint(model);
    EXPECT_EQ(painter.paint(model), "");
    model.at(67, 25).ch = '2';
    EXPECT_EQ(test::visible(painter.paint(model)), test::visible(c.tick));
  }
}

TEST(ViewPainter, TheBottomRightCellIsLeftAloneWhereWritingItWouldScroll) {
  ScreenModel model;
  model.at(80, 25).ch = 'Z';
  model.at(79, 25).ch = 'Y';
  console::TerminalStrings strings = ansiStrings(8);
  strings.lastCellScrolls = true;
  console::ViewPainter painter(strings);
  std::string out = painter.paint(model);
  EXPECT_NE(out.find('Y'), std::string::npos);
  EXPECT_EQ(out.find('Z'), std::string::npos);
  // A terminal taller than the screen has no such cell in the view.
  strings.rows = 26;
  console::ViewPainter taller(strings);
  EXPECT_NE(taller.paint(model).find('Z'), std::string::npos);
}


// One cell changed on a painted frame ("Board" on row 1, the cursor after
// it), and the whole write that follows.
TEST(ViewPainter, AChangedCellGivesItsBytes) {
  struct Case {
    const char* what;
    int colours;
    bool utf8;
    int column, row;
    Cell cell;
    int cursorColumn, cursorRow;  // the model's cursor after the change
    std::string bytes;
  };
  const Case cases[] = {
      {"a glyph in UTF-8", 16, true, 10, 5, Cell{219, 7, false, 0}, 6, 1, "\x1b[5;10H\xE2\x96\x88\x1b[1;6H"},
      {"its ASCII stand-in", 16, false, 10, 5, Cell{201, 7, false, 0}, 6, 1, "\x1b[5;10H+\x1b[1;6H"},
      {"16 colours", 16, false, 10, 5, Cell{'X', 12, false, 1}, 6, 1,
       "\x1b[5;10H\x1b[0m\x1b[91m\x1b[44mX\x1b[1;6H"},
      {"8 colours: bright is bold", 8, false, 10, 5, Cell{'X', 12, false, 1}, 6, 1,
       "\x1b[5;10H\x1b[0m\x1b[1m\x1b[31m\x1b[44mX\x1b[1;6H"},
      {"no colours: a background is reverse", 0, false, 10, 5, Cell{'X', 7, true, 4}, 6, 1,
       "\x1b[5;10H\x1b[0m\x1b[5m\x1b[7mX\x1b[1;6H"},
      {"the cursor already where the cell leaves it", 16, false, 10, 5, Cell{'X', 7, false, 0}, 11, 5,
       "\x1b[5;10HX"},
      // A short gap in the same colours is written again, not jumped.
      {"one blank after the cursor", 16, false, 7, 1, Cell{'!', 7, false, 0}, 6, 1, " !\x1b[1;6H"},
      {"right after the text: no motion to the cell", 16, false, 6, 1, Cell{'!', 7, false, 0}, 7, 1, "!"},
      // After the last column terminals differ on where the cursor waits:
      // the next place is reached by a motion, even the next row's start.
      {"the last column", 16, false, 80, 5, Cell{'E', 7, false, 0}, 1, 6, "\x1b[5;80HE\x1b[6;1H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenModel model;
    model.write("Board");
    console::TerminalStrings strings = ansiStrings(c.colours);
    strings.utf8 = c.utf8;
    console::ViewPainter painter(strings);
    painter.paint(model);
    model.at(c.column, c.row) = c.cell;
    model.moveTo(c.cursorColumn, c.cursorRow);
    EXPECT_EQ(test::visible(painter.paint(model)), test::visible(c.bytes));
  }
}

TEST(ViewPainter, AnUnchangedFrameGivesNothing) {
  ScreenModel model;
  model.setColours(14, 1);
  model.write("Board");
  console::ViewPainter painter(ansiStrings(16));
  ASSERT_NE(painter.paint(model), "");
  EXPECT_EQ(painter.paint(model), "");
  // Cells written again with what they had, or changed and changed back
  // between two paints, are no change.
  model.moveTo(1, 1);
  model.write("Board");
  model.at(40, 12).ch = 'Q';
  model.at(40, 12).ch = ' ';
  EXPECT_EQ(painter.paint(model), "");
  // Only the cursor moved: only its motion.
  model.moveTo(40, 12);
  EXPECT_EQ(test::visible(painter.paint(model)), test::visible("\x1b[12;40H"));
  EXPECT_EQ(painter.paint(model), "");
}

TEST(ViewPainter, TheBottomRightCellOnEverySize) {
  struct Case {
    int rows, columns;
    bool lastCellScrolls;
    std::string bytes;  // after the screen's bottom-right cell changed
  };
  const Case cases[] = {
      {25, 80, false, "\x1b[25;80HZ\x1b[1;6H"},
      // Writing there would scroll the view up a row: the cell is left as it
      // was, and nothing at all is written for it.
      {25, 80, true, ""},
      {24, 80, true, ""},  // the status line on the terminal's last row
      {20, 60, true, ""},  // the status line's right end in the last column
      {26, 80, true, "\x1b[25;80HZ\x1b[1;6H"},    // a row below the view
      {25, 81, true, "\x1b[25;80HZ\x1b[1;6H"},    // a column right of it (the view stays at 1)
      {40, 100, true, "\x1b[32;90HZ\x1b[8;16H"},  // centred
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << (c.lastCellScrolls ? ", scrolls" : ""));
    ScreenModel model;
    model.write("Board");
    console::TerminalStrings strings = ansiStrings(8, c.rows, c.columns);
    strings.lastCellScrolls = c.lastCellScrolls;
    console::ViewPainter painter(strings);
    FakeTerminal term(c.rows, c.columns);
    term.feed(painter.paint(model));
    model.at(80, 25).ch = 'Z';
    std::string out = painter.paint(model);
    EXPECT_EQ(test::visible(out), test::visible(c.bytes));
    term.feed(out);
    EXPECT_FALSE(term.scrolled);
  }
}

TEST(ViewPainter, AfterAResizeTheNextPaintClearsAndDrawsTheNewLayout) {
  ScreenModel model;
  for (int r = 1; r <= 25; ++r) {
    model.moveTo(1, r);
    model.setColours(r % 16, r % 8);
    model.write("Row " + std::to_string(r));
  }
  console::ViewPainter painter(ansiStrings(16));
  painter.paint(model);
  painter.resize(20, 60);
  std::string out = painter.paint(model);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "no clear first: " << test::visible(out.substr(0, 20));
  FakeTerminal term(20, 60);
  term.feed(out);
  EXPECT_EQ(firstDifference(term, model, 16, painter.layout(), 20, 60), "");
  EXPECT_EQ(term.rowText(1), "Row 6");
  EXPECT_EQ(painter.paint(model), "");
}

TEST(ViewPainter, TheLastScreenCopyIsPlainAnsiText) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::pair<int, int>, Cell>> cells;  // column, row
    bool utf8;
    std::string copy;
  };
  const std::string grey = "\x1b[0;37;40m", end = "\x1b[0m\r\n";
  const Case cases[] = {
      {"an empty screen", {}, true, ""},
      {"rows up to the last with anything, each up to its last cell",
       {{{1, 1}, Cell{'A'}}, {{3, 3}, Cell{'B'}}},
       true,
       grey + "A" + end + end + grey + "  B" + end},
      {"a blank in colour is kept",
       {{{1, 1}, Cell{'A'}}, {{4, 1}, Cell{' ', 7, false, 1}}},
       true,
       grey + "A  " + "\x1b[0;37;44m " + end},
      {"colours set where they change",
       {{{1, 2}, Cell{'a', 12}}, {{2, 2}, Cell{'b', 12}}, {{3, 2}, Cell{'c', 3, true, 6}}},
       true,
       end + "\x1b[0;91;40mab\x1b[0;5;36;43mc" + end},
      {"glyphs in UTF-8", {{{1, 1}, Cell{219}}, {{2, 1}, Cell{130}}}, true, grey + "\xE2\x96\x88\xC3\xA9" + end},
      {"or as ASCII", {{{1, 1}, Cell{219}}, {{2, 1}, Cell{179}}}, false, grey + "#|" + end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenModel model;
    for (const auto& [where, cell] : c.cells) model.at(where.first, where.second) = cell;
    EXPECT_EQ(test::visible(console::lastScreenCopy(model, c.utf8)), test::visible(c.copy));
  }
}

}  // namespace
}  // namespace qubix
