// The line editor: what a line stores from local keys and from the caller's
// input, key by key (escape sequences and control bytes never stored), its
// echo with the block cursor, its idle limit, and a flood of caller bytes.

#include "terminal/line_editor.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/session_state.h"
#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/keys.h"

namespace qubix {
namespace {

using test::TestDoor;
using test::visible;

const std::string kCursor = "\xDE\b";

// One input: a key of the local keyboard, or bytes that arrive together from
// the caller, at a fake time.
struct Input {
  enum Side { Local, Extended, Caller } side;
  std::string bytes;  // for Extended: the scan code
  double at;
};

Input local(std::string key, double at) { return {Input::Local, std::move(key), at}; }
Input extended(int scan, double at) { return {Input::Extended, std::string(1, char(scan)), at}; }
Input caller(std::string bytes, double at) { return {Input::Caller, std::move(bytes), at}; }

struct Door : TestDoor {
  Door() { connectCaller(); }
  void give(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
      if (in.side == Input::Local) console.type(in.bytes, in.at);
      if (in.side == Input::Extended) console.typeExtended(in.bytes[0], in.at);
      if (in.side == Input::Caller) link.receive(in.bytes, in.at);
    }
  }
  std::string line(int maxLength, RunEnd* end = nullptr) {
    std::string text;
    RunEnd e = finish([&] { text = editLine(run, maxLength); });
    if (end) *end = e;
    return text;
  }
};

struct LineCase {
  const char* name;
  int maxLength;
  std::vector<Input> inputs;
  std::string text;  // the line returned
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class EditLine : public testing::TestWithParam<LineCase> {};

TEST_P(EditLine, StoresWhatIsTyped) {
  const LineCase& c = GetParam();
  Door door;
  door.give(c.inputs);
  RunEnd end;
  std::string text = door.line(c.maxLength, &end);
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(visible(text), visible(c.text));
  // Nothing the caller's terminal could read as a control sequence was stored.
  for (unsigned char ch : text) {
    EXPECT_GE(ch, 32);
    EXPECT_NE(ch, 127);
    EXPECT_NE(ch, 155);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EditLine,
    testing::Values(
        LineCase{"EnterOnEmptyLine", 10, {caller("\r", 1)}, ""},
        LineCase{"LocalKeys", 10, {local("h", 1), local("i", 2), local("\r", 3)}, "hi"},
        LineCase{"ChunksKeyByKey",
                 10,
                 {caller("ab", 1), caller("\b", 2), caller("c", 3), caller("\r", 4)},
                 "ac"},
        LineCase{"OneChunkWithBackspaceAndEnter", 10, {caller("ab\bc\r", 1)}, "ac"},
        LineCase{"BackspaceOnEmpty", 10, {caller("\b\b", 1), caller("x\r", 2)}, "x"},
        LineCase{"DeleteErasesLikeBackspace", 10, {caller("ab\x7f\r", 1)}, "a"},
        LineCase{"MaximumLength", 20, {caller(std::string(25, 'q') + "\r", 1)},
                 std::string(20, 'q')},
        LineCase{"BackspaceWorksOnAFullLine", 3, {caller("abcd\bz\r", 1)}, "abz"},
        LineCase{"CallerCursorKey", 10, {caller("\x1b[A", 1), caller("\r", 2)}, ""},
        LineCase{"SequenceInsideAChunk", 10, {caller("x\x1b[1;5Dy\x1bOPz\r", 1)}, "xyz"},
        LineCase{"SequenceCutByControlByte", 10, {caller("a\x1b[2\rjunk", 1)}, "a"},
        LineCase{"LoneEscapeDropsOnlyItself", 10, {caller("\x1bq\r", 1)}, "q"},
        // A second later the rest is typed text; within a few tens of
        // milliseconds it is the rest of the key.
        LineCase{"SequenceEndsWithItsInput", 10, {caller("\x1b", 1), caller("[A\r", 2)}, "[A"},
        LineCase{"SequenceSplitWithinTheGap", 10,
                 {caller("\x1b", 1), caller("[A", 1.02), caller("ok\r", 2)}, "ok"},
        LineCase{"ParametersSplitWithinTheGap", 10,
                 {caller("x\x1b[1", 1), caller(";5", 1.03), caller("Cy\r", 1.06)}, "xy"},
        LineCase{"LocalKeyEndsTheSequence", 10,
                 {caller("\x1b[", 1), local("[", 1.01), caller("A\r", 1.02)}, "[A"},
        LineCase{"ControlBytesDropped", 10, {caller("a\x01\x07\n\t\x14" "b\r", 1)}, "ab"},
        LineCase{"LocalCtrlTIgnored", 10, {local("\x14", 1), local("k", 2), local("\r", 3)}, "k"},
        LineCase{"LocalEscapeIgnored", 10, {local("\x1b", 1), local("[", 2), local("\r", 3)}, "["},
        LineCase{"LocalEscapeStartsNoSequence", 10,
                 {local("\x1b", 1), local("[", 1.01), local("\r", 1.02)}, "["},
        LineCase{"LocalExtendedKeysIgnored",
                 10,
                 {extended(72, 1), extended(75, 2), local("z", 3), extended(59, 4), local("\r", 5)},
                 "z"},
        LineCase{"ColourCodesStoredAsTyped", 10, {caller("`%Bob\r", 1)}, "`%Bob"},
        LineCase{"CodePageGlyphsKept", 10, {caller("\x82\xE1\xFE\r", 1)}, "\x82\xE1\xFE"},
        LineCase{"EightBitControlsDropped",
                 10,
                 {caller("a\x90\x98\x9B\x9D\x9E\x9F\xFF" "b\r", 1)},
                 "ab"}),
    [](const testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

TEST(EditLineEcho, BlockCursorEchoAndErase) {
  Door door;
  door.give({caller("a", 1), caller("\b", 2), caller("\b", 3), caller("\r", 4)});
  door.line(10);
  // The second Backspace finds the line empty and draws nothing.
  EXPECT_EQ(visible(door.sent()),
            visible(kCursor + "a" + kCursor + " \b\b \b" + kCursor + " \b"));
}

// Each key's echo, with its block cursor, leaves in one send of its own at
// once, before the next key is handled (also when keys come together) and
// before the door waits; the sysop's keys as the caller's.
TEST(EditLineEcho, EachEchoLeavesInOneSendAtOnce) {
  Door door;
  door.give({caller("a", 1), local("b", 2), caller("\b", 3), caller("cd", 4), caller("\r", 5)});
  struct AtWait {
    std::string sent;
    size_t sends;
  };
  std::map<double, AtWait> atWait;  // the last wait that began at each time
  door.clock.beforeWait = [&] { atWait[door.clock.now] = {door.link.sent, door.link.sends.size()}; };
  door.line(10);
  const std::string typed = kCursor + "a" + kCursor + "b" + kCursor + " \b\b \b" + kCursor;
  struct Expected {
    double at;
    std::string sent;
    size_t sends;
  };
  const Expected expected[] = {
      {0, kCursor, 1},
      {1, kCursor + "a" + kCursor, 2},
      {2, kCursor + "a" + kCursor + "b" + kCursor, 3},
      {3, typed, 4},
      {4, typed + "c" + kCursor + "d" + kCursor, 6},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.at);
    ASSERT_EQ(atWait.count(e.at), 1u);
    EXPECT_EQ(visible(atWait[e.at].sent), visible(e.sent));
    EXPECT_EQ(atWait[e.at].sends, e.sends);
  }
  EXPECT_EQ(door.link.sends[4], 3u);
  EXPECT_EQ(door.link.sends[5], 3u);
}

// Right after an echo the door sleeps a moment, before it draws the key on
// the local screen or paints the sysop's view (the echo's way to the caller
// goes first); a key that comes in that moment waits it out, and every long
// sleep is preceded by a painted view.
TEST(EditLineEcho, AfterAnEchoTheDoorSleepsAMomentBeforeItDrawsOrPaints) {
  Door door;
  door.give({caller("a", 1), caller("b", 1.0004), caller("c", 3), caller("\r", 5)});
  struct Wait {
    double at;
    int refreshes;    // views painted by the time the wait began
    std::string row;  // the start of the local line then
  };
  std::vector<Wait> waits;
  door.clock.beforeWait = [&] {
    waits.push_back({door.clock.now, door.console.refreshes, door.screen().rowText(1).substr(0, 4)});
  };
  door.line(10);
  ASSERT_EQ(waits.size(), door.clock.deadlines.size());
  struct Expected {
    double at, deadline;
    bool painted;  // the view was painted just before this wait
    std::string row;
  };
  // The long sleeps end at the idle limit, counted from the last key's whole
  // second.
  const Expected expected[] = {
      {1, 1.001, false, "\xDE   "},      // after the echo of "a": the short sleep
      {1.001, 121.001, true, "ab\xDE "},   // "b" waited it out; both drawn, painted
      {3, 3.001, false, "ab\xDE "},        // after the echo of "c"
      {3.001, 123.001, true, "abc\xDE"},
  };
  size_t first = 0;
  while (first < waits.size() && waits[first].at < 1) ++first;
  ASSERT_GE(first, 1u) << "the wait for the first key";
  ASSERT_GE(waits.size(), first + std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(testing::Message() << "wait at " << e.at);
    const Wait& w = waits[first + i];
    EXPECT_NEAR(w.at, e.at, 1e-9);
    EXPECT_NEAR(door.clock.deadlines[first + i], e.deadline, 1e-9);
    EXPECT_EQ(w.refreshes > waits[first + i - 1].refreshes, e.painted);
    EXPECT_EQ(visible(w.row), visible(e.row));
  }
}

// A key's echo leaves before the door draws it on the local screen.
TEST(EditLineEcho, TheCallerGetsTheEchoBeforeTheLocalScreenShowsIt) {
  Door door;
  door.give({caller("a", 1), caller("\b", 2), caller("\r", 3)});
  std::vector<std::string> localAtSend;
  door.link.onSend = [&](const std::string&) {
    localAtSend.push_back(door.screen().rowText(1).substr(0, 2));
  };
  door.line(10);
  ASSERT_GE(localAtSend.size(), 3u);  // the first cursor, "a", the erase
  EXPECT_EQ(visible(localAtSend[1]), visible("\xDE ")) << "the echo of a";
  EXPECT_EQ(visible(localAtSend[2]), visible("a\xDE")) << "the erase";
}

TEST(EditLineEcho, FullLineDropsWithoutAnySign) {
  Door door;
  door.give({caller("ab", 1), caller("c", 2), caller("\r", 3)});
  door.line(2);
  EXPECT_EQ(visible(door.sent()), visible(kCursor + "a" + kCursor + "b" + kCursor + " \b"));
}

TEST(EditLineEcho, ColourCodesEchoedUnexpandedOnBothSides) {
  Door door;
  door.give({caller("`4x\r", 1)});
  door.line(10);
  EXPECT_EQ(door.sent().find('\x1b'), std::string::npos) << visible(door.sent());
  EXPECT_EQ(door.screen().rowText(1).substr(0, 3), "`4x");
}

TEST(EditLineEcho, LocalSessionEchoesOnTheLocalScreenOnly) {
  TestDoor door;
  door.run.session.localIndicator = 1;
  door.console.typeEach("ok\r", 1);
  std::string text;
  door.finish([&] { text = editLine(door.run, 10); });
  EXPECT_EQ(text, "ok");
  EXPECT_EQ(door.sent(), "");
  EXPECT_EQ(door.screen().rowText(1).substr(0, 3), "ok ");
  EXPECT_EQ(door.screen().column(), 3);
}

TEST(EditLine, InputBeforeTheEditorIsPurged) {
  Door door;
  door.link.receive("stale");
  door.link.receive("new\r", 5);
  EXPECT_EQ(door.line(10), "new");
}

// The key wait read the byte after a lone Escape to see whether a sequence
// began; it is type-ahead like the rest and purged with it.
TEST(EditLine, ByteAfterALoneEscapeIsPurged) {
  Door door;
  door.link.receive("\x1bq", 1);
  door.link.receive("new\r", 5);
  std::string key, text;
  door.finish([&] {
    key = waitKey(door.run);
    text = editLine(door.run, 10);
  });
  EXPECT_EQ(key, "\x1b");
  EXPECT_EQ(text, "new");
}

TEST(EditLine, WhatFollowsEnterStaysForTheNextKeyWait) {
  Door door;
  door.link.receive("ab\rY", 1);
  std::string text, key;
  RunEnd end = door.finish([&] {
    text = editLine(door.run, 10);
    key = waitKey(door.run);
  });
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(key, "Y");
  EXPECT_DOUBLE_EQ(door.clock.now, 1.0);
}

// A telnet client sends Enter as CR LF or CR NUL; the second byte belongs to
// the Enter and must not answer the next key wait, whether it arrives with
// the CR or a moment later. A lone LF or NUL is still a key.
TEST(EditLine, TelnetEnterIsOneKey) {
  struct Case {
    const char* name;
    std::string first, later;
    std::string key;  // what the next waitKey returns
  };
  for (const Case& c : std::vector<Case>{
           {"CR LF together", "ab\r\nY", "", "Y"},
           {"CR NUL together", std::string("ab\r\0Y", 5), "", "Y"},
           {"LF a moment later", "ab\r", "\nY", "Y"},
           {"plain CR", "ab\r", "Y", "Y"},
           {"CR CR", "ab\r", "\r", "\r"},
       }) {
    SCOPED_TRACE(c.name);
    Door door;
    door.link.receive(c.first, 1);
    if (!c.later.empty()) door.link.receive(c.later, 2);
    std::string text, key;
    RunEnd end = door.finish([&] {
      text = editLine(door.run, 10);
      key = waitKey(door.run);
    });
    EXPECT_EQ(end.reason, EndReason::Returned);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(visible(key), visible(c.key));
  }
}

TEST(WaitKeyAfterEnter, TelnetEnterIsOneKey) {
  struct Case {
    const char* name;
    std::string first, later;
    std::string keys;  // what two waitKeys return
  };
  for (const Case& c : std::vector<Case>{
           {"CR LF, then x", "\r\n", "x", "\rx"},
           {"CR NUL, then x", std::string("\r\0", 2), "x", "\rx"},
           {"a lone LF is a key", "\n", "x", "\nx"},
           {"LF after x is a key", "x\n", "y", "x\n"},
       }) {
    SCOPED_TRACE(c.name);
    Door door;
    door.link.receive(c.first, 1);
    door.link.receive(c.later, 2);
    std::string keys;
    RunEnd end = door.finish([&] {
      keys = waitKey(door.run);
      keys += waitKey(door.run);
    });
    EXPECT_EQ(end.reason, EndReason::Returned);
    EXPECT_EQ(visible(keys), visible(c.keys));
  }
}

struct IdleCase {
  const char* name;
  double lastKeyAt;  // Enter arrives then
  bool hangsUp;
};
void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class EditLineIdle : public testing::TestWithParam<IdleCase> {};

// The window starts afresh with every handled input: a key at 100 seconds
// moves the limit to 220.
TEST_P(EditLineIdle, HangsUpAfterTwoMinutesWithoutInput) {
  const IdleCase& c = GetParam();
  Door door;
  door.give({caller("a", 100), caller("\r", 100 + c.lastKeyAt)});
  RunEnd end;
  std::string text = door.line(10, &end);
  if (c.hangsUp) {
    EXPECT_EQ(end.reason, EndReason::HangUp);
    EXPECT_GE(door.clock.now, 220.0);
    EXPECT_LT(door.clock.now, 221.0);
  } else {
    EXPECT_EQ(end.reason, EndReason::Returned);
    EXPECT_EQ(text, "a");
  }
  EXPECT_LT(door.clock.waits, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Idle, EditLineIdle,
    testing::Values(IdleCase{"EnterAfter119Seconds", 119.5, false},
                    IdleCase{"EnterAfterExactly120", 120, true},
                    IdleCase{"EnterAfter150", 150, true}),
    [](const testing::TestParamInfo<IdleCase>& p) { return std::string(p.param.name); });

TEST(EditLine, LostCarrierHangsUp) {
  Door door;
  door.link.receive("ab", 1);
  door.link.dropCarrier(3);
  RunEnd end;
  door.line(10, &end);
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_DOUBLE_EQ(door.clock.now, 3.0);
}

// A megabyte from the caller: consumed as it comes, nothing but the line is
// kept, and the wait ends.
TEST(EditLineFlood, MegabyteOfTextThenEnter) {
  Door door;
  door.link.receive(std::string(1 << 20, 'x') + "\rN", 1);
  RunEnd end;
  std::string text = door.line(20, &end);
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(text, std::string(20, 'x'));
  EXPECT_EQ(door.link.pending(), 1u);  // only what followed Enter
  EXPECT_LT(door.sent().size(), 200u);
}

TEST(EditLineFlood, MegabyteOfEscapeParametersStoresNothing) {
  Door door;
  door.link.receive("\x1b[" + std::string(1 << 20, '7') + "mok\r", 1);
  EXPECT_EQ(door.line(20), "ok");
  EXPECT_EQ(door.link.pending(), 0u);
}

TEST(EditLineFlood, EndlessTextWithoutEnterStillHitsTheIdleLimit) {
  Door door;
  door.link.receive(std::string(1 << 20, 'x'), 1);
  RunEnd end;
  door.line(20, &end);
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(door.link.pending(), 0u);
  EXPECT_LT(door.clock.now, 122.0);
}

TEST(ShowInputField, PaintsABlueFieldAndStepsBack) {
  Door door;
  door.finish([&] { showInputField(door.run, 4); });
  EXPECT_EQ(visible(door.sent()), visible("\x1b[1;36;44m    \b\b\b\b"));
  EXPECT_EQ(door.screen().column(), 1);
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(door.screen().at(c, 1).bg, 1);
  EXPECT_EQ(door.screen().at(5, 1).bg, 0);
}

}  // namespace
}  // namespace qubix
