// The sysop's console: the key and character tables, and the view run on a
// pseudo-terminal standing in for the sysop's terminal.

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/terminal_console.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>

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

TEST(ConsoleColours, EveryCombinationHasItsOwnPair) {
  for (int colours : {16, 8}) {
    std::set<int> pairs;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        Cell cell;
        cell.fg = static_cast<std::uint8_t>(fg);
        cell.bg = static_cast<std::uint8_t>(bg);
        console::Look look = console::lookFor(cell, colours);
        EXPECT_GE(look.pair, 0);
        EXPECT_LT(look.pair, colours == 16 ? 129 : 64);
        // On 8 colours bright and dark share a pair and differ by bold.
        if (colours == 16 || fg < 8) EXPECT_TRUE(pairs.insert(look.pair).second) << fg << "/" << bg;
      }
    }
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
