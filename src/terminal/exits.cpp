#include "terminal/exits.h"

#include <cmath>
#include <exception>
#include <ostream>
#include <utility>

#include "core/text.h"
#include "platform/hot.h"
#include "terminal/local_ansi.h"
#include "terminal/output.h"

namespace qubix {
namespace {

// Writes text on the local screen only, as the console's own output.
void writeLocal(Run& run, const std::string& text) { run.io.console.screen().write(text); }

}  // namespace

int exitStatus(EndReason reason) {
  switch (reason) {
    case EndReason::Error:
    case EndReason::StartUpFailure:
      return 1;
    case EndReason::HangUp:
    case EndReason::TimeUp:
    case EndReason::EndOfRun:
    case EndReason::Returned:
      break;
  }
  return 0;
}

const char* reasonName(EndReason reason) {
  switch (reason) {
    case EndReason::HangUp: return "hang-up";
    case EndReason::TimeUp: return "time up";
    case EndReason::Error: return "error";
    case EndReason::StartUpFailure: return "start-up failure";
    case EndReason::EndOfRun: return "end of run";
    case EndReason::Returned: return "returned";
  }
  return "?";
}

std::ostream& operator<<(std::ostream& out, EndReason reason) { return out << reasonName(reason); }

void endRun(Run& run, const RunEnd& end) {
  run.session.tick = TickState::Off;
  flushOutput(run);  // what the caller was to see goes out before the line closes
  if (run.session.linkInUse) run.io.link.closeLink();
  run.session.linkInUse = false;
  throw end;
}

void endRun(Run& run, EndReason reason, const std::string& message) {
  endRun(run, RunEnd{exitStatus(reason), reason, message});
}

QUBIX_HOT bool carrierGone(Run& run) {
  return run.session.linkInUse && run.io.link.carrierKnownLost();
}

void computeEndTime(Run& run) {
  SessionState& s = run.session;
  if (s.limitMinutes > 180) s.limitMinutes = 180;
  std::int32_t secondsLeft = 60 * s.limitMinutes + s.limitSeconds;
  s.leftMinutes = s.limitMinutes;
  s.leftSeconds = s.limitSeconds;
  auto end = static_cast<std::int32_t>(std::lround(secondsLeft + run.io.clock.timeOfDay()));
  // A session never runs past midnight: the countdown needs no day wrap.
  if (end > 86400) end = 86395;
  s.sessionEnd = end;
}

QUBIX_HOT void timeTick(Run& run) {
  SessionState& s = run.session;
  std::string kept = std::move(s.errorContext);
  s.errorContext = "TuDe";
  auto left = static_cast<std::int32_t>(std::lround(s.sessionEnd - run.io.clock.timeOfDay()));
  if (left < 0) left = 0;
  s.leftMinutes = left / 60;
  s.leftSeconds = left % 60;
  if (!s.statusReady) {
    s.errorContext = std::move(kept);
    return;
  }
  ScreenModel& screen = run.io.console.screen();
  int column = screen.column(), row = screen.row();
  screen.moveTo(63, 25);
  screen.setColours(1, 3);
  char text[kTimeTextMax];
  size_t length = writeTimeText(text, s.leftMinutes, s.leftSeconds);
  for (size_t i = 0; i < 9; ++i) screen.draw(i < length ? static_cast<std::uint8_t>(text[i]) : ' ');
  screen.moveTo(column, row);
  screen.setColours(run.term.localFg, run.term.localBg);
  if (s.leftMinutes == 0) {
    s.tick = TickState::Off;
    sendText(run, "`%" + kLineEnd + kLineEnd);
    sendText(run, "Your time is up..." + kLineEnd);
    s.errorContext = std::move(kept);
    endRun(run, EndReason::TimeUp);
  }
  s.errorContext = std::move(kept);
}

void hangUp(Run& run) {
  run.io.link.setAbortMode(1);
  ScreenModel& screen = run.io.console.screen();
  screen.moveTo(1, 25);
  for (int i = 0; i < kScreenColumns; ++i) screen.draw(' ');
  screen.write("\r");
  endRun(run, EndReason::HangUp);
}

void errorPath(Run& run, const std::string& cause) {
  const std::string& context = run.session.errorContext;
  writeLocal(run, context + "\r");
  // The sysop reading the BBS's log needs a reason even when the local line
  // is empty.
  std::string message = context;
  if (message.find_first_not_of(' ') == std::string::npos)
    message = cause.empty() ? std::string("A step failed that set no error context") : cause;
  endRun(run, EndReason::Error, message);
}

void failWith(Run& run, const std::string& message) {
  run.session.errorContext = message;
  errorPath(run);
}

void endOfRun(Run& run, int status) { endRun(run, RunEnd{status, EndReason::EndOfRun, ""}); }

int fileExists(Run& run, const std::string& name) {
  run.session.existsFlag = run.io.files.exists(name) ? 1 : 0;
  return run.session.existsFlag;
}

void installTick(Run& run) {
  run.session.tick = TickState::Held;
  run.session.tickDue = false;
  run.session.nextTick = run.io.clock.monotonic() + 1.0;
}

void releaseTicks(Run& run) {
  if (run.session.tick == TickState::Held) run.session.tick = TickState::Running;
  safePoint(run);
}

QUBIX_HOT void safePoint(Run& run) {
  SessionState& s = run.session;
  if (s.tick != TickState::Off) {
    double now = run.io.clock.monotonic();
    if (now >= s.nextTick) {
      s.tickDue = true;  // at most one due tick is remembered
      s.nextTick = now - s.nextTick < 1.0 ? s.nextTick + 1.0 : now + 1.0;
    }
  }
  // No exit may cut a file change in half: signals and the due tick wait for
  // the next safe point after it.
  if (s.inFileOperation) return;
  switch (run.io.signals.pending()) {
    case Signal::None:
      break;
    case Signal::HangUp:     // the line dropped: lost carrier
    case Signal::Terminate:  // the BBS takes the line back
    case Signal::Interrupt:
      hangUp(run);
  }
  if (s.tick == TickState::Running && s.tickDue) {
    s.tickDue = false;
    timeTick(run);
  }
}

RunEnd runGuarded(Run& run, const std::function<void()>& body) {
  try {
    try {
      body();
    } catch (const FileError& e) {
      errorPath(run, e.what());
    } catch (const LockWaitEnded&) {
      // A signal ended a wait for another node's lock: nothing was changed,
      // and the run ends the way the signal asks at a safe point.
      hangUp(run);
    }
  } catch (const RunEnd& end) {
    return end;
  }
  return RunEnd{-1, EndReason::Returned, ""};
}

int runToEnd(Run& run, const std::function<void()>& body,
             const std::function<void(const std::string&)>& writeError) {
  RunEnd end{1, EndReason::Error, ""};
  try {
    end = runGuarded(run, body);
    if (end.reason == EndReason::Returned) end.status = 0;
  } catch (const std::exception& e) {
    // A fault of the door itself: the caller's line and the sysop's terminal
    // are still given back, and the log says what stopped it.
    end = RunEnd{1, EndReason::Error, std::string("Qubix stopped: ") + e.what()};
  } catch (...) {
    end = RunEnd{1, EndReason::Error, "Qubix stopped: an unknown failure"};
  }
  try {
    flushOutput(run);
    if (run.session.linkInUse) run.io.link.closeLink();
    run.session.linkInUse = false;
    run.io.console.refresh();
  } catch (...) {
    // The terminal is given back all the same.
  }
  run.io.console.restore();
  if (!end.message.empty()) writeError(end.message);
  return end.status;
}

}  // namespace qubix
