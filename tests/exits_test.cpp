// The ways a run ends, the once-a-second tick on a fake clock, the safe
// points and the idle wait.

#include "terminal/exits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/test_door.h"
#include "terminal/local_ansi.h"
#include "terminal/multitasker.h"
#include "terminal/output.h"

namespace qubix::test {
namespace {

class Exits : public ::testing::Test {
 protected:
  TestDoor door;
  SessionState& s() { return door.run.session; }
  ScreenModel& screen() { return door.screen(); }
  std::string statusTime() { return screen().rowText(25).substr(62, 9); }

  // A session of the given length whose ticks run, as once start-up releases them.
  void startSession(int minutes, int seconds = 0, bool ready = true) {
    s().limitMinutes = minutes;
    s().limitSeconds = seconds;
    computeEndTime(door.run);
    installTick(door.run);
    releaseTicks(door.run);
    s().statusReady = ready ? 1 : 0;
  }
  // One second of fake time, then a safe point.
  RunEnd second() {
    door.clock.advance(1.0);
    return door.finish([&] { safePoint(door.run); });
  }
};

// --- computeEndTime ---------------------------------------------------------

TEST(EndTime, CutsAndMidnight) {
  struct Case {
    const char* name;
    double startOfDay;
    int minutes, seconds;
    std::int32_t end;
  };
  for (const Case& c : {
           Case{"Plain", 12 * 3600.0, 10, 0, 12 * 3600 + 600},
           Case{"WithSeconds", 1000.0, 2, 30, 1150},
           Case{"RoundedToWholeSecond", 1000.6, 1, 0, 1061},
           Case{"TwoHundredCutTo180", 3600.0, 200, 0, 3600 + 180 * 60},
           Case{"ExactlyMidnightKept", 86400.0 - 600, 10, 0, 86400},
           Case{"PastMidnightCut", 23 * 3600.0 + 50 * 60, 30, 0, 86395},
           Case{"LastHalfMinute", 86370.0, 5, 0, 86395},
           Case{"ZeroMinutes", 5000.0, 0, 0, 5000},
       }) {
    TestDoor door;
    door.clock.startOfDay = c.startOfDay;
    door.run.session.limitMinutes = c.minutes;
    door.run.session.limitSeconds = c.seconds;
    computeEndTime(door.run);
    EXPECT_EQ(door.run.session.sessionEnd, c.end) << c.name;
  }
}

TEST(EndTime, TimeLeftHoldsTheCutLimitUntilTheFirstTick) {
  TestDoor door;
  door.run.session.limitMinutes = 200;
  door.run.session.limitSeconds = 7;
  computeEndTime(door.run);
  EXPECT_EQ(door.run.session.leftMinutes, 180);
  EXPECT_EQ(door.run.session.leftSeconds, 7);
}

// --- the tick ----------------------------------------------------------------

TEST_F(Exits, CountdownOnRow25InBlueOnCyan) {
  startSession(10);
  applyLocalColours(door.run, 14, 1);
  screen().moveTo(33, 7);
  for (const char* shown : {"9:59     ", "9:58     ", "9:57     "}) {
    EXPECT_EQ(second().reason, EndReason::Returned);
    EXPECT_EQ(statusTime(), shown);
    for (int c = 63; c <= 71; ++c) {
      EXPECT_EQ(screen().at(c, 25).fg, 1) << c;
      EXPECT_EQ(screen().at(c, 25).bg, 3) << c;
    }
    EXPECT_EQ(screen().column(), 33);
    EXPECT_EQ(screen().row(), 7);
    EXPECT_EQ(screen().foreground(), 14);
    EXPECT_EQ(screen().background(), 1);
  }
  EXPECT_EQ(screen().at(62, 25).ch, ' ');
  EXPECT_EQ(screen().at(72, 25).ch, ' ');
  EXPECT_EQ(s().leftMinutes, 9);
  EXPECT_EQ(s().leftSeconds, 57);
  EXPECT_EQ(s().errorContext, "");
}

TEST_F(Exits, FirstTickUnderAMinuteDrawsAndEndsTheRun) {
  door.connectCaller();
  startSession(1);
  s().errorContext = "Error in Intro 1";
  RunEnd end = second();
  EXPECT_EQ(statusTime(), "0:59     ");
  EXPECT_EQ(end.reason, EndReason::TimeUp);
  EXPECT_EQ(end.status, 0);
  std::string sent = visible(door.link.sent);
  EXPECT_EQ(sent, "\\e[1;37;40m\\x0D\\x0A\\x0D\\x0AYour time is up...\\x0D\\x0A");
  EXPECT_NE(screen().rowText(3).find("Your time is up..."), std::string::npos);
  EXPECT_EQ(door.link.closes, 1);
  EXPECT_EQ(s().tick, TickState::Off);
  EXPECT_EQ(s().errorContext, "Error in Intro 1");
}

TEST_F(Exits, MinutesOverTenShowInFull) {
  startSession(125);
  second();
  EXPECT_EQ(statusTime(), "124:59   ");
}

TEST_F(Exits, NothingDrawnOrEndedBeforeStatusReady) {
  door.connectCaller();
  startSession(0, 0, false);
  std::string before = screen().rowText(25);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(second().reason, EndReason::Returned);
  EXPECT_EQ(screen().rowText(25), before);
  EXPECT_EQ(door.link.sent, "");
  EXPECT_EQ(s().leftMinutes, 0);
  EXPECT_EQ(s().leftSeconds, 0) << "the time left is kept up to date";
  s().statusReady = 1;
  EXPECT_EQ(second().reason, EndReason::TimeUp);
  EXPECT_EQ(statusTime(), "0:00     ");
}

TEST_F(Exits, TimeLeftFollowsTheClockBeforeStatusReady) {
  startSession(3, 0, false);
  door.clock.advance(61.0);
  door.finish([&] { safePoint(door.run); });
  EXPECT_EQ(s().leftMinutes, 1);
  EXPECT_EQ(s().leftSeconds, 59);
}

TEST_F(Exits, NearMidnightTheRunEndsAt235856) {
  door.clock.startOfDay = 23 * 3600.0 + 50 * 60;
  startSession(30);
  RunEnd end{};
  for (int i = 0; i < 1000; ++i) {
    end = second();
    if (end.reason != EndReason::Returned) break;
  }
  EXPECT_EQ(end.reason, EndReason::TimeUp);
  EXPECT_NEAR(door.clock.timeOfDay(), 23 * 3600 + 58 * 60 + 56, 1.0);
}

TEST_F(Exits, LateStartEndsAtTheFirstReadyTick) {
  door.clock.startOfDay = 23 * 3600.0 + 59 * 60 + 30;
  startSession(60);
  EXPECT_EQ(second().reason, EndReason::TimeUp);
}

TEST_F(Exits, HeldTicksRememberOneAndReleaseRunsItAtOnce) {
  s().limitMinutes = 10;
  computeEndTime(door.run);
  installTick(door.run);
  s().statusReady = 1;
  for (int i = 0; i < 5; ++i) {
    door.clock.advance(1.0);
    safePoint(door.run);
  }
  EXPECT_EQ(statusTime(), "         ") << "held ticks do not run";
  releaseTicks(door.run);
  EXPECT_EQ(statusTime(), "9:55     ");
  // Only one was remembered: nothing more runs until the next second.
  screen().moveTo(63, 25);
  for (int i = 0; i < 9; ++i) screen().draw('-');
  safePoint(door.run);
  pollingStep(door.run);
  EXPECT_EQ(statusTime(), "---------");
  second();
  EXPECT_EQ(statusTime(), "9:54     ");
}

TEST_F(Exits, AStalledRunGetsOneTickNotABacklog) {
  startSession(10);
  door.clock.advance(30.0);
  safePoint(door.run);
  EXPECT_EQ(statusTime(), "9:30     ");
  screen().moveTo(63, 25);
  for (int i = 0; i < 9; ++i) screen().draw('-');
  door.clock.advance(0.5);
  safePoint(door.run);
  EXPECT_EQ(statusTime(), "---------");
  door.clock.advance(0.5);
  safePoint(door.run);
  EXPECT_EQ(statusTime(), "9:29     ");
}

TEST_F(Exits, DueTickWaitsWhileAFileIsChanged) {
  door.connectCaller();
  startSession(0);
  {
    FileOperation change(door.run);
    {
      FileOperation inner(door.run);
      EXPECT_EQ(second().reason, EndReason::Returned);
    }
    EXPECT_EQ(second().reason, EndReason::Returned) << "the outer change still runs";
    EXPECT_EQ(door.link.sent, "");
  }
  RunEnd end = door.finish([&] { safePoint(door.run); });
  EXPECT_EQ(end.reason, EndReason::TimeUp);
}

TEST_F(Exits, TickNeverRunsWhenOff) {
  startSession(0);
  s().tick = TickState::Off;
  EXPECT_EQ(second().reason, EndReason::Returned);
  EXPECT_EQ(statusTime(), "         ");
}

// --- hangUp, the error path, endOfRun ---------------------------------------

TEST_F(Exits, HangUpBlanksStatusLineAndClosesTheLink) {
  door.connectCaller();
  startSession(10);
  second();
  ASSERT_EQ(statusTime(), "9:59     ");
  screen().moveTo(10, 10);
  RunEnd end = door.finish([&] { hangUp(door.run); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(screen().rowText(25), std::string(80, ' '));
  EXPECT_EQ(door.link.closes, 1);
  EXPECT_EQ(door.link.abortMode, 1);
  EXPECT_EQ(s().tick, TickState::Off);
  EXPECT_EQ(door.link.sent, "");
}

TEST_F(Exits, HangUpInALocalSessionClosesNothing) {
  RunEnd end = door.finish([&] { hangUp(door.run); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(door.link.closes, 0);
}

TEST_F(Exits, ErrorPathShowsTheContextLocallyOnly) {
  door.connectCaller();
  s().errorContext = "Error reading QUBIX.DAT";
  screen().moveTo(1, 4);
  RunEnd end = door.finish([] { throw FileError("QUBIX.DAT: no such file"); });
  EXPECT_EQ(end.reason, EndReason::Error);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Error reading QUBIX.DAT");
  EXPECT_EQ(screen().rowText(4).substr(0, 23), "Error reading QUBIX.DAT");
  EXPECT_EQ(screen().row(), 5);
  EXPECT_EQ(door.link.sent, "");
  EXPECT_EQ(door.link.closes, 1);
}

TEST(ErrorPathReport, StandardErrorAlwaysSaysWhatFailed) {
  struct Case {
    std::string context;
    std::function<void(qubix::Run&)> fail;
    std::string message;  // for standard error
  };
  const Case cases[] = {
      {"Error in Intro 1", [](qubix::Run&) { throw FileError("Cannot open ./ZONES.DAT"); }, "Error in Intro 1"},
      {"", [](qubix::Run&) { throw FileError("Cannot replace ./MODEM.0: Is a directory"); },
       "Cannot replace ./MODEM.0: Is a directory"},
      {"   ", [](qubix::Run&) { throw FileError("Cannot read ./QX.MOD: Input/output error"); },
       "Cannot read ./QX.MOD: Input/output error"},
      {"", [](qubix::Run& run) { errorPath(run); }, "A step failed that set no error context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("context \"" + c.context + "\"");
    TestDoor door;
    door.run.session.errorContext = c.context;
    RunEnd end = door.finish([&] { c.fail(door.run); });
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(end.message, c.message);
    // The local screen shows the context as it is, an empty one too.
    EXPECT_EQ(door.screen().rowText(1), pad(c.context, kScreenColumns));
  }
}

TEST_F(Exits, ForcedFailureShowsItsMessage) {
  s().errorContext = "old";
  RunEnd end = door.finish([&] { failWith(door.run, "Missing: QUBIX.3"); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Missing: QUBIX.3");
  EXPECT_EQ(s().errorContext, "Missing: QUBIX.3");
  EXPECT_EQ(screen().rowText(1).substr(0, 16), "Missing: QUBIX.3");
}

TEST_F(Exits, EndOfRunClosesTheLinkWithTheGivenStatus) {
  door.connectCaller();
  RunEnd end = door.finish([&] { endOfRun(door.run, 0); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(door.link.closes, 1);
  EXPECT_FALSE(s().linkInUse);
}

TEST_F(Exits, OnlyOneCloseWhenAnExitFollowsAnother) {
  door.connectCaller();
  door.finish([&] { endOfRun(door.run, 0); });
  door.finish([&] { hangUp(door.run); });
  EXPECT_EQ(door.link.closes, 1);
}

// --- the whole process --------------------------------------------------------

// Every end, a fault of the door's own too, gives the line and the terminal
// back before standard error gets its line.
TEST(RunToEnd, EveryEndRestoresTheTerminalBeforeItsLine) {
  struct Case {
    const char* name;
    std::function<void(qubix::Run&)> body;
    int status;
    std::vector<std::string> lines;  // standard error
  };
  const Case cases[] = {
      {"UnexpectedException", [](qubix::Run&) { throw std::out_of_range("vector::at"); }, 1,
       {"Qubix stopped: vector::at"}},
      {"NotAnException", [](qubix::Run&) { throw 42; }, 1, {"Qubix stopped: an unknown failure"}},
      {"FileError", [](qubix::Run&) { throw FileError("Cannot read ./QX.MOD"); }, 1, {"Cannot read ./QX.MOD"}},
      {"HangUp", [](qubix::Run& run) { hangUp(run); }, 0, {}},
      {"Returned", [](qubix::Run&) {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoor door;
    door.connectCaller();
    std::vector<std::string> lines;
    int status = runToEnd(door.run, [&] { c.body(door.run); }, [&](const std::string& line) {
      EXPECT_EQ(door.console.restores, 1) << "the line comes after the terminal is given back";
      lines.push_back(line);
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(door.console.restores, 1);
    EXPECT_EQ(door.link.closes, 1);
    EXPECT_FALSE(door.run.session.linkInUse);
  }
}

// --- signals at safe points ---------------------------------------------------

class SignalAtSafePoint : public Exits, public ::testing::WithParamInterface<Signal> {};

TEST_P(SignalAtSafePoint, EndsThroughHangUp) {
  door.connectCaller();
  startSession(10);
  door.signals.next = GetParam();
  {
    FileOperation change(door.run);
    EXPECT_EQ(door.finish([&] { pollingStep(door.run); }).reason, EndReason::Returned)
        << "no exit inside a file change";
  }
  RunEnd end = door.finish([&] { pollingStep(door.run); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(door.link.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtSafePoint,
                         ::testing::Values(Signal::HangUp, Signal::Terminate, Signal::Interrupt),
                         [](const testing::TestParamInfo<Signal>& p) {
                           return std::string(p.param == Signal::HangUp      ? "HangUp"
                                              : p.param == Signal::Terminate ? "Terminate"
                                              : p.param == Signal::Interrupt ? "Interrupt"
                                                                             : "None");
                         });

// A signal that came while the door waited for another node's lock ends the
// run the same way, not through the error path.
TEST_F(Exits, LockWaitGivenUpForASignalEndsThroughHangUp) {
  door.connectCaller();
  s().errorContext = "Error Checking for New Player";
  RunEnd end = door.finish([] { throw LockWaitEnded("Gave up waiting for .PLAYERS.DAT.lock"); });
  EXPECT_EQ(end.reason, EndReason::HangUp);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.message, "");
  EXPECT_EQ(door.link.closes, 1);
}

TEST_F(Exits, NoSignalNoEnd) {
  EXPECT_EQ(door.finish([&] { safePoint(door.run); }).reason, EndReason::Returned);
}

// --- fileExists ----------------------------------------------------------------

TEST_F(Exits, FileExistsNeverFails) {
  door.dir.write("Scores.Dat", "x");
  std::filesystem::create_directory(door.dir.file("ADIR"));
  struct Case {
    std::string name;
    int flag;
  };
  for (const Case& c : {Case{"Scores.Dat", 1}, Case{"SCORES.DAT", 1}, Case{"missing.dat", 0},
                        Case{"ADIR", 0}, Case{"", 0}, Case{"../etc/passwd", 0},
                        Case{std::string("a\0b", 3), 0}, Case{std::string(5000, 'x'), 0}}) {
    RunEnd end = door.finish([&] { EXPECT_EQ(fileExists(door.run, c.name), c.flag) << c.name; });
    EXPECT_EQ(end.reason, EndReason::Returned) << c.name;
    EXPECT_EQ(s().existsFlag, c.flag) << c.name;
  }
  EXPECT_EQ(door.dir.read("Scores.Dat"), "x");
}

// --- polling and waiting ----------------------------------------------------------

TEST_F(Exits, SliceReleasedEveryTenthPollingStep) {
  struct Case {
    int flag, steps, yields, counter;
  };
  for (const Case& c : {Case{1, 9, 0, 9}, Case{1, 10, 1, 0}, Case{1, 35, 3, 5}, Case{0, 35, 0, 5}}) {
    TestDoor fresh;
    fresh.run.session.sliceFlag = c.flag;
    for (int i = 0; i < c.steps; ++i) pollingStep(fresh.run);
    EXPECT_EQ(fresh.clock.yields, c.yields) << c.flag << "/" << c.steps;
    EXPECT_EQ(fresh.run.session.sliceCounter, c.counter) << c.flag << "/" << c.steps;
  }
}

TEST_F(Exits, IdleWaitWakesAtMostTwiceASecond) {
  door.connectCaller();
  startSession(60);
  int turns = 0;
  while (door.clock.now < 30.0) {
    pollingStep(door.run);
    waitForInput(door.run, door.clock.now + 120.0);  // the idle limit
    ++turns;
  }
  EXPECT_LE(door.clock.waits, 61);
  EXPECT_LE(turns, 61);
  EXPECT_EQ(statusTime(), "59:31    ") << "the tick still ran every second";
  EXPECT_GT(door.console.refreshes, 0) << "the view is brought up to date before sleeping";
}

// Each wait asks the line about the carrier once, unless the wait watches
// the line's descriptor and a hang-up would wake it anyway.
TEST(WaitCarrierQuestion, AskedUnlessAHangUpWakesTheWaitItself) {
  struct Case {
    const char* what;
    int fd;
    bool hangUpWakes;
    bool forInput;  // waitForInput, else waitForTime
    int questions;
  };
  const Case cases[] = {
      {"a line without a descriptor", -1, false, true, 1},
      {"a line whose hang-up the wait does not see", 7, false, true, 1},
      {"a line whose hang-up wakes the wait", 7, true, true, 0},
      {"a timed pause, which does not watch the line", 7, true, false, 1},
      {"no descriptor to watch, whatever the line says", -1, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDoor door;
    door.connectCaller();
    door.link.fd = c.fd;
    door.link.hangUpWakes = c.hangUpWakes;
    if (c.forInput)
      waitForInput(door.run, 5.0);
    else
      waitForTime(door.run, 5.0);
    EXPECT_EQ(door.link.carrierQueries, c.questions);
  }
}

// On a clock that tells a wait that ran out (as the system clock does), a
// sleep runs the ticks that fall due in it, and ends at the first one it may
// not run.
TEST(SleepThroughTicks, RunsEachTickItMayRunAndEndsAtOneItMayNot) {
  enum class Ticks { Running, Held, InFileChange };
  struct Case {
    const char* what;
    Ticks ticks;
    bool forInput;  // waitForInput, else waitForTime
    double endsAt;
    const char* status;  // the time the status line shows at the end
    int questions;       // to the line about the carrier
  };
  const Case cases[] = {
      {"a pause through three ticks", Ticks::Running, false, 3.5, "59:57    ", 4},
      {"a key wait through three ticks", Ticks::Running, true, 3.5, "59:57    ", 4},
      {"ticks held", Ticks::Held, true, 1.0, "60:00    ", 1},
      {"inside a file change", Ticks::InFileChange, false, 1.0, "60:00    ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDoor door;
    door.connectCaller();
    door.clock.tellsTimeouts = true;
    SessionState& s = door.run.session;
    s.limitMinutes = 60;
    computeEndTime(door.run);
    installTick(door.run);
    if (c.ticks != Ticks::Held) releaseTicks(door.run);
    s.statusReady = 1;
    timeTick(door.run);  // the status line as start-up leaves it
    std::optional<FileOperation> change;
    if (c.ticks == Ticks::InFileChange) change.emplace(door.run);
    if (c.forInput)
      waitForInput(door.run, 3.5);
    else
      waitForTime(door.run, 3.5);
    EXPECT_DOUBLE_EQ(door.clock.now, c.endsAt);
    EXPECT_EQ(door.screen().rowText(25).substr(62, 9), c.status);
    EXPECT_EQ(door.link.carrierQueries, c.questions);
  }
}

TEST_F(Exits, WaitEndsAtItsOwnDeadlineWithoutTicks) {
  s().tick = TickState::Off;
  waitForInput(door.run, 7.5);
  EXPECT_DOUBLE_EQ(door.clock.now, 7.5);
  EXPECT_EQ(door.clock.waits, 1);
}

TEST_F(Exits, WaitEndsWhenAKeyArrives) {
  startSession(60);
  door.console.type("x", 0.25);
  waitForInput(door.run, 120.0);
  EXPECT_DOUBLE_EQ(door.clock.now, 0.25);
}

TEST_F(Exits, MultitaskerFoundNowhere) {
  s().desqview = s().windows = 1;
  detectMultitasker(door.run);
  EXPECT_EQ(s().desqview, 0);
  EXPECT_EQ(s().windows, 0);
}

}  // namespace
}  // namespace qubix::test
