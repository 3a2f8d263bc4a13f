#pragma once
// Every way a run ends.
// Ends unwind to main as a RunEnd carrying the exit status.

#include <functional>
#include <iosfwd>
#include <string>

#include "core/run.h"

namespace qubix {

// Why a run ended. Returned is no end: the guarded body came back by itself.
enum class EndReason { HangUp, TimeUp, Error, StartUpFailure, EndOfRun, Returned };

// Thrown by every exit; main returns its status, tests catch it.
struct RunEnd {
  int status;
  EndReason reason;
  std::string message;  // for standard error once the terminal is restored
};

// The exit status of an end: 1 for the error path and the start-up failures,
// 0 for the ends a caller or the clock causes.
int exitStatus(EndReason reason);
const char* reasonName(EndReason reason);
std::ostream& operator<<(std::ostream& out, EndReason reason);

// The steps every end shares: the ticks off, the link closed when in use (DTR
// stays raised, the BBS keeps the call), then the RunEnd thrown to main.
[[noreturn]] void endRun(Run& run, const RunEnd& end);
[[noreturn]] void endRun(Run& run, EndReason reason, const std::string& message = "");

// The carrier watch: the link is in use and its carrier is lost as far as
// the link already knows (no question to the line; every wait asks it once).
// The check made before every character and every send.
bool carrierGone(Run& run);

// The hang-up exit: exit status 0.
[[noreturn]] void hangUp(Run& run);
// The error path: shows the error context locally, exit status 1. cause is
// the failing operation's own account; standard error gets it when no
// context was set, so that it always says what failed.
[[noreturn]] void errorPath(Run& run, const std::string& cause = "");
// A forced failure: the context becomes the message, then the error path.
[[noreturn]] void failWith(Run& run, const std::string& message);
// The end of run of a step that must stop the door outside the other exits.
[[noreturn]] void endOfRun(Run& run, int status);

// Runs a piece of the door the way main does: a FileError takes the error
// path, a lock wait ended by a signal the hang-up exit. Returns how the run
// ended; status -1 and reason Returned when the body simply returned. Any
// other exception passes through.
RunEnd runGuarded(Run& run, const std::function<void()>& body);

// The whole process: runs body guarded, and on every end, an unexpected
// exception too, closes the link, gives the sysop's terminal back and only
// then hands the end's message to writeError. Returns the exit status.
int runToEnd(Run& run, const std::function<void()>& body,
             const std::function<void(const std::string&)>& writeError);

}  // namespace qubix
