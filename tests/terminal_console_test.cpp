// The sysop's console: the key table, terminfo strings, and the view run on
// a pseudo-terminal standing in for the sysop's terminal.

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "platform/terminal_console.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <csignal>

#include <vector>

#include "fake_terminal.h"
#include "platform_pty.h"
#include "support/test_door.h"

namespace qubix {
namespace {

using test::FakeTerminal;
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
    auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < giveUp) {
      if (auto key = console.readKey()) return key;
      pollfd fd{console.inputFd(), POLLIN, 0};
      ::poll(&fd, 1, 50);
    }
    return std::nullopt;
  }
  // Everything written to the terminal so far: the view writes before its
  // calls return, so all it wrote has come.
  std::string settled() { return pty.drainedAll(); }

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
  EXPECT_TRUE(pty.drainedContains("k"));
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
  EXPECT_TRUE(pty.drainedContains("k"));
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
