// Clearing both screens and the sysop's status line on row 25 of the local
// screen: its columns, colours and time text, and that nothing of it reaches
// the caller.

#include "terminal/status_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/session_state.h"
#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/output.h"

namespace qubix {
namespace {

using test::TestDoor;
using test::visible;

struct Door : TestDoor {
  Door() {
    connectCaller();
    run.player.alias = "`%Zed";
    run.session.bbsName = "Ann Caller";
    run.session.leftMinutes = 12;
    run.session.leftSeconds = 5;
  }
  std::string status() { return screen().rowText(25); }
};

// The fixed parts of the line, with the alias, name and time at their places.
std::string expectedLine(const std::string& alias, const std::string& name,
                         const std::string& time) {
  return "\xDB\xB2\xB1\xB0 " + alias + "\xB3 " + name + "     \xB3 Mins: " + time +
         "     \xB0\xB1\xB2\xDB";
}

TEST(ClearScreen, BeforeStartUpIsCompleteRow25IsLeftAlone) {
  Door door;
  door.screen().moveTo(1, 25);
  door.screen().write("sysop's own row");
  door.screen().moveTo(1, 3);
  door.screen().write("old text");
  door.finish([&] { clearScreen(door.run); });
  EXPECT_EQ(visible(door.sent()), "\\e[2J");
  EXPECT_EQ(door.status().substr(0, 15), "sysop's own row");
  EXPECT_EQ(door.screen().rowText(3), std::string(80, ' '));
}

TEST(ClearScreen, OnceReadyDrawsTheStatusLineLocallyOnly) {
  Door door;
  door.run.session.statusReady = 1;
  door.finish([&] { clearScreen(door.run); });
  EXPECT_EQ(visible(door.sent()), "\\e[2J\\e[1;1H");
  EXPECT_EQ(visible(door.status()),
            visible(expectedLine("Zed                 ", "Ann Caller            ", "12:05    ")));
}

TEST(ClearScreen, LeavesTheCursorHomeInLightGreyOnBlack) {
  Door door;
  door.run.session.statusReady = 1;
  door.finish([&] {
    sendText(door.run, "`@red text\x1b[5;40H");
    clearScreen(door.run);
  });
  ScreenModel& screen = door.screen();
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
  EXPECT_EQ(door.run.term.localFg, 7);
  EXPECT_EQ(door.run.term.localBg, 0);
  // What is written next shows in light grey on black.
  screen.put('x');
  EXPECT_EQ(screen.at(1, 1).fg, 7);
}

TEST(ClearScreen, LostCarrierHangsUpBeforeSending) {
  Door door;
  door.run.session.statusReady = 1;
  door.link.carrier = false;
  RunEnd end = door.finish([&] { clearScreen(door.run); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.sent(), "");
}

// Foreground of every cell, by columns; every cell on cyan.
TEST(DrawStatusLine, ColoursByColumn) {
  Door door;
  door.finish([&] { drawStatusLine(door.run, 5, 12, "Zed", "Ann"); });
  struct Span {
    int first, last, fg;
  };
  const Span spans[] = {{1, 5, 15},  {6, 25, 1},  {26, 27, 0}, {28, 49, 1},
                        {50, 56, 0}, {57, 71, 1}, {72, 80, 15}};
  for (const Span& s : spans)
    for (int c = s.first; c <= s.last; ++c) {
      EXPECT_EQ(door.screen().at(c, 25).fg, s.fg) << "column " << c;
      EXPECT_EQ(door.screen().at(c, 25).bg, 3) << "column " << c;
      EXPECT_FALSE(door.screen().at(c, 25).blink);
    }
}

TEST(DrawStatusLine, LeavesTheCursorAndTheTextRowsAlone) {
  Door door;
  door.screen().moveTo(10, 24);
  door.screen().setColours(12, 0);
  door.finish([&] { drawStatusLine(door.run, 0, 1, "Zed", "Ann"); });
  EXPECT_EQ(door.screen().column(), 10);
  EXPECT_EQ(door.screen().row(), 24);
  EXPECT_EQ(door.screen().foreground(), 12);
  EXPECT_EQ(door.screen().rowText(24), std::string(80, ' '));
  EXPECT_EQ(door.sent(), "");
}

struct LineCase {
  const char* name;
  int seconds, minutes;
  std::string alias, bbsName;
  std::string aliasShown, nameShown, timeShown;  // padded to 20, 22 and 9
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class StatusLine : public testing::TestWithParam<LineCase> {};

TEST_P(StatusLine, ShowsAliasNameAndTime) {
  const LineCase& c = GetParam();
  Door door;
  door.finish([&] { drawStatusLine(door.run, c.seconds, c.minutes, c.alias, c.bbsName); });
  ASSERT_EQ(c.aliasShown.size(), 20u);
  ASSERT_EQ(c.nameShown.size(), 22u);
  ASSERT_EQ(c.timeShown.size(), 9u);
  EXPECT_EQ(visible(door.status()), visible(expectedLine(c.aliasShown, c.nameShown, c.timeShown)));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLine,
    testing::Values(
        LineCase{"Plain", 5, 12, "Zed", "Ann Caller", "Zed                 ",
                 "Ann Caller            ", "12:05    "},
        LineCase{"LongAliasCutTo20", 0, 3, "ABCDEFGHIJKLMNOPQRSTUVWXY", "Bo",
                 "ABCDEFGHIJKLMNOPQRST", "Bo                    ", "3:00     "},
        LineCase{"ColourCodesAndAsterisksGone", 9, 0, "`%*Star*`4Man`7", "B",
                 "StarMan             ", "B                     ", "0:09     "},
        LineCase{"LongBbsNameCutTo22", 59, 1, "Z", "Abcdefghijklmnopqrstuvwxyz",
                 "Z                   ", "Abcdefghijklmnopqrstuv", "1:59     "},
        LineCase{"NoTimeLeft", 0, 0, "Z", "B", "Z                   ", "B                     ",
                 "0:00     "},
        LineCase{"MoreThanTwoHours", 0, 125, "Z", "B", "Z                   ",
                 "B                     ", "125:00   "}),
    [](const testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qubix
