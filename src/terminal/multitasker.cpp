#include "terminal/multitasker.h"

#include <algorithm>

#include "terminal/exits.h"

namespace qubix {

void detectMultitasker(Run& run) {
  // Neither DESQview nor Windows exists here; the flags stay 0.
  run.session.desqview = 0;
  run.session.windows = 0;
}

void releaseTimeSlice(Run& run) { run.io.clock.yield(); }

void pollingStep(Run& run) {
  if (++run.session.sliceCounter > 9) {
    run.session.sliceCounter = 0;
    if (run.session.sliceFlag == 1) releaseTimeSlice(run);
  }
  safePoint(run);
}

namespace {

void sleepOn(Run& run, const std::vector<int>& fds, double deadline) {
  if (run.session.tick != TickState::Off) deadline = std::min(deadline, run.session.nextTick);
  run.io.console.refresh();
  run.io.clock.waitUntil(fds, deadline);
}

}  // namespace

void waitForInput(Run& run, double deadline) {
  std::vector<int> fds{run.io.console.inputFd(), run.io.signals.wakeFd()};
  if (run.session.linkInUse) fds.push_back(run.io.link.inputFd());
  sleepOn(run, fds, deadline);
}

void waitForTime(Run& run, double deadline) { sleepOn(run, {run.io.signals.wakeFd()}, deadline); }

}  // namespace qubix
