#pragma once
// Every way a run ends, the once-a-second tick and the file-existence test.
// Ends unwind to main as a RunEnd carrying the exit status.

#include <functional>
#include <string>

#include "core/run.h"

namespace qubix {

// Thrown by every exit; main returns its status, tests catch it.
struct RunEnd {
  int status;
  std::string why;      // "hangup", "timeup", "error", "startup", "returned"
  std::string message;  // for standard error once the terminal is restored
};

// Sets the session end time from the time limit.
void computeEndTime(Run& run);
// The once-a-second tick; run by the safe points, never called directly.
void timeTick(Run& run);
// The hang-up exit: exit status 0.
[[noreturn]] void hangUp(Run& run);
// The error path: shows the error context locally, exit status 1. cause is
// the failing operation's own account; standard error gets it when no
// context was set, so that it always says what failed.
[[noreturn]] void errorPath(Run& run, const std::string& cause = "");
// A forced failure: the context becomes the message, then the error path.
[[noreturn]] void failWith(Run& run, const std::string& message);
// Closes the link when in use and ends the run with the given status.
[[noreturn]] void endOfRun(Run& run, int status);
// 1 when the file can be opened for reading, else 0; never fails.
int fileExists(Run& run, const std::string& name);

// A safe point: acts on signals and runs a due tick when ticks are running.
void safePoint(Run& run);
// Installs the tick held, releases it, or turns it off.
void installTick(Run& run);
void releaseTicks(Run& run);

// Runs a piece of the door the way main does: a FileError takes the error
// path, a lock wait ended by a signal the hang-up exit. Returns how the run ended; status -1 and why "returned" when the body
// simply returned.
RunEnd runGuarded(Run& run, const std::function<void()>& body);

// While alive, a due tick waits for the next safe point after it: no tick may
// end the run in the middle of changing a file.
class FileOperation {
 public:
  explicit FileOperation(Run& run) : run_(run), outer_(run.session.inFileOperation) {
    run_.session.inFileOperation = true;
  }
  ~FileOperation() { run_.session.inFileOperation = outer_; }
  FileOperation(const FileOperation&) = delete;
  FileOperation& operator=(const FileOperation&) = delete;

 private:
  Run& run_;
  bool outer_;
};

}  // namespace qubix
