#pragma once
// A fixture over a fresh test door whose session has a time limit and whose
// ticks run on the fake clock: for the tests of the tick, the waits and the
// ends.

#include <gtest/gtest.h>

#include <string>

#include "support/test_door.h"
#include "terminal/tick.h"

namespace qubix::test {

class TimedDoorTest : public ::testing::Test {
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

}  // namespace qubix::test
