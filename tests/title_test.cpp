// The title screen: its bars, the version line, the centred warning, and the
// page only a sysop at the console sees.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/session_state.h"
#include "support/flow_door.h"
#include "visit/title.h"

namespace qubix::test {
namespace {

struct WarningLine {
  int row;
  int column;
  std::string text;
};

TEST(Title, TheWarningIsCentredByItsVisibleLength) {
  FlowDoor door;
  door.keys({" "});
  RunEnd end = door.finish([&] { showTitle(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  const Picture& p = door.console.keysTaken.at(0).second;
  for (const WarningLine& w :
       {WarningLine{14, 4, "WARNING: This game is designed for people who like a challenge, because"},
        WarningLine{15, 10, "Qubix is 100% Challenge. If you don't like to solve puzzles,"},
        WarningLine{16, 4, "you shouldn't even try to play this game. You'll just end up giving up."},
        WarningLine{17, 3,
                    "If you have the patience of Job and wisdom of Solomon, please proceed. ;)"}}) {
    EXPECT_EQ(p.at(w.column, w.row, w.text.size()), w.text) << "row " << w.row;
    EXPECT_EQ(p.at(1, w.row, static_cast<size_t>(w.column - 1)),
              std::string(static_cast<size_t>(w.column - 1), ' '))
        << "row " << w.row;
  }
  EXPECT_NE(p.row(9).find("QUBIX: Version 2.0a"), std::string::npos);
  EXPECT_EQ(door.screen().at(4, 14).fg, 11);  // "`!" light cyan
  EXPECT_EQ(door.screen().at(14, 14).fg, 3);  // then "`3" cyan
}

TEST(Title, ThreeBarsOfSeventyFiveLinesInTheirColours) {
  FlowDoor door;
  door.keys({" "});
  RunEnd end = door.finish([&] { showTitle(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  const ScreenModel& screen = door.screen();
  const int runColours[] = {15, 7, 8, 7};
  for (int row : {8, 13, 18}) {
    EXPECT_EQ(screen.at(1, row).ch, ' ') << row;
    EXPECT_EQ(screen.at(77, row).ch, ' ') << row;
    for (int column = 2; column <= 76; ++column) {
      const Cell& cell = screen.at(column, row);
      EXPECT_EQ(cell.ch, 196) << row << "," << column;
      EXPECT_EQ(cell.fg, runColours[((column - 2) / 5) % 4]) << row << "," << column;
    }
  }
}

struct LocalPageCase {
  const char* name;
  bool remote;
  int localIndicator;
  bool pageShown;
  friend void PrintTo(const LocalPageCase& c, std::ostream* os) { *os << c.name; }
};

class TitleLocalPage : public ::testing::TestWithParam<LocalPageCase> {};

TEST_P(TitleLocalPage, OnlyForTheSysopAtTheConsole) {
  const LocalPageCase& c = GetParam();
  FlowDoor door;
  if (c.remote) door.connectCaller();
  door.run.session.localIndicator = c.localIndicator;
  door.keys({" "});
  RunEnd end = door.finish([&] { showTitle(door.run); });
  ASSERT_EQ(end.reason, EndReason::Returned) << end.message;
  EXPECT_EQ(door.console.everShowed("[T2]"), c.pageShown);
  if (c.remote) {
    // The caller's screen ends with the last bar, a line end and the key.
    std::string tail = "\xC4\xC4\xC4\xC4\xC4\r\n ";
    const std::string& sent = door.sent();
    ASSERT_GE(sent.size(), tail.size());
    EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, TitleLocalPage,
    ::testing::Values(LocalPageCase{"LocalMode", false, 1, true},
                      LocalPageCase{"RemoteCaller", true, 0, false},
                      // "N5 LOC": a local session, but not local mode.
                      LocalPageCase{"LocalSessionNotFirst", false, 4, false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace qubix::test
