// The command line: local session and local mode, the node number, SLICE,
// and the start-up failure when neither LOC nor any N is given.

#include "visit/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_door.h"
#include "terminal/waits.h"

namespace qubix::test {
namespace {

struct LineCase {
  const char* name;
  std::string tail;
  std::string commandLine;
  int localIndicator;
  int node;
  int slice;
};

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, ReadsTheWords) {
  const LineCase& c = GetParam();
  TestDoor door;
  RunEnd end = door.finish([&] { parseCommandLine(door.run, c.tail); });
  EXPECT_EQ(end.reason, EndReason::Returned) << c.tail;
  const SessionState& s = door.run.session;
  EXPECT_EQ(s.commandLine, c.commandLine);
  EXPECT_EQ(s.localIndicator, c.localIndicator);
  EXPECT_EQ(s.node, c.node);
  EXPECT_EQ(s.sliceFlag, c.slice);
  EXPECT_EQ(s.localSession(), c.localIndicator != 0);
  EXPECT_EQ(s.localMode(), c.localIndicator == 1);
  EXPECT_EQ(s.tick, TickState::Held) << "the tick is installed held";
  EXPECT_EQ(s.statusReady, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(
        LineCase{"Loc", "LOC", "LOC  ", 1, 0, 0},
        LineCase{"LowerCaseNode", "n1", "N1  ", 0, 1, 0},
        LineCase{"NodeAndSlice", "N12 SLICE", "N12 SLICE  ", 0, 12, 1},
        LineCase{"OneDigitNodeBeforeSlice", "N1 SLICE", "N1 SLICE  ", 0, 1, 1},
        LineCase{"EveryDigitIsTheNode", "N123", "N123  ", 0, 123, 0},
        LineCase{"ThreeDigitNodeBeforeSlice", "N123 SLICE", "N123 SLICE  ", 0, 123, 1},
        LineCase{"NodePastTheShortRange", "N99999", "N99999  ", 0, 32767, 0},
        LineCase{"FractionIsNoDigit", "N7.6", "N7.6  ", 0, 7, 0},
        LineCase{"DigitsEndAtTheFirstOther", "N45X6", "N45X6  ", 0, 45, 0},
        LineCase{"LocLaterIsNotLocalMode", "N5 LOC", "N5 LOC  ", 4, 5, 0},
        LineCase{"NoresetNComesFirst", "NORESET N2", "NORESET N2  ", 0, 0, 0},
        LineCase{"LowerCaseWords", "n2 slice noreset", "N2 SLICE NORESET  ", 0, 2, 1},
        LineCase{"LeadingBlanksRemoved", "   loc", "LOC  ", 1, 0, 0},
        LineCase{"SliceBeforeNode", "SLICE N3", "SLICE N3  ", 0, 3, 1},
        LineCase{"BlankAfterN", "N 7", "N 7  ", 0, 7, 0},
        LineCase{"NoDigitsAfterN", "NX", "NX  ", 0, 0, 0},
        LineCase{"LocalWordHoldsLoc", "LOCAL N4", "LOCAL N4  ", 1, 4, 0},
        LineCase{"LocAndSlice", "LOC SLICE", "LOC SLICE  ", 1, 0, 1},
        LineCase{"OnlyAsciiUpperCased", "n1 \xe9t\xe9", "N1 \xe9T\xe9  ", 0, 1, 0},
        LineCase{"NegativeNode", "N-1", "N-1  ", 0, -1, 0},
        LineCase{"NodeZeroPadded", "N01", "N01  ", 0, 1, 0},
        LineCase{"LongLine", "N9 " + std::string(5000, 'x'), "N9 " + std::string(5000, 'X') + "  ",
                 0, 9, 0}),
    [](const auto& p) { return std::string(p.param.name); });

struct FailCase {
  const char* name;
  std::string tail;
};

class NoNode : public ::testing::TestWithParam<FailCase> {};

TEST_P(NoNode, MustUsANodeNum) {
  TestDoor door;
  ScreenModel& s = door.screen();
  for (int r = 1; r <= kScreenRows; ++r) {
    s.moveTo(1, r);
    for (int c = 0; c < kScreenColumns; ++c) s.draw('#');
  }
  s.moveTo(30, 10);
  RunEnd end = door.finish([&] { parseCommandLine(door.run, GetParam().tail); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Must us a node num");
  EXPECT_EQ(s.rowText(1), "Must us a node num" + std::string(62, ' '));
  for (int c = 1; c <= 18; ++c) EXPECT_EQ(s.at(c, 1).fg, 15) << c;
  for (int r = 2; r <= kScreenRows; ++r) EXPECT_EQ(s.rowText(r), std::string(80, ' ')) << r;
  EXPECT_EQ(s.row(), 2) << "a line end follows the message";
  EXPECT_EQ(s.column(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(door.dir.path())) << "no file is created";
  EXPECT_FALSE(door.link.opened);
  EXPECT_EQ(door.link.sent, "");
  EXPECT_EQ(door.run.session.tick, TickState::Off) << "nothing else has happened";
}

INSTANTIATE_TEST_SUITE_P(Lines, NoNode,
                         ::testing::Values(FailCase{"Slice", "SLICE"}, FailCase{"Empty", ""},
                                           FailCase{"Blanks", "    "},
                                           FailCase{"LowerSlice", "slice"},
                                           FailCase{"LoAlone", "LO C"},
                                           FailCase{"OtherWords", "/P:COM1 -X 12"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CommandLineSlice, ReleasesEveryTenthStepOnlyWithSlice) {
  for (const std::string& tail : {std::string("N1 SLICE"), std::string("N1")}) {
    TestDoor door;
    parseCommandLine(door.run, tail);
    for (int i = 0; i < 20; ++i) pollingStep(door.run);
    EXPECT_EQ(door.clock.yields, tail == "N1" ? 0 : 2) << tail;
    EXPECT_EQ(door.run.session.desqview, 0);
    EXPECT_EQ(door.run.session.windows, 0);
  }
}

TEST(CommandLineTicks, HeldTickRemembersButDoesNotRun) {
  TestDoor door;
  parseCommandLine(door.run, "N1");
  door.run.session.statusReady = 1;
  door.clock.advance(3.0);
  pollingStep(door.run);
  EXPECT_EQ(door.run.session.tick, TickState::Held);
  EXPECT_TRUE(door.run.session.tickDue);
  EXPECT_EQ(door.screen().rowText(25), std::string(80, ' '));
}

TEST(CommandTail, ArgumentsJoinedBySingleBlanks) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  };
  for (const Case& c : {Case{{}, ""}, Case{{"N1"}, "N1"}, Case{{"n2", "slice"}, "n2 slice"},
                        Case{{"N1", "", "LOC"}, "N1  LOC"}})
    EXPECT_EQ(commandTail(c.args), c.tail);
}

}  // namespace
}  // namespace qubix::test
