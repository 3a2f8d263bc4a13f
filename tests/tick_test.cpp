// The once-a-second tick on a fake clock, the time limit it counts down, and
// the safe points that act on it and on signals.

#include "terminal/tick.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/timed_door.h"
#include "terminal/exits.h"
#include "terminal/local_ansi.h"
#include "terminal/waits.h"

namespace qubix::test {
namespace {

class Tick : public TimedDoorTest {};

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

TEST_F(Tick, CountdownOnRow25InBlueOnCyan) {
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

TEST_F(Tick, FirstTickUnderAMinuteDrawsAndEndsTheRun) {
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

TEST_F(Tick, MinutesOverTenShowInFull) {
  startSession(125);
  second();
  EXPECT_EQ(statusTime(), "124:59   ");
}

TEST_F(Tick, NothingDrawnOrEndedBeforeStatusReady) {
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

TEST_F(Tick, TimeLeftFollowsTheClockBeforeStatusReady) {
  startSession(3, 0, false);
  door.clock.advance(61.0);
  door.finish([&] { safePoint(door.run); });
  EXPECT_EQ(s().leftMinutes, 1);
  EXPECT_EQ(s().leftSeconds, 59);
}

TEST_F(Tick, NearMidnightTheRunEndsAt235856) {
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

TEST_F(Tick, LateStartEndsAtTheFirstReadyTick) {
  door.clock.startOfDay = 23 * 3600.0 + 59 * 60 + 30;
  startSession(60);
  EXPECT_EQ(second().reason, EndReason::TimeUp);
}

TEST_F(Tick, HeldTicksRememberOneAndReleaseRunsItAtOnce) {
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

TEST_F(Tick, AStalledRunGetsOneTickNotABacklog) {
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

TEST_F(Tick, DueTickWaitsWhileAFileIsChanged) {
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

TEST_F(Tick, TickNeverRunsWhenOff) {
  startSession(0);
  s().tick = TickState::Off;
  EXPECT_EQ(second().reason, EndReason::Returned);
  EXPECT_EQ(statusTime(), "         ");
}

// --- signals at safe points ---------------------------------------------------

class SignalAtSafePoint : public Tick, public ::testing::WithParamInterface<Signal> {};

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

TEST_F(Tick, NoSignalNoEnd) {
  EXPECT_EQ(door.finish([&] { safePoint(door.run); }).reason, EndReason::Returned);
}

}  // namespace
}  // namespace qubix::test
