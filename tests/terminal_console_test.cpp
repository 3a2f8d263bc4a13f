// The sysop's console: the key and character tables, and the view run on a
// pseudo-terminal standing in for the sysop's terminal.

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/terminal_console.h"

#include <curses.h>
#include <gtest/gtest.h>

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
  char ch = ' ';
  int fg = -1, bg = -1;  // terminal colours; -1 before any was set
  bool bold = false, blink = false, reverse = false;
};

class FakeTerminal {
 public:
  FakeTerminal(int rows, int columns) : rows_(rows), columns_(columns), cells_(rows * columns) {}

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      char ch = bytes[i];
      if (ch != '\x1b') {
        put(ch);
        continue;
      }
      ASSERT_LT(i + 1, bytes.size());
      ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
      size_t end = bytes.find_first_of("HJm", i + 2);
      ASSERT_NE(end, std::string::npos);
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
        case 'J':
          for (TermCell& cell : cells_) cell = TermCell{' ', pen_.fg, pen_.bg};
          break;
        case 'm':
          for (int n : args.empty() ? std::vector<int>{0} : args) {
            if (n == 0) pen_ = TermCell{};
            else if (n == 1) pen_.bold = true;
            else if (n == 5) pen_.blink = true;
            else if (n == 7) pen_.reverse = true;
            else if (n >= 30 && n <= 37) pen_.fg = n - 30;
            else if (n >= 90 && n <= 97) pen_.fg = n - 82;
            else if (n >= 40 && n <= 47) pen_.bg = n - 40;
            else FAIL() << "SGR " << n;
          }
          break;
      }
      i = end;
    }
  }
  const TermCell& at(int column, int row) const { return cells_[(row - 1) * columns_ + (column - 1)]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool scrolled = false;

 private:
  void put(char ch) {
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
  std::vector<TermCell> cells_;
  TermCell pen_;
  int row_ = 1, column_ = 1;
  bool pending_ = false;
};

// The first cell where the terminal does not show the model, or "".
std::string firstDifference(const FakeTerminal& term, const ScreenModel& model, int colours, int rows,
                            int columns) {
  for (int r = 1; r <= std::min(rows, kScreenRows); ++r) {
    for (int c = 1; c <= std::min(columns, kScreenColumns); ++c) {
      const Cell& cell = model.at(c, r);
      console::Look look = console::lookFor(cell, colours);
      const TermCell& shown = term.at(c, r);
      bool same = shown.ch == console::cp437ToAscii(cell.ch) && shown.bold == look.bold &&
                  shown.blink == look.blink && shown.reverse == look.reverse &&
                  (colours == 0 || (shown.fg == look.fg && shown.bg == look.bg));
      if (!same)
        return "column " + std::to_string(c) + ", row " + std::to_string(r) + ": '" + shown.ch + "' " +
               std::to_string(shown.fg) + "/" + std::to_string(shown.bg) + " for '" +
               console::cp437ToAscii(cell.ch) + "' " + std::to_string(look.fg) + "/" + std::to_string(look.bg);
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
                        Case{8, 30, 100}}) {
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
      ASSERT_EQ(firstDifference(term, model, c.colours, c.rows, c.columns), "") << "round " << round;
      EXPECT_EQ(term.row(), std::min(model.row(), c.rows));
      EXPECT_EQ(term.column(), std::min(model.column(), c.columns));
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
