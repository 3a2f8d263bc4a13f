// The sysop's console: the key and character tables, and the view run on a
// pseudo-terminal standing in for the sysop's terminal.

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/terminal_console.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <csignal>

#include <random>
#include <set>
#include <vector>

#include "platform_pty.h"
#include "support/test_door.h"

namespace qubix {
namespace {

using test::Pty;
using namespace std::chrono_literals;

std::string ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

struct KeyCase {
  int code;
  bool isKeyCode;
  std::optional<std::string> key;
};

TEST(ConsoleKeys, DecodedKeysBecomeTheDoorsKeys) {
  const KeyCase cases[] = {
      {KEY_UP, true, ext(72)},     {KEY_DOWN, true, ext(80)},   {KEY_LEFT, true, ext(75)},
      {KEY_RIGHT, true, ext(77)},  {KEY_HOME, true, ext(71)},   {KEY_END, true, ext(79)},
      {KEY_PPAGE, true, ext(73)},  {KEY_NPAGE, true, ext(81)},  {KEY_IC, true, ext(82)},
      {KEY_DC, true, ext(83)},     {KEY_F(1), true, ext(59)},   {KEY_F(2), true, ext(60)},
      {KEY_F(9), true, ext(67)},   {KEY_F(10), true, ext(68)},  {KEY_FIND, true, ext(71)},
      {KEY_SELECT, true, ext(79)}, {KEY_A1, true, ext(71)},     {KEY_C3, true, ext(81)},
      {KEY_BACKSPACE, true, "\b"}, {KEY_ENTER, true, "\r"},
      // Keys the door has no use for are dropped, not passed on as garbage.
      {KEY_F(11), true, std::nullopt}, {KEY_RESIZE, true, std::nullopt},
      {KEY_MOUSE, true, std::nullopt},
      // Plain characters.
      {127, false, "\b"}, {8, false, "\b"}, {13, false, "\r"}, {27, false, "\x1b"},
      {20, false, "\x14"}, {3, false, "\x03"}, {'a', false, "a"}, {'~', false, "~"},
      {0, false, std::nullopt},  // would read as the start of an extended key
      // Typed Unicode arrives in code page 437.
      {0xE9, false, "\x82"}, {0xFC, false, "\x81"}, {0xA3, false, "\x9c"},
      {0x2603, false, std::nullopt}, {0x80, false, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << (c.isKeyCode ? " (key code)" : ""));
    EXPECT_EQ(console::doorKey(c.code, c.isKeyCode), c.key);
  }
}

TEST(ConsoleCharacters, CodePage437ShowsAsItsUnicodeGlyphs) {
  // Every character but the blank ones has a glyph of its own and comes back
  // when typed.
  std::set<char32_t> seen;
  for (int ch = 1; ch < 256; ++ch) {
    char32_t u = console::cp437ToUnicode(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(console::unicodeToCp437(u), static_cast<std::uint8_t>(ch)) << ch;
    EXPECT_TRUE(seen.insert(u).second) << ch << " shares its glyph";
    EXPECT_TRUE(u >= 32) << ch << " would reach the terminal as a control";
  }
  for (int ch = 32; ch < 127; ++ch) EXPECT_EQ(console::cp437ToUnicode(ch), static_cast<char32_t>(ch));
  struct Glyph {
    std::uint8_t ch;
    char32_t u;
  };
  for (const Glyph& g : {Glyph{0, U' '}, Glyph{1, U'☺'}, Glyph{127, U'⌂'}, Glyph{128, U'Ç'},
                         Glyph{176, U'░'}, Glyph{179, U'│'}, Glyph{196, U'─'}, Glyph{201, U'╔'},
                         Glyph{205, U'═'}, Glyph{219, U'█'}, Glyph{222, U'▐'}, Glyph{225, U'ß'},
                         Glyph{254, U'■'}, Glyph{255, U'\u00A0'}})
    EXPECT_EQ(console::cp437ToUnicode(g.ch), g.u) << int(g.ch);
}

TEST(ConsoleCharacters, AsciiStandInsKeepLinesAndBlocksReadable) {
  for (int ch = 32; ch < 127; ++ch) EXPECT_EQ(console::cp437ToAscii(ch), ch);
  for (int ch = 0; ch < 256; ++ch) {
    char a = console::cp437ToAscii(static_cast<std::uint8_t>(ch));
    EXPECT_TRUE(a >= 32 && a < 127) << ch;
  }
  EXPECT_EQ(console::cp437ToAscii(179), '|');
  EXPECT_EQ(console::cp437ToAscii(205), '-');
  EXPECT_EQ(console::cp437ToAscii(201), '+');
  EXPECT_EQ(console::cp437ToAscii(219), '#');
}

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

TEST(ConsoleTerminalStrings, PaddingIsDropped) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[%i%p1%d;%p2%dH$<5>", "\x1b[%i%p1%d;%p2%dH"},
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},
      {"\x1b[m$<2*/>\x0f", "\x1b[m\x0f"},
      {"$<1.5>\x1b[1m", "\x1b[1m"},
      // Not padding: kept as it is.
      {"$<>", "$<>"}, {"a$<5", "a$<5"}, {"$5>", "$5>"}, {"$<x>", "$<x>"}, {"", ""},
  };
  for (const auto& [text, plain] : cases) EXPECT_EQ(console::withoutPadding(text), plain) << test::visible(text);
}

// A terminal of plain ANSI strings for the painter, and just enough of a
// terminal to read back what the painter writes: cursor motion, clearing,
// colours and characters, with the cursor waiting after the last column.
console::TerminalStrings ansiStrings(int colours, int rows = 25, int columns = 80) {
  console::TerminalStrings t;
  t.clear = "\x1b[H\x1b[2J";
  t.normal = "\x1b[0m";
  t.bold = "\x1b[1m";
  t.blink = "\x1b[5m";
  t.reverse = "\x1b[7m";
  t.cursorTo = "\x1b[%i%p1%d;%p2%dH";
  t.colours = colours;
  for (int n = 0; n < colours; ++n) t.fg[n] = "\x1b[" + std::to_string(n < 8 ? 30 + n : 82 + n) + "m";
  if (colours > 0)
    for (int n = 0; n < 8; ++n) t.bg[n] = "\x1b[" + std::to_string(40 + n) + "m";
  t.utf8 = false;  // one byte a cell keeps the reader small
  t.rows = rows;
  t.columns = columns;
  return t;
}

struct TermCell {
  char32_t ch = ' ';
  int fg = -1, bg = -1;  // terminal colours; -1 before any was set
  bool bold = false, blink = false, reverse = false;
};

class FakeTerminal {
 public:
  // wholeSession: the bytes are all a terminal got from a real view (with
  // the set-up of ncurses around the painter's), in UTF-8; modes it sets and
  // character set choices are passed over.
  FakeTerminal(int rows, int columns, bool wholeSession = false)
      : rows_(rows), columns_(columns), wholeSession_(wholeSession), cells_(rows * columns) {}

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      char ch = bytes[i];
      if (ch != '\x1b') {
        if (wholeSession_) {
          ASSERT_GE(static_cast<unsigned char>(ch), 0x20u) << "control " << int(ch);
          put(decodeUtf8(bytes, i));
        } else {
          put(static_cast<unsigned char>(ch));
        }
        continue;
      }
      ASSERT_LT(i + 1, bytes.size());
      if (wholeSession_ && bytes[i + 1] != '[') {
        // ESC ( B and the like choose character sets; ESC = and ESC > the
        // keypad's mode.
        ASSERT_NE(std::string("()=>").find(bytes[i + 1]), std::string::npos) << test::visible(bytes.substr(i, 8));
        i += bytes[i + 1] == '(' || bytes[i + 1] == ')' ? 2 : 1;
        continue;
      }
      ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
      if (wholeSession_ && i + 2 < bytes.size() && (bytes[i + 2] == '?' || bytes[i + 2] == '>')) {
        size_t end = i + 3;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
        ASSERT_LT(end, bytes.size());
        i = end;  // a private mode
        continue;
      }
      size_t end = wholeSession_ ? bytes.find_first_not_of("0123456789;", i + 2) : bytes.find_first_of("HJm", i + 2);
      ASSERT_NE(end, std::string::npos);
      if (wholeSession_ && (bytes[end] == 't' || bytes[end] == 'h' || bytes[end] == 'l')) {  // window operations, modes
        i = end;
        continue;
      }
      if (wholeSession_ && bytes[end] == 'r') {  // a scrolling region, which homes the cursor
        row_ = column_ = 1;
        pending_ = false;
        i = end;
        continue;
      }
      ASSERT_NE(std::string("HJm").find(bytes[end]), std::string::npos) << test::visible(bytes.substr(i, end - i + 1));
      std::vector<int> args;
      std::string text = bytes.substr(i + 2, end - i - 2);
      for (size_t at = 0; !text.empty() && at <= text.size();) {
        size_t semi = text.find(';', at);
        args.push_back(std::stoi(text.substr(at, semi - at)));
        if (semi == std::string::npos) break;
        at = semi + 1;
      }
      switch (bytes[end]) {
        case 'H':
          row_ = args.empty() ? 1 : args[0];
          column_ = args.size() < 2 ? 1 : args[1];
          ASSERT_TRUE(row_ >= 1 && row_ <= rows_ && column_ >= 1 && column_ <= columns_);
          pending_ = false;
          break;
        case 'J': {
          // From the cursor to the end, or the whole screen.
          size_t from = args.empty() || args[0] == 0 ? static_cast<size_t>((row_ - 1) * columns_ + (column_ - 1)) : 0;
          ASSERT_TRUE(args.empty() || args[0] == 0 || args[0] == 2);
          for (size_t at = from; at < cells_.size(); ++at) cells_[at] = TermCell{' ', pen_.fg, pen_.bg};
          break;
        }
        case 'm':
          for (int n : args.empty() ? std::vector<int>{0} : args) {
            if (n == 0) pen_ = TermCell{};
            else if (n == 1) pen_.bold = true;
            else if (n == 5) pen_.blink = true;
            else if (n == 7) pen_.reverse = true;
            else if (n >= 30 && n <= 37) pen_.fg = n - 30;
            else if (n >= 90 && n <= 97) pen_.fg = n - 82;
            else if (n >= 40 && n <= 47) pen_.bg = n - 40;
            else if (n == 39) pen_.fg = -1;
            else if (n == 49) pen_.bg = -1;
            else FAIL() << "SGR " << n;
          }
          break;
      }
      i = end;
    }
  }
  const TermCell& at(int column, int row) const { return cells_[(row - 1) * columns_ + (column - 1)]; }
  // A row's characters in UTF-8, trailing blanks dropped.
  std::string rowText(int row) const {
    std::string text;
    for (int c = 1; c <= columns_; ++c) console::appendUtf8(text, at(c, row).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool scrolled = false;

 private:
  static char32_t decodeUtf8(const std::string& bytes, size_t& i) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) return lead;
    int more = lead >= 0xE0 ? 2 : 1;
    char32_t ch = lead & (more == 2 ? 0x0F : 0x1F);
    for (int n = 0; n < more && i + 1 < bytes.size(); ++n) ch = (ch << 6) | (static_cast<unsigned char>(bytes[++i]) & 0x3F);
    return ch;
  }
  void put(char32_t ch) {
    if (pending_) {  // the cursor waited after the last column
      pending_ = false;
      column_ = 1;
      if (row_ == rows_) scrolled = true; else ++row_;
    }
    TermCell& cell = cells_[(row_ - 1) * columns_ + (column_ - 1)];
    cell = pen_;
    cell.ch = ch;
    if (column_ == columns_) pending_ = true; else ++column_;
  }
  int rows_, columns_;
  bool wholeSession_;
  std::vector<TermCell> cells_;
  TermCell pen_;
  int row_ = 1, column_ = 1;
  bool pending_ = false;
};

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
      bool same = shown.ch == static_cast<char32_t>(console::cp437ToAscii(cell.ch)) && shown.bold == look.bold &&
                  shown.blink == look.blink && shown.reverse == look.reverse &&
                  (colours == 0 || (shown.fg == look.fg && shown.bg == look.bg));
      if (!same)
        return where + "'" + static_cast<char>(shown.ch) + "' " + std::to_string(shown.fg) + "/" +
               std::to_string(shown.bg) + " for '" + console::cp437ToAscii(cell.ch) + "' " +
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
      model.moveTo(static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1);
      if (round == 30) painter.invalidate();
      term.feed(painter.paint(model));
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

// The sysop's terminal: an xterm with Unicode, 80 x 25.
class ConsoleView : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TERM", "xterm", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    pty.startDrain();
  }

  // The key that bytes typed at the terminal give, waiting for it as the
  // door's wait loop would.
  std::optional<std::string> keyFor(TerminalConsole& console, const std::string& bytes) {
    if (!bytes.empty()) pty.type(bytes);
    return nextKey(console);
  }
  std::optional<std::string> nextKey(TerminalConsole& console) {
    auto giveUp = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < giveUp) {
      if (auto key = console.readKey()) return key;
      pollfd fd{console.inputFd(), POLLIN, 0};
      ::poll(&fd, 1, 50);
    }
    return std::nullopt;
  }
  // Output that has stopped coming.
  std::string settled() {
    std::string last = pty.drained();
    for (;;) {
      std::this_thread::sleep_for(100ms);
      std::string now = pty.drained();
      if (now == last) return now;
      last = now;
    }
  }

  Pty pty;
};

TEST_F(ConsoleView, ShowsTheModelAndGivesTheTerminalBackExactly) {
  termios before = test::modesOf(pty.slave());
  {
    TerminalConsole console(pty.slave(), pty.slave());
    EXPECT_EQ(console.inputFd(), pty.slave());
    console.screen().write("Hello, sysop");
    console.screen().moveTo(5, 3);
    console.screen().setColours(12, 1);
    console.screen().draw(222);
    EXPECT_EQ(settled(), "") << "the view starts at the first refresh, not before";
    console.refresh();
    ASSERT_TRUE(console.viewActive());
    EXPECT_TRUE(pty.drainedContains("Hello, sysop"));
    EXPECT_TRUE(pty.drainedContains("\xe2\x96\x90")) << "222 is shown as U+2590";
    termios open = test::modesOf(pty.slave());
    EXPECT_FALSE(open.c_lflag & (ICANON | ECHO | ISIG)) << "keys are read raw";
    console.restore();
    EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), before));
    std::string shown = settled();
    // The view's own screen is left; the last screen is written again, so it
    // stays readable.
    size_t leftView = shown.rfind("\x1b[?1049l");
    ASSERT_NE(leftView, std::string::npos);
    EXPECT_NE(shown.find("Hello, sysop", leftView), std::string::npos);
    EXPECT_NE(shown.find("\x1b[0m", leftView), std::string::npos) << "colours reset";
    console.restore();
    EXPECT_EQ(settled(), shown) << "a second restore writes nothing";
    console.refresh();
    EXPECT_FALSE(console.viewActive()) << "the view never comes back after restore";
    EXPECT_EQ(console.inputFd(), -1);
  }
  EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), before));
}

TEST_F(ConsoleView, DestroyingTheConsoleRestoresTheTerminal) {
  termios before = test::modesOf(pty.slave());
  {
    TerminalConsole console(pty.slave(), pty.slave());
    console.refresh();
    ASSERT_TRUE(console.viewActive());
  }
  EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), before));
}

TEST_F(ConsoleView, RefreshDrawsOnlyWhatChanged) {
  TerminalConsole console(pty.slave(), pty.slave());
  console.screen().write("Board");
  console.refresh();
  ASSERT_TRUE(pty.drainedContains("Board"));
  std::string first = settled();
  console.refresh();
  EXPECT_EQ(settled(), first) << "a clean model is not drawn again";
  console.screen().moveTo(40, 12);
  console.screen().write("Q");
  console.refresh();
  std::string after = settled();
  ASSERT_GT(after.size(), first.size());
  std::string update = after.substr(first.size());
  EXPECT_NE(update.find('Q'), std::string::npos);
  EXPECT_LT(update.size(), 200u) << "one changed cell redrew the screen: " << test::visible(update);
}

TEST_F(ConsoleView, TerminalKeysArriveAsPcKeys) {
  TerminalConsole console(pty.slave(), pty.slave());
  console.refresh();
  struct Case {
    std::string bytes, key;
  };
  // What an xterm sends in the keypad mode the view turns on.
  const Case cases[] = {
      {"\x1bOA", ext(72)},   {"\x1bOB", ext(80)},   {"\x1bOD", ext(75)},   {"\x1bOC", ext(77)},
      {"\x1bOH", ext(71)},   {"\x1bOF", ext(79)},   {"\x1b[5~", ext(73)},  {"\x1b[6~", ext(81)},
      {"\x1b[2~", ext(82)},  {"\x1b[3~", ext(83)},  {"\x1bOP", ext(59)},   {"\x1b[15~", ext(63)},
      {"\x1b[21~", ext(68)}, {"\x7f", "\b"},        {"\r", "\r"},          {"\x14", "\x14"},
      {"\x03", "\x03"},      {"\x1b", "\x1b"},      {"\xc3\xa9", "\x82"},  {"z", "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::visible(c.bytes));
    EXPECT_EQ(keyFor(console, c.bytes), c.key);
  }
  // Several keys at once come one by one, and an unknown one is skipped.
  pty.type("ab\x1b[24~\x1bOB");
  EXPECT_EQ(nextKey(console), "a");
  EXPECT_EQ(nextKey(console), "b");
  EXPECT_EQ(nextKey(console), ext(80));
  EXPECT_EQ(console.readKey(), std::nullopt);
}

TEST_F(ConsoleView, DetachedConsoleNeverTouchesTheTerminal) {
  termios before = test::modesOf(pty.slave());
  TerminalConsole console(pty.slave(), pty.slave());
  console.detach();
  console.screen().write("for the caller only");
  console.refresh();
  pty.type("k");
  EXPECT_EQ(console.readKey(), std::nullopt);
  EXPECT_EQ(console.inputFd(), -1);
  console.restore();
  // Only the terminal's own echo of the typed key: it was left cooked.
  EXPECT_EQ(settled(), "k");
  EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), before));
  EXPECT_EQ(console.screen().rowText(1).substr(0, 19), "for the caller only");
}

TEST_F(ConsoleView, HeldConsoleTouchesNothingUntilAttached) {
  termios before = test::modesOf(pty.slave());
  {
    // Held to the end, as when the door fails before it knows where the
    // caller is.
    TerminalConsole console(pty.slave(), pty.slave(), TerminalConsole::ViewStart::OnAttach);
    console.screen().write("Missing: QUBIX.1");
    console.refresh();
    pty.type("k");
    EXPECT_EQ(console.readKey(), std::nullopt);
    EXPECT_EQ(console.inputFd(), -1);
    EXPECT_FALSE(console.viewActive());
    console.restore();
  }
  EXPECT_EQ(settled(), "k") << "only the terminal's own echo";
  EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), before));

  TerminalConsole console(pty.slave(), pty.slave(), TerminalConsole::ViewStart::OnAttach);
  console.screen().write("the sysop's own");
  console.refresh();
  console.attach();
  console.refresh();
  EXPECT_TRUE(console.viewActive());
  EXPECT_TRUE(pty.drainedContains("the sysop's own"));
  EXPECT_EQ(console.inputFd(), pty.slave());
  console.restore();
  EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), before));
}

TEST_F(ConsoleView, DetachAfterTheViewStartedGivesTheTerminalBackAtOnce) {
  termios before = test::modesOf(pty.slave());
  TerminalConsole console(pty.slave(), pty.slave());
  console.refresh();
  ASSERT_TRUE(console.viewActive());
  console.detach();
  EXPECT_FALSE(console.viewActive());
  EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), before));
  std::string shown = settled();
  console.screen().write("later");
  console.refresh();
  console.restore();
  EXPECT_EQ(settled(), shown);
}

TEST_F(ConsoleView, HungUpTerminalNoLongerWakesTheWaits) {
  TerminalConsole console(pty.slave(), pty.slave());
  console.refresh();
  ASSERT_EQ(console.inputFd(), pty.slave());
  pty.closeMaster();
  EXPECT_EQ(console.readKey(), std::nullopt);
  EXPECT_EQ(console.inputFd(), -1) << "a hung-up descriptor would end every sleep at once";
  console.screen().write("still drawn in memory");
  console.refresh();
  console.restore();
}

TEST_F(ConsoleView, PaddingOfOldTerminalsNeverReachesTheScreen) {
  ::setenv("TERM", "vt100", 1);
  TerminalConsole console(pty.slave(), pty.slave());
  console.screen().setColours(15, 0);
  console.screen().write("Bold text");
  console.refresh();
  ASSERT_TRUE(console.viewActive());
  EXPECT_TRUE(pty.drainedContains("Bold text"));
  console.restore();
  EXPECT_EQ(settled().find("$<"), std::string::npos) << test::visible(settled());
}

TEST_F(ConsoleView, TerminalWithoutCursorAddressingGetsNoView) {
  ::setenv("TERM", "dumb", 1);
  termios before = test::modesOf(pty.slave());
  TerminalConsole console(pty.slave(), pty.slave());
  console.screen().write("kept in memory");
  console.refresh();
  EXPECT_FALSE(console.viewActive());
  EXPECT_EQ(console.inputFd(), -1);
  EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), before));
  console.refresh();
  EXPECT_FALSE(console.viewActive()) << "a failed start is not tried again";
  EXPECT_EQ(settled().find("kept"), std::string::npos);
}

// The sysop's terminal in other sizes, read back from everything the view
// wrote to it.
class ConsoleViewSizes : public ConsoleView {
 protected:
  void SetUp() override {
    // Sizes come from the terminal itself, as they do for a sysop who resizes.
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    ConsoleView::SetUp();
  }
  void setSize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ASSERT_EQ(::ioctl(pty.master(), TIOCSWINSZ, &size), 0);
  }
  // A screen whose every row says which it is, and a status line laid out as
  // the door's.
  static void fill(ScreenModel& model) {
    for (int r = 1; r <= 24; ++r) {
      model.moveTo(1, r);
      model.write("Row " + std::to_string(r));
      model.moveTo(76, r);
      model.write("end" + std::string(1, static_cast<char>('A' + r - 1)));
    }
    const std::string status = std::string("\xDB\xB2\xB1\xB0 ") + "Sysop Sam           " + "\xB3 " +
                               "The Board             " + "     \xB3 " + "Mins: " + "42:07    " +
                               "     \xB0\xB1\xB2\xDB";
    ASSERT_EQ(status.size(), 80u);
    for (int c = 1; c <= 80; ++c)
      model.at(c, 25) = Cell{static_cast<std::uint8_t>(status[static_cast<size_t>(c - 1)]), 1, false, 3};
    model.moveTo(10, 12);
  }
};

struct SizeCase {
  int rows, columns;
  int top, left;               // where the first row shown starts
  int firstRow;                // the screen's row shown there
  std::string status;          // the status line as shown
  int cursorRow, cursorColumn; // where the screen's cursor (10, 12) shows
};

const std::string kStatusShown =
    "█▓▒░ Sysop Sam           │ The Board                  │ Mins: 42:07         ░▒▓█";
const SizeCase kSizes[] = {
    {25, 80, 1, 1, 1, kStatusShown, 12, 10},
    {24, 80, 1, 1, 2, kStatusShown, 11, 10},
    {40, 100, 8, 11, 1, kStatusShown, 19, 20},
    // Its alias and its time left: both ends of the status line.
    {20, 60, 1, 1, 6, "█▓▒░ Sysop Sam           │ The    │ Mins: 42:07         ░▒▓█", 7, 10},
};

// The rows of the screen a terminal shows, checked against where they belong.
void expectShown(const FakeTerminal& term, const SizeCase& c) {
  int height = std::min(c.rows, 25), width = std::min(c.columns, 80);
  for (int r = 1; r <= c.rows; ++r) {
    std::string text = term.rowText(r);
    int viewRow = r - c.top + 1;
    if (viewRow < 1 || viewRow > height) {
      EXPECT_EQ(text, "") << "row " << r << " is outside the view";
      continue;
    }
    std::string margin(static_cast<size_t>(c.left - 1), ' ');
    int screenRow = c.firstRow + viewRow - 1;
    if (screenRow == 25) {
      EXPECT_EQ(text, margin + c.status) << "the status line on row " << r;
      continue;
    }
    std::string row = "Row " + std::to_string(screenRow);
    std::string full = row + std::string(75 - row.size(), ' ') + "end" + static_cast<char>('A' + screenRow - 1);
    std::string expected = full.substr(0, static_cast<size_t>(width));
    EXPECT_EQ(text, margin + expected.substr(0, expected.find_last_not_of(' ') + 1)) << "row " << r;
  }
  EXPECT_FALSE(term.scrolled);
  EXPECT_EQ(term.row(), c.cursorRow);
  EXPECT_EQ(term.column(), c.cursorColumn);
}

TEST_F(ConsoleViewSizes, TheStatusLineIsAlwaysInViewAndTheRestFitsAroundIt) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    setSize(c.rows, c.columns);
    std::string before = settled();
    {
      TerminalConsole console(pty.slave(), pty.slave());
      fill(console.screen());
      console.refresh();
      ASSERT_TRUE(console.viewActive());
      FakeTerminal term(c.rows, c.columns, true);
      term.feed(settled().substr(before.size()));
      expectShown(term, c);
      console.detach();
    }
  }
}

TEST_F(ConsoleViewSizes, AResizedTerminalGetsTheViewRedrawnToItsNewSize) {
  setSize(25, 80);
  TerminalConsole console(pty.slave(), pty.slave());
  fill(console.screen());
  console.refresh();
  ASSERT_TRUE(console.viewActive());
  for (const SizeCase& c : {kSizes[1], kSizes[3], kSizes[2]}) {
    SCOPED_TRACE(testing::Message() << "to " << c.rows << " x " << c.columns);
    std::string before = settled();
    setSize(c.rows, c.columns);
    // The signal a terminal's process group gets when the window changes.
    ::raise(SIGWINCH);
    EXPECT_EQ(console.readKey(), std::nullopt);
    console.refresh();
    std::string redraw = settled().substr(before.size());
    ASSERT_FALSE(redraw.empty()) << "no redraw after the resize";
    FakeTerminal term(c.rows, c.columns, true);
    term.feed(redraw);
    expectShown(term, c);
  }
  console.restore();
}

TEST(ConsoleWithoutTerminal, KeepsTheModelInMemoryOnly) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  Pty keyboard;
  TerminalConsole console(keyboard.slave(), out[1]);
  console.screen().write("nobody sees this");
  console.refresh();
  EXPECT_FALSE(console.viewActive());
  keyboard.type("x");
  EXPECT_EQ(console.readKey(), std::nullopt) << "no view, no keys";
  EXPECT_EQ(console.inputFd(), -1);
  console.restore();
  ::close(out[1]);
  char buf[16];
  EXPECT_EQ(::read(out[0], buf, sizeof buf), 0) << "something was written";
  ::close(out[0]);
  EXPECT_EQ(console.screen().rowText(1).substr(0, 16), "nobody sees this");
}

}  // namespace
}  // namespace qubix
