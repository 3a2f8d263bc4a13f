#include "terminal/output.h"

#include <array>

#include "terminal/exits.h"
#include "terminal/local_ansi.h"

namespace qubix {
namespace {

constexpr std::array<int, 16> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

bool carrierGone(Run& run) { return run.session.linkInUse && run.io.link.carrierLost(); }

}  // namespace

int colourCodeNumber(char code) {
  switch (code) {
    case '%': return 15;
    case '$': return 14;
    case '#': return 13;
    case '@': return 12;
    case '!': return 11;
    case '0': return 10;
    default: return code >= '1' && code <= '9' ? code - '0' : 7;
  }
}

std::string colourSequence(int foreground, int background) {
  int f = foreground >= 0 && foreground <= 15 ? kPcToAnsi[foreground] : 0;
  int b = background >= 0 && background <= 7 ? kPcToAnsi[background] : 0;
  int bold = f >= 8 ? 1 : 0;
  f += bold ? 22 : 30;
  b += 40;
  return "\x1b[" + std::to_string(bold) + ";" + std::to_string(f) + ";" + std::to_string(b) + "m";
}

void setColour(Run& run, int foreground, int background, int quiet) {
  std::string sequence = colourSequence(foreground, background);
  if (carrierGone(run)) hangUp(run);
  if (quiet == 0) sendText(run, sequence);
  run.term.lastColour = sequence;
}

void sendText(Run& run, const std::string& text) {
  if (carrierGone(run)) hangUp(run);
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '`') {
      out += text[i];
    } else if (i + 1 < text.size()) {
      setColour(run, colourCodeNumber(text[i + 1]), 0, 1);
      out += run.term.lastColour;
      ++i;
    }  // a backquote that ends the text is dropped
  }
  if (run.term.outputCut == OutputCut::Cut) return;
  if (run.session.linkInUse && !run.session.localMode() && !out.empty())
    run.io.link.sendString(out);
  displayLocal(run, out);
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
