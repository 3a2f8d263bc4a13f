// Colour-coded output: the colour table byte for byte, what reaches the link
// and the local screen, and the carrier watch.

#include "terminal/output.h"

#include <gtest/gtest.h>

#include <string>

#include "core/session_state.h"
#include "support/case_names.h"
#include "support/test_door.h"

namespace qubix::test {
namespace {

class Output : public ::testing::Test {
 protected:
  Output() { door.connectCaller(); }
  TestDoor door;
  std::string sent() { return visible(door.takeSent()); }
};

struct CodeCase {
  char code;
  int colour;
  const char* sequence;  // as visible() writes it
};

class ColourCodes : public Output, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ColourCodes, ExpandByteForByteAndColourTheLocalScreen) {
  const CodeCase& c = GetParam();
  sendText(door.run, std::string("`") + c.code + "A");
  EXPECT_EQ(sent(), std::string(c.sequence) + "A") << "code " << c.code;
  EXPECT_EQ(colourCodeNumber(c.code), c.colour);
  const Cell& cell = door.screen().at(1, 1);
  EXPECT_EQ(cell.ch, 'A');
  EXPECT_EQ(cell.fg, c.colour) << "code " << c.code;
  EXPECT_EQ(cell.bg, 0);
  EXPECT_FALSE(cell.blink);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourCodes,
    ::testing::Values(CodeCase{'1', 1, "\\e[0;34;40m"}, CodeCase{'2', 2, "\\e[0;32;40m"},
                      CodeCase{'3', 3, "\\e[0;36;40m"}, CodeCase{'4', 4, "\\e[0;31;40m"},
                      CodeCase{'5', 5, "\\e[0;35;40m"}, CodeCase{'6', 6, "\\e[0;33;40m"},
                      CodeCase{'7', 7, "\\e[0;37;40m"}, CodeCase{'8', 8, "\\e[1;30;40m"},
                      CodeCase{'9', 9, "\\e[1;34;40m"}, CodeCase{'0', 10, "\\e[1;32;40m"},
                      CodeCase{'!', 11, "\\e[1;36;40m"}, CodeCase{'@', 12, "\\e[1;31;40m"},
                      CodeCase{'#', 13, "\\e[1;35;40m"}, CodeCase{'$', 14, "\\e[1;33;40m"},
                      CodeCase{'%', 15, "\\e[1;37;40m"}, CodeCase{'z', 7, "\\e[0;37;40m"},
                      CodeCase{'A', 7, "\\e[0;37;40m"}, CodeCase{' ', 7, "\\e[0;37;40m"},
                      CodeCase{'`', 7, "\\e[0;37;40m"}, CodeCase{'\x1b', 7, "\\e[0;37;40m"},
                      CodeCase{'\xb0', 7, "\\e[0;37;40m"}, CodeCase{'^', 7, "\\e[0;37;40m"}),
    [](const testing::TestParamInfo<CodeCase>& p) { return "Code" + spelled(std::string(1, p.param.code)); });

struct ExpansionCase {
  const char* name;
  std::string text;
  std::string sent;  // as visible() writes it
  std::string shown; // start of row 1
};

class Expansion : public Output, public ::testing::WithParamInterface<ExpansionCase> {};

TEST_P(Expansion, SendsAndShows) {
  const ExpansionCase& c = GetParam();
  sendText(door.run, c.text);
  EXPECT_EQ(sent(), c.sent);
  EXPECT_EQ(door.screen().rowText(1).substr(0, c.shown.size()), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, Expansion,
    ::testing::Values(
        ExpansionCase{"WhiteThenGrey", "`%Hi`7", "\\e[1;37;40mHi\\e[0;37;40m", "Hi "},
        ExpansionCase{"TrailingBackquoteDropped", "ab`", "ab", "ab "},
        ExpansionCase{"LoneBackquote", "`", "", " "},
        ExpansionCase{"TwoBackquotesThenX", "``x", "\\e[0;37;40mx", "x "},
        ExpansionCase{"ZeroIsLightGreen", "`0go", "\\e[1;32;40mgo", "go "},
        ExpansionCase{"CodesBackToBack", "`1`2`3", "\\e[0;34;40m\\e[0;32;40m\\e[0;36;40m", " "},
        ExpansionCase{"BackquoteAsCodeThenCode", "```4r", "\\e[0;37;40m\\e[0;31;40mr", "r "},
        ExpansionCase{"PlainText", "plain", "plain", "plain "},
        ExpansionCase{"LineEnd", "a\r\nb", "a\\x0D\\x0Ab", "a "}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Output, WhiteHiThenLightGreyOnTheLocalScreen) {
  sendText(door.run, "`%Hi`7!");
  ScreenModel& s = door.screen();
  EXPECT_EQ(s.at(1, 1).fg, 15);
  EXPECT_EQ(s.at(2, 1).fg, 15);
  EXPECT_EQ(s.at(3, 1).ch, '!');
  EXPECT_EQ(s.at(3, 1).fg, 7);
}

TEST_F(Output, ExpansionIsOneSendOperation) {
  FakeLink& link = door.link;
  sendText(door.run, "`1one`2two`3three");
  EXPECT_TRUE(link.sends.empty()) << "held until the next safe point";
  sendText(door.run, "`%four");
  flushOutput(door.run);
  EXPECT_EQ(link.sends.size(), 1u);
  EXPECT_EQ(link.sent, "\x1b[0;34;40mone\x1b[0;32;40mtwo\x1b[0;36;40mthree\x1b[1;37;40mfour");
  sendText(door.run, "`");
  flushOutput(door.run);
  EXPECT_EQ(link.sends.size(), 1u) << "an empty expansion is not sent";
}

// Past kOutputBurst bytes the buffer goes to the link without waiting for a
// safe point; nothing is held back much longer than that.
TEST_F(Output, LongOutputLeavesInBurstsOfTheBufferSize) {
  const std::string line(100, 'x');
  for (int i = 0; i < 250; ++i) sendText(door.run, line);
  ASSERT_EQ(door.link.sends.size(), 3u);
  for (size_t size : door.link.sends) {
    EXPECT_GE(size, kOutputBurst);
    EXPECT_LT(size, kOutputBurst + line.size());
  }
  flushOutput(door.run);
  EXPECT_EQ(door.link.sends.size(), 4u);
  EXPECT_EQ(door.link.sent.size(), 25000u);
}

// Each character is checked against the carrier the link knows of; none of
// them asks the line.
TEST_F(Output, CharactersNeverAskTheLineAboutTheCarrier) {
  sendText(door.run, std::string(3000, 'y') + "`%z");
  moveCursor(door.run, 5, 12);
  setColour(door.run, 11, 1);
  flushOutput(door.run);
  EXPECT_EQ(door.link.carrierQueries, 0);
  door.link.dropCarrier();
  RunEnd end = door.finish([&] { sendText(door.run, "after"); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.link.sent.find("after"), std::string::npos);
}

TEST_F(Output, LastColourSequenceKept) {
  sendText(door.run, "`$x");
  EXPECT_EQ(visible(door.run.term.lastColour), "\\e[1;33;40m");
}

// --- setColour and colourSequence -----------------------------------------

struct SequenceCase {
  int fg, bg;
  const char* sequence;
};

class Sequences : public Output, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(Sequences, BuiltFromColourNumbers) {
  const SequenceCase& c = GetParam();
  EXPECT_EQ(visible(colourSequence(c.fg, c.bg)), c.sequence) << c.fg << "," << c.bg;
  setColour(door.run, c.fg, c.bg);
  EXPECT_EQ(sent(), c.sequence);
  EXPECT_EQ(visible(door.run.term.lastColour), c.sequence);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, Sequences,
    ::testing::Values(SequenceCase{11, 1, "\\e[1;36;44m"}, SequenceCase{12, 0, "\\e[1;31;40m"},
                      SequenceCase{10, 0, "\\e[1;32;40m"}, SequenceCase{0, 0, "\\e[0;30;40m"},
                      SequenceCase{1, 7, "\\e[0;34;47m"}, SequenceCase{6, 6, "\\e[0;33;43m"},
                      SequenceCase{8, 2, "\\e[1;30;42m"}, SequenceCase{15, 5, "\\e[1;37;45m"},
                      SequenceCase{14, 4, "\\e[1;33;41m"}, SequenceCase{16, 0, "\\e[0;30;40m"},
                      SequenceCase{-1, 3, "\\e[0;30;46m"}, SequenceCase{7, 8, "\\e[0;37;40m"},
                      SequenceCase{7, -2, "\\e[0;37;40m"}, SequenceCase{13, 15, "\\e[1;35;40m"}),
    [](const testing::TestParamInfo<SequenceCase>& p) {
      auto number = [](int n) { return n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n); };
      return "Fg" + number(p.param.fg) + "Bg" + number(p.param.bg);
    });

TEST_F(Output, QuietSetColourSendsNothingButKeepsTheSequence) {
  setColour(door.run, 9, 0, ColourSend::Quiet);
  EXPECT_EQ(door.sent(), "");
  EXPECT_EQ(door.screen().foreground(), 7);
  EXPECT_EQ(visible(door.run.term.lastColour), "\\e[1;34;40m");
}

TEST_F(Output, MoveCursorSendsRowThenColumnAndMovesLocalCursor) {
  moveCursor(door.run, 5, 12);
  EXPECT_EQ(sent(), "\\e[12;5H");
  EXPECT_EQ(door.screen().column(), 5);
  EXPECT_EQ(door.screen().row(), 12);
}

// --- which way the bytes go ------------------------------------------------

TEST(OutputRoute, LocalModeSendsNothingToTheLink) {
  TestDoor door;
  door.connectCaller();
  door.run.session.localIndicator = 1;
  sendText(door.run, "`%Sysop");
  setColour(door.run, 3, 0);
  moveCursor(door.run, 2, 2);
  EXPECT_EQ(door.sent(), "");
  EXPECT_EQ(door.screen().rowText(1).substr(0, 5), "Sysop");
  EXPECT_EQ(door.screen().at(1, 1).fg, 15);
  EXPECT_EQ(door.screen().row(), 2);
}

TEST(OutputRoute, LocalOccurringLaterStillSends) {
  TestDoor door;
  door.connectCaller();
  door.run.session.localIndicator = 4;  // "N5 LOC": a local session, not local mode
  sendText(door.run, "hi");
  EXPECT_EQ(door.sent(), "hi");
}

TEST(OutputRoute, NoLinkShowsLocallyOnly) {
  TestDoor door;
  door.link.carrier = false;  // no port open: the carrier is never asked
  RunEnd end = door.finish([&] { sendText(door.run, "alone"); });
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(door.sent(), "");
  EXPECT_EQ(door.screen().rowText(1).substr(0, 5), "alone");
}

TEST(OutputRoute, CutOutputSendsAndShowsNothing) {
  TestDoor door;
  door.connectCaller();
  door.run.term.outputCut = OutputCut::Cut;
  sendText(door.run, "`%gone");
  EXPECT_EQ(door.sent(), "");
  EXPECT_EQ(door.screen().rowText(1), std::string(80, ' '));
}

struct CarrierCase {
  const char* name;
  void (*call)(qubix::Run&);
};

class CarrierLost : public ::testing::TestWithParam<CarrierCase> {};

TEST_P(CarrierLost, HangsUpBeforeAnythingIsSent) {
  TestDoor door;
  door.connectCaller();
  ScreenModel& s = door.screen();
  s.moveTo(1, 25);
  for (int i = 0; i < kScreenColumns; ++i) s.draw('=');
  s.moveTo(1, 1);
  door.link.carrier = false;
  RunEnd end = door.finish([&] { GetParam().call(door.run); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(door.sent(), "");
  EXPECT_EQ(door.link.closes, 1);
  EXPECT_EQ(door.link.abortMode, 1);
  for (int r = 1; r <= kScreenRows; ++r)
    EXPECT_EQ(s.rowText(r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(door.run.term.lastColour, "") << "nothing was built for a lost caller";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CarrierLost,
    ::testing::Values(CarrierCase{"SendText", [](qubix::Run& r) { sendText(r, "`%Hello"); }},
                      CarrierCase{"SetColour", [](qubix::Run& r) { setColour(r, 14, 1); }},
                      CarrierCase{"MoveCursor", [](qubix::Run& r) { moveCursor(r, 5, 5); }}),
    [](const auto& p) { return std::string(p.param.name); });

// --- text helpers ----------------------------------------------------------

TEST(TextHelpers, PadText) {
  struct Case {
    std::string text;
    int width;
    std::string padded;
  };
  for (const Case& c : {Case{"abc", 5, "abc  "}, Case{"abcdef", 4, "abcd"}, Case{"", 3, "   "},
                        Case{"abc", 0, ""}, Case{"abc", -4, ""}, Case{"`%ab", 4, "`%ab"},
                        Case{"exact", 5, "exact"}})
    EXPECT_EQ(padText(c.text, c.width), c.padded) << c.text << "/" << c.width;
}

TEST(TextHelpers, StripColourCodes) {
  struct Case {
    std::string text, stripped;
  };
  for (const Case& c : {Case{"`%Bob*  ", "Bob"}, Case{"a`", "a"}, Case{"`", ""},
                        Case{"plain", "plain"}, Case{"`1Al `2Ex", "Al Ex"},
                        Case{"**stars**", "stars"}, Case{"  lead  ", "  lead"},
                        Case{"x``y", "xy"}, Case{"", ""}})
    EXPECT_EQ(stripColourCodes(c.text), c.stripped) << c.text;
}

TEST(TextHelpers, CentreColumn) {
  struct Case {
    size_t length;
    int column;
  };
  for (const Case& c : {Case{20, 30}, Case{74, 3}, Case{75, 1}, Case{0, 40}, Case{1, 39},
                        Case{79, 1}, Case{200, 1}})
    EXPECT_EQ(centreColumn(std::string(c.length, 'x')), c.column) << c.length;
}

}  // namespace
}  // namespace qubix::test
