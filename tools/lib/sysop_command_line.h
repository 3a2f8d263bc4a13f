#pragma once
// The sysop tool's command line:
//   qubix-sysop [-d FOLDER] COMMAND [ARGUMENTS] [--json]
// Options may stand anywhere; "--" ends them.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qubix::sysop {

// A command line that names no command the tool knows, or gives it the
// wrong arguments or options: the usage is shown and the exit status is 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Invocation {
  std::string folder = ".";
  // The command's words: "players", "wall delete", "bulletin", ...; empty
  // when only --help was asked for.
  std::string command;
  std::vector<std::string> operands;  // what follows the command's words
  bool json = false;
  bool all = false;                   // players: the free entries too
  std::optional<std::string> output;  // bulletin: -o FILE
  bool help = false;
};

Invocation parseCommandLine(const std::vector<std::string>& args);

// The usage of every command, as a usage error shows it.
std::string usageText();
// All there is to know, as --help shows it: the usage, every command, how
// texts are shown and the exit status.
std::string helpText();
// Everything about one command (its first word: "wall" covers "wall delete"
// and "wall clear"); the usage for a word that is no command.
std::string commandHelp(const std::string& command);

}  // namespace qubix::sysop
