#include "terminal/caller_output.h"

#include "core/session_state.h"
#include "platform/hot.h"

namespace qubix {

void queueForCaller(Run& run, const std::string& bytes) {
  std::string& out = run.term.callerOutput;
  out += bytes;
  if (out.size() >= kOutputBurst) flushOutput(run);
}

QUBIX_HOT void flushOutput(Run& run) {
  std::string& out = run.term.callerOutput;
  if (out.empty()) return;
  if (run.session.linkInUse) run.io.link.sendString(out);
  out.clear();
}

}  // namespace qubix
