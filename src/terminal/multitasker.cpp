#include "terminal/multitasker.h"

#include <algorithm>

#include "terminal/exits.h"
#include "terminal/output.h"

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

// Every wait comes here: what the caller is to see goes out first, then the
// sysop's view is brought up to date, and the line is asked once about the
// carrier (the loops' own checks read what it found).
unsigned sleepOn(Run& run, const std::vector<int>& fds, double deadline) {
  if (run.session.tick != TickState::Off) deadline = std::min(deadline, run.session.nextTick);
  flushOutput(run);
  run.io.console.refresh();
  if (run.session.linkInUse) run.io.link.carrierLost();
  return run.io.clock.waitUntil(fds, deadline);
}

}  // namespace

void waitForInput(Run& run, double deadline) {
  std::vector<int> fds{run.io.console.inputFd(), run.io.signals.wakeFd()};
  if (run.session.linkInUse) fds.push_back(run.io.link.inputFd());
  unsigned ready = sleepOn(run, fds, deadline);
  // A side is read again once the wait says it has input (or cannot say).
  if (fds[0] < 0 || (ready & 1u)) run.term.consoleMayHaveInput = true;
  if (fds.size() < 3 || fds[2] < 0 || (ready & 4u)) run.term.linkMayHaveInput = true;
}

void waitForTime(Run& run, double deadline) { sleepOn(run, {run.io.signals.wakeFd()}, deadline); }

}  // namespace qubix
