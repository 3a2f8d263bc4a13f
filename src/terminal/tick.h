#pragma once
// The once-a-second tick that counts the time limit down on the status line,
// and the safe points where it and the signals are acted on.

#include "core/run.h"

namespace qubix {

// Sets the session end time from the time limit.
void computeEndTime(Run& run);
// The once-a-second tick; run by the safe points, never called directly.
void timeTick(Run& run);
// A safe point: acts on signals and runs a due tick when ticks are running.
void safePoint(Run& run);
// Installs the tick held, releases it, or turns it off.
void installTick(Run& run);
void releaseTicks(Run& run);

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
