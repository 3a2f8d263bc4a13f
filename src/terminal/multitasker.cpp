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

// How long the door sleeps after an echo before it paints the sysop's view.
constexpr double kEchoPause = 0.001;

enum class Wake { OnInput, OnInputAndLine, OnTime };

// Every wait comes here: what the caller is to see goes out first, then the
// sysop's view is brought up to date, and the line is asked once about the
// carrier (the loops' own checks read what it found) unless a hang-up wakes
// this very wait.
//
// After an echo a wait for input first sleeps a moment with the view
// unpainted: the kernel's terminal worker that carries the echo to the
// caller runs on this processor once the door sleeps, and painting the view
// would keep it waiting. The short sleep ends at any input like the long
// one; the view is painted at the next wait at the latest, so a flood of
// keys cannot starve it. A timed pause keeps typed keys for later, and does
// not pause so.
unsigned sleepOn(Run& run, std::initializer_list<int> fds, double deadline, Wake wake) {
  if (run.session.tick != TickState::Off) deadline = std::min(deadline, run.session.nextTick);
  flushOutput(run);
  bool echoed = run.term.echoSent;
  run.term.echoSent = false;
  if (echoed && wake != Wake::OnTime && !run.term.viewHeldForEcho) {
    double pauseEnd = run.io.clock.monotonic() + kEchoPause;
    if (pauseEnd < deadline) {
      run.term.viewHeldForEcho = true;
      unsigned ready = run.io.clock.waitUntil(fds, pauseEnd);
      if (ready != 0) return ready;
    }
  }
  run.term.viewHeldForEcho = false;
  run.io.console.refresh();
  if (run.session.linkInUse && !(wake == Wake::OnInputAndLine && run.io.link.hangUpWakesInputWait()))
    run.io.link.carrierLost();
  return run.io.clock.waitUntil(fds, deadline);
}

}  // namespace

void waitForInput(Run& run, double deadline) {
  int console = run.io.console.inputFd();
  int line = run.session.linkInUse ? run.io.link.inputFd() : -1;
  unsigned ready = sleepOn(run, {console, run.io.signals.wakeFd(), line}, deadline,
                           line >= 0 ? Wake::OnInputAndLine : Wake::OnInput);
  // A side is read again once the wait says it has input (or cannot say).
  if (console < 0 || (ready & 1u)) run.term.consoleMayHaveInput = true;
  if (line < 0 || (ready & 4u)) run.term.linkMayHaveInput = true;
}

void waitForTime(Run& run, double deadline) {
  sleepOn(run, {run.io.signals.wakeFd()}, deadline, Wake::OnTime);
}

}  // namespace qubix
