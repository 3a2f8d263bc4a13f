// The key wait: what it returns and echoes from either side, its idle limit
// and carrier watch on a fake clock, the type-ahead flush, and the sysop chat
// that lives inside it.

#include "terminal/keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/tick.h"

namespace qubix {
namespace {

using test::TestDoor;
using test::visible;

const std::string kCursor = "\xDE\b";
const std::string kRed = "\x1b[1;31;40m";
const std::string kGreen = "\x1b[1;32;40m";

struct Door : TestDoor {
  Door() { connectCaller(); }
  // The key that one waitKey returns, or "" when the run ended.
  std::string key(RunEnd* end = nullptr) {
    std::string k;
    RunEnd e = finish([&] { k = waitKey(run); });
    if (end) *end = e;
    return k;
  }
};

// ---------------------------------------------------------------------------
// Keys and their echo.

struct KeyCase {
  const char* name;
  std::function<void(Door&)> press;
  std::string key;   // returned
  std::string sent;  // echoed to the caller
  std::string shown; // first characters of local row 1
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, ReturnsAndEchoes) {
  const KeyCase& c = GetParam();
  Door door;
  c.press(door);
  RunEnd end;
  EXPECT_EQ(visible(door.key(&end)), visible(c.key));
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(visible(door.sent()), visible(c.sent));
  std::string row = door.screen().rowText(1);
  EXPECT_EQ(row.substr(0, c.shown.size()), c.shown);
  EXPECT_EQ(door.screen().column(), 1 + static_cast<int>(c.shown.size()));
}

const std::string kNothing = "";

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    testing::Values(
        KeyCase{"CallerLetter", [](Door& d) { d.link.receive("a"); }, "a", "a", "a"},
        KeyCase{"LocalLetter", [](Door& d) { d.console.type("Q"); }, "Q", "Q", "Q"},
        KeyCase{"LocalCursorKey", [](Door& d) { d.console.typeExtended(72); },
                std::string("\0H", 2), kNothing, kNothing},
        KeyCase{"LocalFunctionKey", [](Door& d) { d.console.typeExtended(59); },
                std::string("\0;", 2), kNothing, kNothing},
        KeyCase{"Byte127Echoed", [](Door& d) { d.link.receive("\x7f"); }, "\x7f", "\x7f", "\x7f"},
        KeyCase{"Byte128NotEchoed", [](Door& d) { d.link.receive("\x80"); }, "\x80", kNothing,
                kNothing},
        KeyCase{"EnterMovesNothing", [](Door& d) { d.console.type("\r"); }, "\r", kNothing,
                kNothing},
        KeyCase{"ModemWinsOverLocal",
                [](Door& d) {
                  d.console.type("L");
                  d.link.receive("m");
                },
                "m", "m", "m"},
        KeyCase{"BackquoteShowsNothing", [](Door& d) { d.link.receive("`"); }, "`", kNothing,
                kNothing},
        KeyCase{"CallerCtrlTIsAKey", [](Door& d) { d.link.receive("\x14"); }, "\x14", kNothing,
                kNothing},
        KeyCase{"WaitsForALateKey", [](Door& d) { d.link.receive("z", 42.0); }, "z", "z", "z"}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// A caller's escape sequences: each is one key, returned whole and echoed not
// at all, whether its bytes come together or a few milliseconds apart. A lone
// ESC is Escape; what follows a sequence is the next key.

struct Arrival {
  std::string bytes;
  double at;
};

struct SequenceCase {
  const char* name;
  std::vector<Arrival> arrivals;
  std::vector<std::string> keys;  // what the key waits return, in turn
  std::string sent;               // the echo of all of them
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class CallerSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(CallerSequence, IsOneKey) {
  const SequenceCase& c = GetParam();
  Door door;
  for (const Arrival& a : c.arrivals) door.link.receive(a.bytes, a.at);
  for (const std::string& expected : c.keys) {
    RunEnd end;
    EXPECT_EQ(visible(door.key(&end)), visible(expected));
    EXPECT_EQ(end.reason, EndReason::Returned);
  }
  EXPECT_EQ(door.link.pending(), 0u);
  EXPECT_FALSE(door.run.term.heldModemByte.has_value());
  EXPECT_EQ(visible(door.sent()), visible(c.sent));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CallerSequence,
    testing::Values(
        SequenceCase{"Up", {{"\x1b[A", 1}, {"z", 5}}, {"\x1b[A", "z"}, "z"},
        SequenceCase{"Down", {{"\x1b[B", 1}, {"z", 5}}, {"\x1b[B", "z"}, "z"},
        SequenceCase{"Right", {{"\x1b[C", 1}, {"z", 5}}, {"\x1b[C", "z"}, "z"},
        SequenceCase{"Left", {{"\x1b[D", 1}, {"z", 5}}, {"\x1b[D", "z"}, "z"},
        SequenceCase{"F1", {{"\x1bOP", 1}}, {"\x1bOP"}, ""},
        SequenceCase{"F5", {{"\x1b[15~", 1}}, {"\x1b[15~"}, ""},
        SequenceCase{"CtrlRight", {{"\x1b[1;5C", 1}}, {"\x1b[1;5C"}, ""},
        // Back to back, and straight after a key.
        SequenceCase{"TwoTogether", {{"x\x1b[A\x1b[Cy", 1}}, {"x", "\x1b[A", "\x1b[C", "y"}, "xy"},
        // Split on the way, each piece within a few tens of milliseconds of
        // the one before.
        SequenceCase{"RightSplit", {{"\x1b", 1}, {"[", 1.02}, {"C", 1.04}}, {"\x1b[C"}, ""},
        SequenceCase{"CtrlRightSplit", {{"\x1b[1", 1}, {";5C", 1.03}}, {"\x1b[1;5C"}, ""},
        SequenceCase{"F1Split", {{"\x1b", 1}, {"OP", 1.03}}, {"\x1bOP"}, ""},
        SequenceCase{"F5ByteByByte",
                     {{"\x1b", 1}, {"[", 1.04}, {"1", 1.08}, {"5", 1.12}, {"~", 1.16}},
                     {"\x1b[15~"}, ""},
        // Escape on its own.
        SequenceCase{"LoneEscape", {{"\x1b", 1}}, {"\x1b"}, ""},
        SequenceCase{"EscapeThenLetterAfterTheWindow", {{"\x1b", 1}, {"q", 1.5}}, {"\x1b", "q"}, "q"},
        SequenceCase{"EscapeThenLetterTogether", {{"\x1bq", 1}}, {"\x1b", "q"}, "q"},
        SequenceCase{"EscapeThenSequence", {{"\x1b\x1b[A", 1}}, {"\x1b", "\x1b[A"}, ""},
        SequenceCase{"EscapeThenEnter", {{"\x1b\r", 1}}, {"\x1b", "\r"}, ""},
        // A sequence that is cut short is still one key, and never leaks
        // its bytes; what cut it is the next key.
        SequenceCase{"CutByEnter", {{"\x1b[2\rN", 1}}, {"\x1b[2", "\r", "N"}, "N"},
        SequenceCase{"UnfinishedThenLetterAfterTheWindow", {{"\x1b[", 1}, {"A", 1.5}},
                     {"\x1b[", "A"}, "A"}),
    [](const testing::TestParamInfo<SequenceCase>& p) { return std::string(p.param.name); });

TEST(CallerSequence, LoneEscapeWaitsOnlyTheWindow) {
  Door door;
  door.link.receive("\x1b", 1.0);
  EXPECT_EQ(door.key(), "\x1b");
  EXPECT_GT(door.clock.now, 1.0);
  EXPECT_LT(door.clock.now, 1.2);
}

TEST(CallerSequence, MegabyteOfParametersIsOneKey) {
  Door door;
  door.link.receive("\x1b[" + std::string(1 << 20, '7') + "mQ", 1.0);
  std::string first = door.key();
  EXPECT_EQ(first.substr(0, 3), "\x1b[7");
  EXPECT_LE(first.size(), 64u);
  EXPECT_EQ(door.key(), "Q");
  EXPECT_EQ(door.link.pending(), 0u);
  EXPECT_EQ(door.sent(), "Q");
}

TEST(CallerSequence, EndlessSequenceStillMeetsTheIdleLimit) {
  Door door;
  door.link.receive("\x1b[", 1.0);
  for (int i = 1; i <= 5000; ++i) door.link.receive("1", 1.0 + 0.04 * i);
  RunEnd end;
  door.key(&end);
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_GT(door.clock.now, 120.0);
  EXPECT_LT(door.clock.now, 123.0);
}

TEST(CallerSequence, CarrierLostInsideTheSequenceHangsUp) {
  Door door;
  door.link.receive("\x1b[", 1.0);
  door.link.dropCarrier(1.01);
  RunEnd end;
  door.key(&end);
  EXPECT_EQ(end.reason, EndReason::HangUp);
}

// The byte that turned out not to belong to a sequence is type-ahead too.
TEST(CallerSequence, FlushDropsTheByteAfterALoneEscape) {
  Door door;
  door.link.receive("\x1bq", 1.0);
  door.link.receive("n", 10.0);
  std::string keys;
  door.finish([&] {
    keys += waitKey(door.run);
    flushInput(door.run);
    keys += waitKey(door.run);
  });
  EXPECT_EQ(visible(keys), visible("\x1bn"));
}

// The sysop's keys come decoded from the console: an Escape there is Escape
// at once, and whatever follows it is a key of its own.
TEST(CallerSequence, LocalEscapeIsNotASequence) {
  Door door;
  door.console.type("\x1b", 1.0);
  door.console.type("[", 1.0);
  EXPECT_EQ(door.key(), "\x1b");
  EXPECT_DOUBLE_EQ(door.clock.now, 1.0);
  EXPECT_EQ(door.key(), "[");
}

TEST(WaitKey, LocalKeyDiscardedWhenModemByteWins) {
  Door door;
  door.console.type("L");
  door.link.receive("m");
  EXPECT_EQ(door.key(), "m");
  EXPECT_EQ(door.console.pending(), 0u);
}

TEST(WaitKey, LocalKeyWithoutCallerLink) {
  TestDoor door;  // local session: no modem link
  door.console.type("x", 3.0);
  std::string k;
  RunEnd end = door.finish([&] { k = waitKey(door.run); });
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(k, "x");
  EXPECT_EQ(door.sent(), "");
  EXPECT_EQ(door.screen().at(1, 1).ch, 'x');
}

// The line is asked for input once it may have some: at the start, and after
// a wait that says so. A key from the keyboard, with the line found empty,
// does not ask it again at every check.
TEST(WaitKey, LineIsAskedForInputOnlyWhenItMayHaveSome) {
  struct Case {
    const char* what;
    void (*arrange)(Door&);
    int keys;  // read from the keyboard
  };
  const Case cases[] = {
      {"keys typed ahead at the keyboard",
       [](Door& d) { d.console.typeEach("abcdefghij"); }, 10},
      {"keys typed at the keyboard a second apart",
       [](Door& d) {
         for (int i = 1; i <= 10; ++i) d.console.type(std::string(1, static_cast<char>('a' + i)), i);
       },
       10},
      {"a key after a quiet minute, ticks running",
       [](Door& d) {
         d.run.session.limitMinutes = 60;
         computeEndTime(d.run);
         installTick(d.run);
         releaseTicks(d.run);
         d.console.type("k", 60.5);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Door door;
    door.clock.tellsTimeouts = true;
    c.arrange(door);
    for (int k = 0; k < c.keys; ++k) {
      RunEnd end;
      door.key(&end);
      ASSERT_EQ(end.reason, EndReason::Returned);
    }
    EXPECT_EQ(door.console.pending(), 0u);
    EXPECT_LE(door.link.inputQueries, 1 + door.clock.waits)
        << door.link.inputQueries << " questions for " << c.keys << " keys and " << door.clock.waits
        << " waits";
  }
}

// ---------------------------------------------------------------------------
// Idle limit and carrier watch.

struct IdleCase {
  const char* name;
  double keyAt;  // < 0: no key at all
  bool hangsUp;
};
void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class WaitKeyIdle : public testing::TestWithParam<IdleCase> {};

TEST_P(WaitKeyIdle, HangsUpOnlyAfterMoreThanTwoMinutes) {
  const IdleCase& c = GetParam();
  Door door;
  if (c.keyAt >= 0) door.link.receive("k", c.keyAt);
  RunEnd end;
  std::string k = door.key(&end);
  if (c.hangsUp) {
    EXPECT_EQ(end.reason, EndReason::HangUp);
    EXPECT_EQ(end.status, 0);
    EXPECT_GT(door.clock.now, 120.0);
    EXPECT_LT(door.clock.now, 121.0);
    EXPECT_EQ(door.link.closes, 1);
    EXPECT_EQ(door.sent(), "");  // no message to the caller
  } else {
    EXPECT_EQ(end.reason, EndReason::Returned);
    EXPECT_EQ(k, "k");
    EXPECT_DOUBLE_EQ(door.clock.now, c.keyAt);
  }
  // The wait sleeps instead of spinning: a handful of sleeps, not thousands.
  EXPECT_LT(door.clock.waits, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Idle, WaitKeyIdle,
    testing::Values(IdleCase{"NoKey", -1, true}, IdleCase{"KeyAt100", 100, false},
                    IdleCase{"KeyAtExactly120", 120, false}, IdleCase{"KeyAt120AndAHalf", 120.5, true},
                    IdleCase{"KeyAt200", 200, true}),
    [](const testing::TestParamInfo<IdleCase>& p) { return std::string(p.param.name); });

TEST(WaitKey, KeyEveryHundredSecondsNeverHangsUp) {
  Door door;
  for (int i = 1; i <= 10; ++i) door.link.receive("x", 100.0 * i);
  std::string keys;
  RunEnd end = door.finish([&] {
    for (int i = 0; i < 10; ++i) keys += waitKey(door.run);
  });
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(keys, std::string(10, 'x'));
  EXPECT_DOUBLE_EQ(door.clock.now, 1000.0);
}

// A clock of the day that starts again at midnight.
struct MidnightClock : test::FakeClock {
  double timeOfDay() override { return std::fmod(FakeClock::timeOfDay(), 86400.0); }
};

TEST(WaitKey, ClockOfTheDayJumpingBackAtMidnightDoesNotHangUp) {
  MidnightClock clock;
  clock.startOfDay = 86400.0 - 60.0;
  test::FakeConsole console{clock};
  test::FakeLink link{clock};
  test::TempDir dir;
  DirFiles files{dir.path()};
  test::FakeSignals signals;
  qubix::Run run{Machine{console, link, clock, files, signals}};
  console.type("k", 400.0);
  std::string k;
  RunEnd end = runGuarded(run, [&] { k = waitKey(run); });
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(k, "k");
  EXPECT_LT(clock.waits, 1000);
}

TEST(WaitKey, LostCarrierHangsUpAtOnce) {
  Door door;
  door.link.dropCarrier(7.0);
  door.console.type("x", 50.0);
  RunEnd end;
  door.key(&end);
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_DOUBLE_EQ(door.clock.now, 7.0);
  EXPECT_EQ(door.link.closes, 1);
  EXPECT_EQ(door.sent(), "");
}

TEST(WaitKey, TimeLimitEndsTheRunInsideTheWait) {
  Door door;
  door.run.session.limitMinutes = 1;
  door.run.session.limitSeconds = 30;
  door.run.session.statusReady = 1;
  computeEndTime(door.run);
  installTick(door.run);
  releaseTicks(door.run);
  RunEnd end;
  door.key(&end);
  EXPECT_EQ(end.reason, EndReason::TimeUp);
  // The first tick that finds fewer than 60 seconds left ends the run.
  EXPECT_NEAR(door.clock.now, 31.0, 1.0);
  EXPECT_NE(door.sent().find("Your time is up..."), std::string::npos);
}

// ---------------------------------------------------------------------------
// Idle seconds on a clock that tells a wait that ran out from one that input
// ended, as the system clock does. A wait that only ran out for the tick then
// runs the tick and sleeps on by itself; the key wait must end just as when
// every wait goes back to its loop.

struct QuietCase {
  const char* name;
  std::function<void(Door&)> arrange;
  EndReason reason;
  double endsAt;  // the fake time at the end, to within a second
  std::string key;
};
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

struct QuietRun {
  RunEnd end;
  std::string key, sent;
  double endedAt = 0;
  int waits = 0, refreshes = 0;
  std::vector<std::string> statusAtWaits;  // row 25 as each wait began
};

QuietRun runQuiet(const QuietCase& c, bool tellsTimeouts) {
  Door door;
  door.clock.tellsTimeouts = tellsTimeouts;
  door.run.session.limitMinutes = 60;
  door.run.session.statusReady = 1;
  c.arrange(door);
  computeEndTime(door.run);
  installTick(door.run);
  releaseTicks(door.run);
  QuietRun out;
  door.clock.beforeWait = [&] { out.statusAtWaits.push_back(door.screen().rowText(25)); };
  out.key = door.key(&out.end);
  out.sent = door.link.sent;
  out.endedAt = door.clock.now;
  out.waits = door.clock.waits;
  out.refreshes = door.console.refreshes;
  return out;
}

class QuietSeconds : public testing::TestWithParam<QuietCase> {};

TEST_P(QuietSeconds, EndAsWhenEveryWaitReturnsToItsLoop) {
  const QuietCase& c = GetParam();
  QuietRun told = runQuiet(c, true);
  QuietRun untold = runQuiet(c, false);
  EXPECT_EQ(told.end.reason, c.reason);
  EXPECT_EQ(told.key, c.key);
  EXPECT_GE(told.endedAt, c.endsAt);
  EXPECT_LT(told.endedAt, c.endsAt + 1.0);
  EXPECT_EQ(told.end.reason, untold.end.reason);
  EXPECT_EQ(told.key, untold.key);
  EXPECT_DOUBLE_EQ(told.endedAt, untold.endedAt);
  EXPECT_EQ(visible(told.sent), visible(untold.sent));
  // Every second still ends one sleep and is painted before the next.
  EXPECT_EQ(told.waits, untold.waits);
  EXPECT_EQ(told.refreshes, untold.refreshes);
  EXPECT_EQ(told.statusAtWaits, untold.statusAtWaits);
  EXPECT_GE(told.waits, static_cast<int>(c.endsAt));
}

INSTANTIATE_TEST_SUITE_P(
    Idle, QuietSeconds,
    testing::Values(
        QuietCase{"NoKeyHangsUpAfterTheIdleLimit", [](Door&) {}, EndReason::HangUp, 120.0, ""},
        QuietCase{"CallerKeyBetweenTwoTicks", [](Door& d) { d.link.receive("k", 100.5); },
                  EndReason::Returned, 100.5, "k"},
        QuietCase{"LocalKeyBetweenTwoTicks", [](Door& d) { d.console.type("L", 42.25); },
                  EndReason::Returned, 42.25, "L"},
        QuietCase{"TimeRunsOutInsideTheWait",
                  [](Door& d) {
                    d.run.session.limitMinutes = 1;
                    d.run.session.limitSeconds = 30;
                  },
                  EndReason::TimeUp, 31.0, ""},
        // Nothing wakes the wait: the line is asked at the next second.
        QuietCase{"CarrierLostWithoutWakingTheWait", [](Door& d) { d.link.carrierDropAt = 7.5; },
                  EndReason::HangUp, 8.0, ""}),
    [](const testing::TestParamInfo<QuietCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Type-ahead flush.

TEST(FlushInput, KeysTypedBeforeItAreIgnored) {
  Door door;
  door.console.typeEach("abc");
  door.link.receive(std::string(1 << 20, 'z'));  // a megabyte of type-ahead
  door.link.receive("n", 10.0);
  std::string k;
  RunEnd end = door.finish([&] {
    flushInput(door.run);
    k = waitKey(door.run);
  });
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(k, "n");
  EXPECT_EQ(door.console.pending(), 0u);
  EXPECT_EQ(door.link.pending(), 0u);
  EXPECT_DOUBLE_EQ(door.clock.now, 10.0);
}

TEST(FlushInput, ReadsTheLocalKeyboardFifteenTimes) {
  Door door;
  door.console.typeEach(std::string(16, 'a') + "b");
  std::string k;
  door.finish([&] {
    flushInput(door.run);
    k = waitKey(door.run);
  });
  EXPECT_EQ(k, "a");
  EXPECT_EQ(door.console.pending(), 1u);
}

// ---------------------------------------------------------------------------
// Sysop chat.

std::string announcement() {
  return "\r\n\r\n\x1b[1;37;40m     Doctor Vantor \x1b[1;33;40mhas broken in to "
         "\x1b[1;37;40mchat \x1b[1;33;40mwith you!\r\n\r\n";
}

TEST(Chat, BreakInTypingInBothColoursAndEnd) {
  Door door;
  door.console.type("\x14", 1.0);
  door.console.type("h", 2.0);
  door.link.receive("i", 3.0);
  door.console.type("\b", 4.0);
  door.console.type("\x14", 5.0);
  RunEnd end;
  EXPECT_EQ(door.key(&end), "?");
  EXPECT_EQ(end.reason, EndReason::Returned);
  EXPECT_EQ(door.run.term.chat, ChatState::Idle);
  // The break-in key goes through the chat like any key: its colour, nothing
  // shown. The second Ctrl+T sends nothing.
  std::string expected = announcement() + kRed + kRed + "h" + kCursor + kGreen + "i" + kCursor +
                         kRed + " \b\b" + kCursor;
  EXPECT_EQ(visible(door.sent()), visible(expected));
}

TEST(Chat, LocalScreenShowsEachSideInItsColour) {
  Door door;
  door.console.type("\x14", 1.0);
  door.console.type("s", 2.0);
  door.link.receive("c", 3.0);
  door.console.type("\x14", 4.0);
  door.key();
  // The chat is typed on the row below the announcement.
  ScreenModel& screen = door.screen();
  int row = screen.row();
  EXPECT_EQ(screen.at(1, row).ch, 's');
  EXPECT_EQ(screen.at(1, row).fg, 12);
  EXPECT_EQ(screen.at(2, row).ch, 'c');
  EXPECT_EQ(screen.at(2, row).fg, 10);
  EXPECT_EQ(screen.at(3, row).ch, 0xDE);  // the block cursor
  EXPECT_EQ(screen.column(), 3);
}

TEST(Chat, SysopEndsTheChatWhileTheCallerFloods) {
  Door door;
  door.run.term.chat = ChatState::Chatting;
  door.link.receive(std::string(100000, 'f'));
  door.console.type("\x14");
  EXPECT_EQ(door.key(), "?");
  EXPECT_EQ(door.run.term.chat, ChatState::Idle);
  EXPECT_EQ(door.sent(), "");
}

TEST(Chat, CallerCtrlTStartsNothing) {
  Door door;
  door.link.receive("\x14");
  EXPECT_EQ(door.key(), "\x14");
  EXPECT_EQ(door.run.term.chat, ChatState::Idle);
  EXPECT_EQ(door.sent(), "");
}

TEST(Chat, CallerCursorKeyShowsNothing) {
  Door door;
  door.run.term.chat = ChatState::Chatting;
  door.link.receive("\x1b[A", 1.0);
  door.console.type("\x14", 2.0);
  EXPECT_EQ(door.key(), "?");
  EXPECT_EQ(visible(door.sent()), visible(kGreen));
}

TEST(Chat, ChatPersistsAcrossKeyWaitsUntilEnded) {
  Door door;
  door.run.term.chat = ChatState::Chatting;
  door.link.receive("\x14", 1.0);  // the caller's Ctrl+T is just a key in chat
  door.console.type("\x14", 2.0);
  EXPECT_EQ(door.key(), "?");
  EXPECT_EQ(visible(door.sent()), visible(kGreen));
}

struct WrapCase {
  const char* name;
  int column;  // local cursor column when the key is typed
  std::string key;
  bool wraps;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class ChatWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(ChatWrap, WrapsOnTheLocalCursorColumn) {
  const WrapCase& c = GetParam();
  Door door;
  door.run.term.chat = ChatState::Chatting;
  door.screen().moveTo(c.column, 5);
  door.link.receive(c.key, 1.0);
  door.console.type("\x14", 2.0);
  EXPECT_EQ(door.key(), "?");
  const std::string wrap = " \r\n" + kCursor;
  bool wrapped = door.sent().size() >= wrap.size() &&
                 door.sent().compare(door.sent().size() - wrap.size(), wrap.size(), wrap) == 0;
  EXPECT_EQ(wrapped, c.wraps) << visible(door.sent());
  if (c.wraps) {
    EXPECT_EQ(door.screen().row(), 6);
    EXPECT_EQ(door.screen().column(), 1);
  } else {
    EXPECT_EQ(door.screen().row(), 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wrap, ChatWrap,
    testing::Values(WrapCase{"BlankAt65", 65, " ", true}, WrapCase{"LetterAt65", 65, "x", false},
                    WrapCase{"BlankAt58", 58, " ", false},
                    WrapCase{"BlankReachingColumn60", 59, " ", true},
                    WrapCase{"LetterReachingColumn77", 76, "x", false},
                    WrapCase{"LetterReachingColumn78", 77, "x", true},
                    WrapCase{"EnterAnywhere", 10, "\r", true},
                    WrapCase{"TabAt65", 65, "\t", false},
                    WrapCase{"TabToTheLastStop", 72, "\t", false},
                    WrapCase{"TabPastTheLastStop", 73, "\t", true},
                    WrapCase{"TabFromColumn77", 77, "\t", true}),
    [](const testing::TestParamInfo<WrapCase>& p) { return std::string(p.param.name); });

TEST(Chat, TwoIdleMinutesInChatHangUp) {
  Door door;
  door.run.term.chat = ChatState::Chatting;
  door.link.receive("a", 100.0);  // a key starts a fresh idle window
  RunEnd end;
  door.key(&end);
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_GT(door.clock.now, 220.0);
  EXPECT_LT(door.clock.now, 221.0);
}

TEST(Chat, TimeLimitStillEndsTheRunDuringAChat) {
  Door door;
  door.run.session.limitMinutes = 1;
  door.run.session.limitSeconds = 10;
  door.run.session.statusReady = 1;
  computeEndTime(door.run);
  installTick(door.run);
  releaseTicks(door.run);
  door.console.type("\x14", 1.0);
  for (int t = 2; t < 100; t += 3) door.link.receive("y", t);
  RunEnd end;
  door.key(&end);
  EXPECT_EQ(end.reason, EndReason::TimeUp);
  EXPECT_NEAR(door.clock.now, 11.0, 1.0);
  EXPECT_EQ(door.run.term.chat, ChatState::Chatting);
  EXPECT_NE(door.sent().find("Your time is up..."), std::string::npos);
}

}  // namespace
}  // namespace qubix
