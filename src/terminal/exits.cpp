#include "terminal/exits.h"

#include <exception>
#include <ostream>

#include "platform/hot.h"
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
  return run.session.linkInUse && run.io.link.carrierLost(CarrierCheck::Known);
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
