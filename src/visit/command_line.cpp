#include "visit/command_line.h"

#include <cstdint>
#include <string_view>

#include "core/text.h"
#include "terminal/exits.h"
#include "terminal/local_ansi.h"
#include "terminal/tick.h"
#include "terminal/waits.h"

namespace qubix {
namespace {

// 1-based position of the first occurrence of word in text, 0 when absent.
int positionOf(const std::string& text, const std::string& word) {
  size_t at = text.find(word);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace

std::string commandTail(const std::vector<std::string>& args) {
  std::string tail;
  for (const std::string& arg : args) {
    if (!tail.empty()) tail += ' ';
    tail += arg;
  }
  return tail;
}

void parseCommandLine(Run& run, const std::string& tail) {
  SessionState& s = run.session;
  TerminalState& t = run.term;

  // The values every run starts from.
  s.statusReady = 0;
  s.sliceCounter = 0;
  s.node = 0;
  s.sliceFlag = 0;
  t.chat = ChatState::Idle;
  t.outputCut = OutputCut::NotArmed;
  t.bold = t.ansiFg = t.ansiBg = -1;
  t.blink = 0;
  t.savedColumn = t.savedRow = 0;

  // The command line, upper-cased, with two blanks after it.
  size_t first = tail.find_first_not_of(' ');
  std::string line = first == std::string::npos ? "" : tail.substr(first);
  line = upperCase(line) + "  ";
  s.commandLine = line;
  s.localIndicator = positionOf(line, "LOC");
  int n = positionOf(line, "N");

  // No node and no local session. Nothing else has happened yet.
  if (s.localIndicator == 0 && n == 0) {
    ScreenModel& screen = run.io.console.screen();
    screen.clear();
    applyLocalColours(run, 15, run.term.localBg);
    screen.write("Must us a node num\r");
    endRun(run, EndReason::StartUpFailure, "Must us a node num");
  }

  // The node: every digit after the first N, with the blanks and sign before
  // them ("N123" is node 123; "LOC" alone reads "" and is node 0). Two
  // characters only would make N123 node 12, another node's caller.
  std::string_view afterN = std::string_view(line).substr(static_cast<size_t>(n));
  s.node = numericValue<std::int16_t>(afterN.substr(0, afterN.find_first_not_of(" +-0123456789")));

  // SLICE: idle waits give time slices back, to a multitasker looked for
  // here. The tick is installed, held until start-up releases it.
  s.sliceFlag = positionOf(line, "SLICE") != 0 ? 1 : 0;
  installTick(run);
  if (s.sliceFlag == 1) detectMultitasker(run);
}

}  // namespace qubix
