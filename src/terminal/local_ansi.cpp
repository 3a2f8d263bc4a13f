#include "terminal/local_ansi.h"

#include "core/ansi_interpreter.h"
#include "terminal/exits.h"
#include "terminal/output.h"
#include "terminal/waits.h"

namespace qubix {
namespace {

// The caller's keystroke cuts the output short while the cut is armed.
bool cutShort(Run& run) {
  TerminalState& t = run.term;
  if (t.outputCut == OutputCut::Cut) return true;
  if (t.outputCut != OutputCut::Armed || !run.session.linkInUse || !run.io.link.dataWaiting())
    return false;
  t.outputCut = OutputCut::NotArmed;
  run.io.link.purgeInput();
  sendText(run, kLineEnd + "`5--`6Cancel`5--" + kLineEnd);
  t.outputCut = OutputCut::Cut;
  return true;
}

}  // namespace

void applyLocalColours(Run& run, int fg, int bg) {
  applyColours(run.io.console.screen(), run.term, fg, bg);
}

void displayLocal(Run& run, const std::string& text) {
  AnsiInterpreter interpreter(run.io.console.screen(), run.term);
  pollingStep(run);
  for (unsigned char ch : text) {
    if (carrierGone(run)) hangUp(run);
    if (cutShort(run)) break;
    std::string reply = interpreter.put(ch);
    // The cursor report goes back to the caller who asked for it.
    if (!reply.empty() && run.session.linkInUse) queueForCaller(run, reply);
  }
  pollingStep(run);
}

}  // namespace qubix
