// Screens from a small library file: finding the header, the three command
// lines, what reaches the caller, and a missing library.

#include "terminal/screen_library.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/session_state.h"
#include "support/test_door.h"
#include "terminal/exits.h"

namespace qubix {
namespace {

using test::TestDoor;
using test::visible;

const std::string kClear = "\x1b[2J";

struct Door : TestDoor {
  Door() { connectCaller(); }
  RunEnd show(const std::string& library, const std::string& name) {
    return finish([&] { showScreen(run, library, name); });
  }
};

struct ScreenCase {
  const char* name;
  std::string library;  // lines ended by CR LF
  std::string screen;   // asked for
  std::string sent;     // what reaches the caller
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ShowScreen : public testing::TestWithParam<ScreenCase> {};

TEST_P(ShowScreen, SendsTheWantedLines) {
  const ScreenCase& c = GetParam();
  Door door;
  door.dir.write("QX.MOD", c.library);
  RunEnd end = door.show("QX.MOD", c.screen);
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(visible(door.sent()), visible(c.sent));
}

INSTANTIATE_TEST_SUITE_P(
    Library, ShowScreen,
    testing::Values(
        ScreenCase{"HeaderInAnyCase", "%qx15.ans\r\nhello\r\n%ESC\r\n", "QX15.ANS", "hello\r\n"},
        ScreenCase{"LongerHeaderIsAnotherScreen",
                   "%QX15.ANS\r\nfifteen\r\n%ESC\r\n%QX1.ANS menu\r\none\r\n%ESC\r\n", "QX1.ANS",
                   "one\r\n"},
        ScreenCase{"HeaderFollowedByText", "%QX1.ANS  (main menu)\r\none\r\n%esc\r\nafter\r\n",
                   "QX1.ANS", "one\r\n"},
        ScreenCase{"EscapeCommandByItsFirstFourCharacters",
                   "%A\r\nshown\r\n%EsCaPe now\r\nhidden\r\n", "A", "shown\r\n"},
        ScreenCase{"RunsOnIntoTheNextScreen", "%A\r\na\r\n%B\r\nb\r\n%ESC\r\nc\r\n", "A",
                   "a\r\n%B\r\nb\r\n"},
        ScreenCase{"WithoutEndRunsToTheEndOfTheFile", "%A\r\na\r\nb", "A", "a\r\nb\r\n"},
        ScreenCase{"CommandsBeforeTheHeaderIgnored", "%CLS\r\n%ESC\r\n%KEY\r\n%A\r\nx\r\n%ESC\r\n",
                   "A", "x\r\n"},
        ScreenCase{"ClearInsideTheScreen", "%A\r\nx\r\n%cls\r\ny\r\n%ESC\r\n", "A",
                   "x\r\n" + kClear + "y\r\n"},
        ScreenCase{"EmptyLineSendsALineEnd", "%A\r\n\r\nz\r\n%ESC\r\n", "A", "\r\nz\r\n"},
        ScreenCase{"ColourCodesExpanded", "%A\r\n`%Hi`7\r\n%ESC\r\n", "A",
                   "\x1b[1;37;40mHi\x1b[0;37;40m\r\n"},
        ScreenCase{"RawAnsiAndCodePagePassUnchanged", "%A\r\n\x1b[1;33m\xC9\xCD\xBB\x01\xFF\r\n%ESC\r\n",
                   "A", "\x1b[1;33m\xC9\xCD\xBB\x01\xFF\r\n"},
        ScreenCase{"LoneLineFeedEnds", "%A\nx\ny\n%ESC\n", "A", "x\r\ny\r\n"},
        ScreenCase{"EmptyNameShowsFromTheFirstLine", "top\r\n%A\r\nx\r\n%ESC\r\nno\r\n", "",
                   "top\r\n%A\r\nx\r\n"},
        ScreenCase{"MissingScreenShowsNothing", "%A\r\nx\r\n%ESC\r\n", "Q", ""},
        ScreenCase{"EmptyLibrary", "", "A", ""}),
    [](const testing::TestParamInfo<ScreenCase>& p) { return std::string(p.param.name); });

TEST(ShowScreenCommands, KeyWaitsEchoesAndClears) {
  Door door;
  door.dir.write("QX.MOD", "%A\r\nbefore\r\n%KEY\r\nafter\r\n%ESC\r\n");
  door.link.receive("k", 30.0);
  RunEnd end = door.show("QX.MOD", "A");
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_DOUBLE_EQ(door.clock.now, 30.0);
  EXPECT_EQ(visible(door.sent()), visible("before\r\nk" + kClear + "after\r\n"));
  EXPECT_EQ(door.screen().rowText(1).substr(0, 6), "after ");
}

// A screen leaves in one send; at a pause, what came before it leaves before
// the key wait and the rest after it, again in one send.
TEST(ShowScreenCommands, EachPartOfAScreenLeavesInOneSend) {
  Door door;
  std::string art;
  for (int row = 1; row <= 22; ++row) art += "`" + std::to_string(row % 10) + std::string(70, '\xDB') + "\r\n";
  door.dir.write("QX.MOD", "%A\r\n" + art + "%KEY\r\n" + art + "%ESC\r\n");
  door.link.receive("k", 30.0);
  std::string atWait;
  door.clock.beforeWait = [&] { atWait = door.link.sent; };
  RunEnd end = door.show("QX.MOD", "A");
  ASSERT_EQ(end.reason, EndReason::Returned);
  ASSERT_EQ(door.link.sends.size(), 1u) << "before the pause";
  EXPECT_EQ(atWait, door.link.sent);
  EXPECT_NE(atWait.find(std::string(70, '\xDB') + "\r\n"), std::string::npos);
  std::string all = door.sent();
  EXPECT_EQ(door.link.sends.size(), 2u);
  EXPECT_EQ(door.link.sends[0], atWait.size());
  EXPECT_EQ(door.link.sends[1], all.size() - atWait.size());
  EXPECT_EQ(door.link.carrierQueries, 1) << "one question to the line, at the pause";
}

TEST(ShowScreenCommands, KeyPauseObeysTheIdleLimit) {
  Door door;
  door.dir.write("QX.MOD", "%A\r\n%KEY\r\nnever\r\n%ESC\r\n");
  RunEnd end = door.show("QX.MOD", "A");
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.sent().find("never"), std::string::npos);
}

TEST(ShowScreenCommands, ClearRedrawsTheStatusLineOnceReady) {
  Door door;
  door.run.session.statusReady = 1;
  door.run.session.bbsName = "Ann Caller";
  door.dir.write("QX.MOD", "%A\r\n%CLS\r\nx\r\n%ESC\r\n");
  door.show("QX.MOD", "A");
  EXPECT_EQ(door.screen().rowText(25).substr(27, 10), "Ann Caller");
  EXPECT_EQ(door.screen().rowText(1).substr(0, 2), "x ");
}

TEST(ShowScreenLibrary, FileNameMatchedWithoutRegardToCase) {
  Door door;
  door.dir.write("qx.mod", "%A\r\nlower\r\n%ESC\r\n");
  RunEnd end = door.show("QX.MOD", "A");
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(door.sent(), "lower\r\n");
}

TEST(ShowScreenLibrary, MissingLibraryTakesTheErrorPathWithTheContext) {
  Door door;
  door.run.session.errorContext = "Reading the help screens";
  RunEnd end = door.show("QX.MOD", "A");
  EXPECT_EQ(end.reason, EndReason::Error);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Reading the help screens");
  EXPECT_EQ(door.sent(), "");
  EXPECT_EQ(door.screen().rowText(1).substr(0, 24), "Reading the help screens");
}

TEST(ShowScreenLibrary, LostCarrierEndsTheScreen) {
  Door door;
  door.dir.write("QX.MOD", "%A\r\none\r\ntwo\r\n%ESC\r\n");
  door.link.carrier = false;
  RunEnd end = door.show("QX.MOD", "A");
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.sent(), "");
}

}  // namespace
}  // namespace qubix
