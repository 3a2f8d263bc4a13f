#include "terminal/waits.h"

#include "platform/hot.h"
#include "terminal/exits.h"
#include "terminal/output.h"
#include "terminal/tick.h"

namespace qubix {

void detectMultitasker(Run& run) {
  // Neither DESQview nor Windows exists here; the flags stay 0.
  run.session.desqview = 0;
  run.session.windows = 0;
}

void releaseTimeSlice(Run& run) { run.io.clock.yield(); }

QUBIX_HOT void pollingStep(Run& run) {
  if (++run.session.sliceCounter > 9) {
    run.session.sliceCounter = 0;
    if (run.session.sliceFlag == 1) releaseTimeSlice(run);
  }
  safePoint(run);
}

namespace {

// How long the door sleeps after an echo before it goes on.
constexpr double kEchoPause = 0.001;

// Every wait but the pause after an echo comes here: what the caller is to
// see goes out first, then the sysop's view is brought up to date, and the
// line is asked once about the carrier (the loops' own checks read what it
// found) unless a hang-up wakes this very wait, one that watches the line.
//
// A sleep that only ran out for the tick runs the tick here and sleeps on:
// an idle second is then the tick, the view's paint and the wait, and not
// every check of the loop that waits as well. It goes back to that loop for
// anything the loop would act on: input (or a side that cannot say), its own
// deadline, a tick that could not run, a lost carrier.
QUBIX_HOT unsigned sleepOn(Run& run, std::initializer_list<int> fds, double deadline, bool watchesLine) {
  SessionState& s = run.session;
  CarrierCheck check = watchesLine ? CarrierCheck::AskUnlessWaitWakes : CarrierCheck::Ask;
  for (bool first = true;; first = false) {
    flushOutput(run);
    run.io.console.refresh();
    if (first && s.linkInUse) run.io.link.carrierLost(check);
    bool forTick = s.tick != TickState::Off && s.nextTick < deadline;
    unsigned ready = run.io.clock.waitUntil(fds, forTick ? s.nextTick : deadline);
    if (ready != 0 || !forTick || s.tick != TickState::Running) return ready;
    safePoint(run);
    if (s.tickDue || (s.linkInUse && run.io.link.carrierLost(check))) return 0;
  }
}

}  // namespace

QUBIX_HOT void waitForInput(Run& run, double deadline) {
  int console = run.io.console.inputFd();
  int line = run.session.linkInUse ? run.io.link.inputFd() : -1;
  unsigned ready = sleepOn(run, {console, run.io.signals.wakeFd(), line}, deadline, line >= 0);
  // A side is read again once the wait says it has input (or cannot say).
  if (console < 0 || (ready & 1u)) run.term.consoleMayHaveInput = true;
  if (line < 0 || (ready & 4u)) run.term.linkMayHaveInput = true;
}

// The echo's way to the caller runs through the kernel's terminal worker and
// then wakes the caller's side; whatever the door does meanwhile keeps them
// waiting, and so does any read or sleep on the line itself (measured: a
// poll or a read of the line right after the echo cost as much as all the
// door's drawing). So the door sleeps at once, watching nothing, and draws
// the key and paints the view after. Input already read skips the moment,
// so keys that come together or in a flood are not slowed; a key that comes
// during it, or a signal, waits it out and is looked for right after.
void pauseAfterEcho(Run& run) {
  if (run.term.consoleMayHaveInput || run.term.heldModemByte ||
      (run.session.linkInUse && run.io.link.inputBuffered()))
    return;
  run.io.clock.waitUntil({}, run.io.clock.monotonic() + kEchoPause);
  run.term.consoleMayHaveInput = true;
  run.term.linkMayHaveInput = true;
}

void waitForTime(Run& run, double deadline) {
  sleepOn(run, {run.io.signals.wakeFd()}, deadline, false);
}

}  // namespace qubix
