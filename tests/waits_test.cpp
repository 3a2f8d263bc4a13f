// The waits: the polling turn, the sleep until input or a deadline, the
// carrier question before it, and the ticks run inside it.

#include "terminal/waits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/timed_door.h"
#include "terminal/exits.h"
#include "terminal/tick.h"

namespace qubix::test {
namespace {

class Waits : public TimedDoorTest {};

// --- polling and waiting ----------------------------------------------------------

TEST_F(Waits, SliceReleasedEveryTenthPollingStep) {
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

TEST_F(Waits, IdleWaitWakesAtMostTwiceASecond) {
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

TEST_F(Waits, WaitEndsAtItsOwnDeadlineWithoutTicks) {
  s().tick = TickState::Off;
  waitForInput(door.run, 7.5);
  EXPECT_DOUBLE_EQ(door.clock.now, 7.5);
  EXPECT_EQ(door.clock.waits, 1);
}

TEST_F(Waits, WaitEndsWhenAKeyArrives) {
  startSession(60);
  door.console.type("x", 0.25);
  waitForInput(door.run, 120.0);
  EXPECT_DOUBLE_EQ(door.clock.now, 0.25);
}

TEST_F(Waits, MultitaskerFoundNowhere) {
  s().desqview = s().windows = 1;
  detectMultitasker(door.run);
  EXPECT_EQ(s().desqview, 0);
  EXPECT_EQ(s().windows, 0);
}

}  // namespace
}  // namespace qubix::test
