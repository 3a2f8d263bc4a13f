// The local ANSI display on the screen model: cells, colours, cursor, the
// cursor report over the link, and hostile byte streams.

#include "terminal/local_ansi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/output.h"
#include "terminal/tick.h"

namespace qubix::test {
namespace {

const std::string E = "\x1b";

class LocalAnsi : public ::testing::Test {
 protected:
  TestDoor door;
  ScreenModel& screen() { return door.screen(); }
  void show(const std::string& text) { displayLocal(door.run, text); }
  // Fills row 25 the way the status line does, to see that nothing touches it.
  void fillStatusLine() {
    ScreenModel& s = screen();
    int c = s.column(), r = s.row();
    s.moveTo(1, 25);
    s.setColours(1, 3);
    for (int i = 0; i < kScreenColumns; ++i) s.draw(static_cast<std::uint8_t>('a' + i % 26));
    s.moveTo(c, r);
    s.setColours(7, 0);
    statusLine_ = rowCells(25);
  }
  std::vector<Cell> rowCells(int row) {
    std::vector<Cell> cells;
    for (int c = 1; c <= kScreenColumns; ++c) cells.push_back(screen().at(c, row));
    return cells;
  }
  void expectStatusLineKept() { EXPECT_EQ(rowCells(25), statusLine_) << "row 25 was written"; }
  std::vector<Cell> statusLine_;
};

// --- cursor placement and movement ---------------------------------------

struct CursorCase {
  const char* name;
  int startColumn, startRow;
  std::string text;
  int column, row;
};

class CursorMoves : public LocalAnsi, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorMoves, EndsWhereExpected) {
  const CursorCase& c = GetParam();
  screen().moveTo(c.startColumn, c.startRow);
  fillStatusLine();
  show(c.text);
  EXPECT_EQ(screen().column(), c.column) << visible(c.text);
  EXPECT_EQ(screen().row(), c.row) << visible(c.text);
  expectStatusLineKept();
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, CursorMoves,
    ::testing::Values(
        CursorCase{"RowColumnH", 40, 12, E + "[10;20H", 20, 10},
        CursorCase{"RowColumnLowerF", 40, 12, E + "[10;20f", 20, 10},
        CursorCase{"RowColumnLowerH", 40, 12, E + "[10;20h", 20, 10},
        CursorCase{"RowColumnUpperF", 40, 12, E + "[10;20F", 20, 10},
        CursorCase{"Home", 40, 12, E + "[H", 1, 1},
        CursorCase{"ClampedToTextArea", 1, 1, E + "[30;90H", 80, 24},
        CursorCase{"RowOnly", 40, 12, E + "[5H", 1, 5},
        CursorCase{"TwoCharactersPerNumber", 40, 12, E + "[100;5H", 5, 10},
        CursorCase{"ZerosGoHome", 40, 12, E + "[0;0H", 1, 1},
        CursorCase{"QuestionMarkRow", 40, 12, E + "[?7H", 1, 7},
        CursorCase{"EmptyColumn", 40, 12, E + "[8;H", 1, 8},
        CursorCase{"LongRowRunReadsTwoDigits", 40, 12, E + "[" + std::string(5000, '1') + ";5H",
                   5, 11},
        CursorCase{"LongColumnRunReadsTwoDigits", 40, 12,
                   E + "[3;" + std::string(5000, '4') + "H", 44, 3},
        CursorCase{"UpClampedAtRowOne", 10, 2, E + "[3A", 10, 1},
        CursorCase{"DownOneWithoutNumber", 10, 2, E + "[B", 10, 3},
        CursorCase{"DownClampedAtRow24", 10, 20, E + "[99B", 10, 24},
        CursorCase{"RightClampedAtColumn80", 70, 5, E + "[15C", 80, 5},
        CursorCase{"RightByNumber", 10, 5, E + "[5C", 15, 5},
        CursorCase{"LeftZeroCountsAsOne", 10, 5, E + "[0D", 9, 5},
        CursorCase{"LeftClampedAtColumnOne", 10, 5, E + "[99D", 1, 5},
        CursorCase{"LowerCaseMoveDropped", 10, 5, E + "[3a", 10, 5},
        CursorCase{"LineFeedIgnored", 10, 5, "\n\n\n", 10, 5},
        CursorCase{"CarriageReturnStartsNextLine", 10, 5, "\r", 1, 6},
        CursorCase{"BackspaceMovesLeft", 10, 5, "\b\b", 8, 5},
        CursorCase{"BackspaceStopsAtColumnOne", 1, 5, "\b", 1, 5},
        CursorCase{"TabToFirstStop", 1, 5, "\t", 9, 5},
        CursorCase{"TabFromAStopToTheNext", 9, 5, "\t", 17, 5},
        CursorCase{"TabBetweenStops", 12, 5, "\t\t", 25, 5},
        CursorCase{"TabToLastStop", 70, 5, "\t", 73, 5},
        CursorCase{"TabPastLastStopGoesToColumn80", 73, 5, "\t", 80, 5},
        CursorCase{"TabAtColumn80StaysOnTheRow", 80, 24, "\t", 80, 24},
        CursorCase{"NewEscapeAbandonsSequence", 40, 12, E + "[12" + E + "[5;6H", 6, 5},
        CursorCase{"UnknownFinalDropped", 40, 12, E + "[5;5z", 40, 12}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocalAnsi, BackspaceErasesNothing) {
  show("AB\b");
  EXPECT_EQ(screen().at(2, 1).ch, 'B');
  EXPECT_EQ(screen().column(), 2);
}

TEST_F(LocalAnsi, SaveAndRestoreCursor) {
  show(E + "[7;12H" + E + "[s" + E + "[20;3HXYZ" + E + "[u");
  EXPECT_EQ(screen().column(), 12);
  EXPECT_EQ(screen().row(), 7);
  show("Q");
  EXPECT_EQ(screen().at(12, 7).ch, 'Q');
}

TEST_F(LocalAnsi, RestoreBeforeAnySaveGoesHome) {
  screen().moveTo(30, 9);
  show(E + "[u");
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(screen().row(), 1);
}

// --- erasing ---------------------------------------------------------------

TEST_F(LocalAnsi, EraseDisplayClearsRowsOneTo24Only) {
  for (const std::string& seq : {E + "[2J", E + "[J"}) {
    show(E + "[1;1H" + std::string(80 * 24 - 1, 'x'));
    fillStatusLine();
    show(E + "[12;40H" + seq);
    for (int r = 1; r <= kTextRows; ++r)
      EXPECT_EQ(screen().rowText(r), std::string(80, ' ')) << visible(seq) << " row " << r;
    EXPECT_EQ(screen().column(), 1);
    EXPECT_EQ(screen().row(), 1);
    expectStatusLineKept();
  }
}

TEST_F(LocalAnsi, LowerCaseJClearsNothing) {
  show(E + "[3;1HKeep" + E + "[2j");
  EXPECT_EQ(screen().rowText(3).substr(0, 4), "Keep");
  EXPECT_EQ(screen().column(), 5);
}

TEST_F(LocalAnsi, EraseLineBlanksToColumn79AndKeepsCursor) {
  show(E + "[3;1H" + std::string(80, 'x'));
  show(E + "[0;44m" + E + "[3;75H" + E + "[K");
  EXPECT_EQ(screen().rowText(3), std::string(74, 'x') + "     x");
  EXPECT_EQ(screen().at(75, 3).bg, 1) << "blanks take the current colours";
  EXPECT_EQ(screen().at(80, 3).bg, 0);
  EXPECT_EQ(screen().column(), 75);
  EXPECT_EQ(screen().row(), 3);
}

TEST_F(LocalAnsi, EraseLineAtColumn80WritesNothing) {
  screen().at(80, 24).ch = 'Z';
  fillStatusLine();
  show(E + "[24;80H" + E + "[K");
  EXPECT_EQ(screen().at(80, 24).ch, 'Z');
  EXPECT_EQ(screen().column(), 80);
  EXPECT_EQ(screen().row(), 24);
  expectStatusLineKept();
}

// --- colours ---------------------------------------------------------------

struct ColourCase {
  const char* name;
  std::string sequences;  // shown before the letter A
  int fg, bg;
  bool blink;
};

class Colours : public LocalAnsi, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Colours, NextCharacterTakesThem) {
  const ColourCase& c = GetParam();
  show(c.sequences + "A");
  const Cell& cell = screen().at(1, 1);
  EXPECT_EQ(cell.ch, 'A');
  EXPECT_EQ(cell.fg, c.fg) << visible(c.sequences);
  EXPECT_EQ(cell.bg, c.bg) << visible(c.sequences);
  EXPECT_EQ(cell.blink, c.blink) << visible(c.sequences);
  EXPECT_EQ(door.run.term.localFg, c.fg + (c.blink ? 16 : 0));
  EXPECT_EQ(door.run.term.localBg, c.bg);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Colours,
    ::testing::Values(
        ColourCase{"LightRed", E + "[0m" + E + "[1;31m", 12, 0, false},
        ColourCase{"BoldKeptForBlue", E + "[0m" + E + "[1;31m" + E + "[34m", 9, 0, false},
        ColourCase{"ResetToLightGrey", E + "[1;31;44m" + E + "[0m", 7, 0, false},
        ColourCase{"NoParameterResets", E + "[1;33;41m" + E + "[m", 7, 0, false},
        ColourCase{"BlinkingRed", E + "[0m" + E + "[5;31m", 4, 0, true},
        ColourCase{"BlinkStaysUntilReset", E + "[0m" + E + "[5;31m" + E + "[1;32m", 10, 0, true},
        ColourCase{"ResetEndsBlink", E + "[0m" + E + "[5;31m" + E + "[0;32m", 2, 0, false},
        ColourCase{"AllThree", E + "[1;36;44m", 11, 1, false},
        ColourCase{"OutputColourCodeForm", E + "[0;35;40m", 5, 0, false},
        ColourCase{"DarkGrey", E + "[1;30;40m", 8, 0, false},
        ColourCase{"BackgroundAlone", E + "[0m" + E + "[42m", 7, 2, false},
        ColourCase{"ResetComesBeforeTheWalk", E + "[1;31;0m", 12, 0, false},
        ColourCase{"AtMostFourParameters", E + "[0;1;2;3;34m", 15, 0, false},
        ColourCase{"EmptySecondParameterResets", E + "[1;31m" + E + "[1;;33m", 14, 0, false},
        ColourCase{"UnderlineAndReverseIgnored", E + "[0m" + E + "[4;7;32m", 2, 0, false},
        ColourCase{"DefaultForeground", E + "[0;31m" + E + "[39m", 7, 0, false},
        ColourCase{"BackgroundBeyondTableIsBlack", E + "[0;44m" + E + "[99m", 7, 0, false},
        ColourCase{"ForegroundBeforeAnyReset", E + "[32m", 2, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LocalAnsi, BoldAloneBeforeAnyResetChangesNothing) {
  door.screen().setColours(6, 2);
  show(E + "[1mA");
  EXPECT_EQ(screen().at(1, 1).fg, 6);
  EXPECT_EQ(screen().at(1, 1).bg, 2);
}

TEST_F(LocalAnsi, ApplyLocalColoursSetsConsoleAndRemembers) {
  applyLocalColours(door.run, 14, 1);
  show("A");
  EXPECT_EQ(screen().at(1, 1).fg, 14);
  EXPECT_EQ(screen().at(1, 1).bg, 1);
  EXPECT_EQ(door.run.term.localFg, 14);
  EXPECT_EQ(door.run.term.localBg, 1);
}

// --- cursor report ---------------------------------------------------------

TEST_F(LocalAnsi, DeviceStatusRequestAnswersRowAndColumnOne) {
  door.connectCaller();
  for (const std::string& request : {E + "[6n", E + "[n", E + "[5n"}) {
    show(E + "[7;33H" + request);
    EXPECT_EQ(visible(door.takeSent()), "\\e[7;1R\\x0D\\x0A") << visible(request);
  }
  show(E + "[24;80H" + E + "[6n");
  EXPECT_EQ(visible(door.takeSent()), "\\e[24;1R\\x0D\\x0A");
  EXPECT_EQ(screen().column(), 80) << "the reply is not shown locally";
}

TEST_F(LocalAnsi, DeviceStatusRequestWithoutLinkSendsNothing) {
  show(E + "[6n");
  EXPECT_EQ(door.sent(), "");
  EXPECT_EQ(screen().rowText(1), std::string(80, ' '));
}

// --- calls and polling steps ----------------------------------------------

TEST_F(LocalAnsi, SequenceSplitOverTwoCallsIsNotRecognised) {
  show("ab" + E + "[1;3");
  EXPECT_EQ(screen().rowText(1).substr(0, 3), "ab ");
  EXPECT_EQ(screen().column(), 3);
  int fg = screen().foreground();
  show("1mX");
  EXPECT_EQ(screen().rowText(1).substr(0, 5), "ab1mX");
  EXPECT_EQ(screen().foreground(), fg);
}

TEST_F(LocalAnsi, OnePollingStepBeforeAndAfter) {
  door.run.session.sliceFlag = 1;
  show("");
  EXPECT_EQ(door.run.session.sliceCounter, 2);
  show("a long line with " + E + "[1;31m colours");
  EXPECT_EQ(door.run.session.sliceCounter, 4);
  EXPECT_EQ(door.clock.yields, 0);
  for (int i = 0; i < 3; ++i) show("x");
  EXPECT_EQ(door.run.session.sliceCounter, 0);
  EXPECT_EQ(door.clock.yields, 1);
}

TEST_F(LocalAnsi, DueTickRunsAtPollingStepAndPutsColoursBack) {
  door.run.session.statusReady = 1;
  door.run.session.limitMinutes = 10;
  computeEndTime(door.run);
  installTick(door.run);
  releaseTicks(door.run);
  show(E + "[0;1;33;44m" + E + "[5;10H");
  door.clock.advance(1.0);
  show("AB");
  EXPECT_EQ(screen().rowText(25).substr(62, 9), "9:59     ");
  EXPECT_EQ(screen().at(63, 25).fg, 1);
  EXPECT_EQ(screen().at(63, 25).bg, 3);
  for (int c : {10, 11}) {
    EXPECT_EQ(screen().at(c, 5).fg, 14);
    EXPECT_EQ(screen().at(c, 5).bg, 1);
  }
  EXPECT_EQ(screen().column(), 12);
  EXPECT_EQ(screen().row(), 5);
}

// A link whose carrier drops after a given number of checks.
class DroppingLink : public FakeLink {
 public:
  using FakeLink::FakeLink;
  int checksLeft = 1 << 30;
  // The check made for every character reads what the link knows.
  bool carrierLost(CarrierCheck check) override {
    if (check == CarrierCheck::Known && checksLeft-- <= 0) return true;
    return FakeLink::carrierLost(check);
  }
};

TEST(LocalAnsiCarrier, LostMidTextStopsAtOnceThroughHangUp) {
  FakeClock clock;
  FakeConsole console{clock};
  DroppingLink link{clock};
  TempDir dir;
  DirFiles files{dir.path()};
  FakeSignals signals;
  qubix::Run run{Machine{console, link, clock, files, signals}};
  run.session.port = 1;
  run.session.linkInUse = true;
  link.checksLeft = 3;
  RunEnd end = runGuarded(run, [&] { displayLocal(run, "ABCDEFG"); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(console.model.rowText(1).substr(0, 4), "ABC ");
  EXPECT_EQ(link.closes, 1);
}

TEST_F(LocalAnsi, CarrierIgnoredWithoutLink) {
  door.link.carrier = false;  // no modem link in use: the line is not asked
  RunEnd end = door.finish([&] { show("ok"); });
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(screen().rowText(1).substr(0, 2), "ok");
}

TEST_F(LocalAnsi, ArmedCutStopsOutputWhenCallerTypes) {
  door.connectCaller();
  door.link.receive("x");
  door.run.term.outputCut = OutputCut::Armed;
  show("Hello");
  EXPECT_EQ(door.run.term.outputCut, OutputCut::Cut);
  EXPECT_EQ(door.link.purges, 1);
  EXPECT_EQ(visible(door.takeSent()),
            "\\x0D\\x0A\\e[0;35;40m--\\e[0;33;40mCancel\\e[0;35;40m--\\x0D\\x0A");
  EXPECT_EQ(screen().rowText(2).substr(0, 10), "--Cancel--");
  EXPECT_EQ(screen().rowText(3).find("Hello"), std::string::npos);
  sendText(door.run, "more");
  EXPECT_EQ(door.sent(), "");
}

TEST_F(LocalAnsi, NotArmedCutIgnoresWaitingBytes) {
  door.connectCaller();
  door.link.receive("x");
  show("Hello");
  EXPECT_EQ(screen().rowText(1).substr(0, 5), "Hello");
  EXPECT_EQ(door.link.purges, 0);
}

// --- text, scrolling and hostile input ------------------------------------

TEST_F(LocalAnsi, TextWrapsAndScrollsWithinRows1To24) {
  fillStatusLine();
  show(E + "[24;79HXYZ");
  EXPECT_EQ(screen().at(79, 23).ch, 'X');
  EXPECT_EQ(screen().at(80, 23).ch, 'Y');
  EXPECT_EQ(screen().at(1, 24).ch, 'Z');
  EXPECT_EQ(screen().row(), 24);
  show("\rnext");
  EXPECT_EQ(screen().rowText(23).substr(0, 1), "Z");
  EXPECT_EQ(screen().rowText(24).substr(0, 4), "next");
  expectStatusLineKept();
}

TEST_F(LocalAnsi, CursorLeftOnStatusRowWritesOnRow24) {
  fillStatusLine();
  screen().moveTo(5, 25);
  show("A");
  EXPECT_EQ(screen().at(5, 24).ch, 'A');
  expectStatusLineKept();
}

TEST_F(LocalAnsi, HighBytesAreGlyphs) {
  show("\xdb\xb0\xfe");
  EXPECT_EQ(screen().at(1, 1).ch, 0xdb);
  EXPECT_EQ(screen().at(2, 1).ch, 0xb0);
  EXPECT_EQ(screen().at(3, 1).ch, 0xfe);
}

// Byte streams that a broken screen file or a hostile alias may carry: the
// text area and the status line are the only places written, the cursor stays
// on rows 1..24 and nothing is sent.
std::vector<std::string> hostileStreams() {
  std::vector<std::string> streams;
  std::string controls;
  for (int b = 0; b < 32; ++b) controls += static_cast<char>(b);
  streams.push_back(controls + controls);
  std::string high;
  for (int b = 128; b < 256; ++b) high += static_cast<char>(b);
  streams.push_back(high + high);
  streams.push_back(E + E + E + "[" + E + "[[[[;;;;H");
  streams.push_back(E + "[" + std::string(100000, ';') + "m");
  streams.push_back(E + "[" + std::string(100000, '9') + "B" + E + "[99C" + "tail");
  streams.push_back(E + "[?" + std::string(50000, '?') + ";" + std::string(50000, '7') + "f");
  streams.push_back(E + "[-5;-5H" + E + "[-9A" + E + "[+3D");
  streams.push_back(E + "[99;99H" + std::string(3000, '#'));
  streams.push_back(std::string(5000, '\r'));
  streams.push_back(E + "[24;80H" + E + "[s" + E + "[99B" + E + "[K" + E + "[u" + "!!");
  streams.push_back(E + "[" + std::string(200000, '\x80'));  // never ends
  std::uint32_t seed = 12345;
  std::string noise;
  for (int i = 0; i < 50000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += static_cast<char>((seed >> 16) & 0xff);
    if (i % 97 == 0) noise += E + "[";
  }
  streams.push_back(noise);
  return streams;
}

TEST_F(LocalAnsi, HostileStreamsStayInsideTextArea) {
  for (const std::string& stream : hostileStreams()) {
    TestDoor fresh;
    ScreenModel& s = fresh.screen();
    s.moveTo(1, 25);
    for (int i = 0; i < kScreenColumns; ++i) s.draw('=');
    s.moveTo(40, 12);
    RunEnd end = fresh.finish([&] { displayLocal(fresh.run, stream); });
    std::string head = visible(stream.substr(0, 24));
    EXPECT_EQ(end.reason, EndReason::Returned) << head;
    EXPECT_EQ(s.rowText(25), std::string(80, '=')) << head;
    EXPECT_GE(s.row(), 1) << head;
    EXPECT_LE(s.row(), kTextRows) << head;
    EXPECT_GE(s.column(), 1) << head;
    EXPECT_LE(s.column(), kScreenColumns) << head;
    EXPECT_EQ(fresh.sent(), "") << head;
  }
}

TEST_F(LocalAnsi, TabMovesOverCellsWithoutDrawing) {
  show("abcdefghijk\r");
  screen().moveTo(2, 1);
  show("\tX");
  EXPECT_EQ(screen().rowText(1).substr(0, 11), "abcdefghXjk");
}

TEST_F(LocalAnsi, ControlBytesGetConsoleTreatment) {
  show(std::string("a\x07" "b\x01" "c", 5));
  EXPECT_EQ(screen().rowText(1).substr(0, 4), std::string("ab\x01" "c"));
}

}  // namespace
}  // namespace qubix::test
