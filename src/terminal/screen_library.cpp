#include "terminal/screen_library.h"

#include <cctype>

#include "terminal/exits.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "terminal/status_line.h"
#include "terminal/tick.h"

namespace qubix {
namespace {

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) !=
        std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

enum class Command { None, End, Clear, Pause };

// A command line is known by its first four characters, in any case.
Command commandOf(const std::string& line) {
  if (startsWithNoCase(line, "%ESC")) return Command::End;
  if (startsWithNoCase(line, "%CLS")) return Command::Clear;
  if (startsWithNoCase(line, "%KEY")) return Command::Pause;
  return Command::None;
}

}  // namespace

void showScreen(Run& run, const std::string& library, const std::string& screen) {
  std::optional<std::string> text = run.io.files.readFile(library);
  if (!text) throw FileError("cannot open " + library);
  const std::string header = "%" + screen;
  bool searching = !screen.empty();
  for (const std::string& line : splitLines(*text)) {
    safePoint(run);
    if (run.term.outputCut == OutputCut::Cut) break;
    bool isHeader = !screen.empty() && startsWithNoCase(line, header);
    Command command = commandOf(line);
    if (!searching) {
      if (command == Command::End) break;
      if (command == Command::Clear) clearScreen(run);
      if (command == Command::Pause) {
        waitKey(run);
        clearScreen(run);
      }
    }
    if (isHeader) {
      searching = false;
    } else if (!searching && command == Command::None) {
      sendText(run, line + kLineEnd);
    }
    if (carrierGone(run)) hangUp(run);
  }
  run.term.outputCut = OutputCut::NotArmed;
}

}  // namespace qubix
