#include "terminal/output.h"

#include "platform/hot.h"
#include "terminal/exits.h"
#include "terminal/local_ansi.h"
#include "terminal/waits.h"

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

void sendEcho(Run& run) {
  if (run.term.callerOutput.empty()) return;
  flushOutput(run);
  pauseAfterEcho(run);
}

void setColour(Run& run, int foreground, int background, int quiet) {
  std::string sequence = colourSequence(foreground, background);
  if (carrierGone(run)) hangUp(run);
  if (quiet == 0) sendText(run, sequence);
  run.term.lastColour = sequence;
}

std::optional<std::string> queueText(Run& run, const std::string& text) {
  if (carrierGone(run)) hangUp(run);
  std::string out = expandColourCodes(text, &run.term.lastColour);
  if (run.term.outputCut == OutputCut::Cut) return std::nullopt;
  if (run.session.linkInUse && !run.session.localMode() && !out.empty()) queueForCaller(run, out);
  return out;
}

void sendText(Run& run, const std::string& text) {
  if (std::optional<std::string> shown = queueText(run, text)) displayLocal(run, *shown);
}

void moveCursor(Run& run, int column, int row) {
  if (carrierGone(run)) hangUp(run);
  sendText(run, "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

std::string padText(const std::string& text, int width) {
  if (width < 0) width = 0;
  std::string out = text.substr(0, static_cast<size_t>(width));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

std::string stripColourCodes(const std::string& text) {
  std::string copy = text + " ";
  // A backquote taken as the code character of the one before it is gone
  // already, as it is on the screen: "x``y" shows, and strips to, "xy".
  for (size_t i = 0; i < text.size(); ++i)
    if (copy[i] == '`') copy[i] = copy[i + 1] = '*';
  std::string out;
  for (char ch : copy)
    if (ch != '*') out += ch;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

int centreColumn(const std::string& text) {
  auto length = static_cast<int>(text.size());
  return length > 74 ? 1 : (80 - length) / 2;
}

}  // namespace qubix
