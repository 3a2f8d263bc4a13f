#include "sysop_command_line.h"

#include <algorithm>
#include <array>

namespace qubix::sysop {
namespace {

struct CommandForm {
  const char* words;  // "wall delete"
  int leastOperands, mostOperands;
  const char* synopsis;
};

// In the order the usage shows them.
constexpr std::array<CommandForm, 12> kForms{{
    {"players", 0, 0, "players [--all]"},
    {"player", 1, 1, "player ALIAS"},
    {"delete", 1, 1, "delete ALIAS"},
    {"rename", 2, 2, "rename ALIAS NEW"},
    {"reset", 1, 2, "reset ALIAS [SET]"},
    {"wall", 0, 0, "wall"},
    {"wall delete", 1, 1, "wall delete N"},
    {"wall clear", 0, 0, "wall clear"},
    {"scores", 0, 0, "scores"},
    {"scores delete", 1, 1, "scores delete N"},
    {"scores reset", 0, 0, "scores reset"},
    {"bulletin", 1, 1, "bulletin ans|txt|html|json [-o FILE]"},
}};

struct CommandHelp {
  const char* word;
  const char* text;
};

constexpr std::array<CommandHelp, 8> kHelp{{
    {"players",
     "qubix-sysop players [--all] [--json]\n"
     "  One line per player entry of PLAYERS.DAT: record number, alias, BBS name,\n"
     "  date of the last visit, absence count (daily events since that visit).\n"
     "  Free entries (\"DELETED\", or too short to be an entry) only with --all.\n"},
    {"player",
     "qubix-sysop player ALIAS [--json]\n"
     "  The player's entry and, for every zone set of QUBIX.DAT, the rooms solved\n"
     "  on each level, as the door's search of the zone set's progress file finds\n"
     "  them. ALIAS is matched as the door matches aliases: colour codes and case\n"
     "  do not matter. Reading it does not count as a visit.\n"},
    {"delete",
     "qubix-sysop delete ALIAS [--json]\n"
     "  Retires the player as the daily event does: the player entry and the\n"
     "  progress record in every zone set become \"DELETED\". The caller is a new\n"
     "  player at the next call and may sign up under the same alias.\n"},
    {"rename",
     "qubix-sysop rename ALIAS NEW [--json]\n"
     "  Gives the player the alias NEW, refused where the sign-up refuses it:\n"
     "  held by another player (colour codes and case ignored), fewer than 2 or\n"
     "  more than 20 characters (colour codes counted), beginning with \"DELETED\",\n"
     "  holding \"~\" or a character the door's line editor does not take.\n"
     "  Trailing blanks are removed. The progress in every zone set follows.\n"},
    {"reset",
     "qubix-sysop reset ALIAS [SET] [--json]\n"
     "  Clears the player's progress (every room unsolved) in the zone set SET, or\n"
     "  in every zone set. SET is the zone set's letter in the door's chooser (A\n"
     "  for the first of QUBIX.DAT) or its progress file's name (DEFAULT.SAV, or\n"
     "  the stem DEFAULT), without regard to case.\n"},
    {"wall",
     "qubix-sysop wall [--json]\n"
     "  The eight lines of the Wis-Wall, numbered as the door shows them: 1 the\n"
     "  oldest, at the top, 8 the newest.\n"
     "qubix-sysop wall delete N [--json]\n"
     "  Takes line N off: the lines above it move down one and an empty line\n"
     "  comes in at the top, so the wall reads as though line N had never been\n"
     "  written. Prints the line taken off.\n"
     "qubix-sysop wall clear [--json]\n"
     "  Eight empty lines.\n"},
    {"scores",
     "qubix-sysop scores [--json]\n"
     "  The twenty rows of the high-score table, 1 the best.\n"
     "qubix-sysop scores delete N [--json]\n"
     "  Takes row N out: the rows below move up one, an empty row comes in at\n"
     "  the bottom. Prints the row taken out.\n"
     "qubix-sysop scores reset [--json]\n"
     "  The table a new installation starts with.\n"},
    {"bulletin",
     "qubix-sysop bulletin ans|txt|html|json [-o FILE]\n"
     "  The high scores, the wall and the number of players, for a BBS bulletin\n"
     "  or a web page: ans in the door's colours (ANSI, code page 437, CR LF),\n"
     "  txt plain (code page 437, CR LF), html one page with the same colours\n"
     "  (UTF-8, nothing loaded from elsewhere), json one document (UTF-8).\n"
     "  -o FILE replaces FILE at once (a new file renamed over the old one), so\n"
     "  nobody ever reads half a bulletin; without it, standard output.\n"},
}};

constexpr const char* kUsageHead =
    "usage: qubix-sysop [-d FOLDER] COMMAND [ARGUMENTS] [--json]\n"
    "  -d FOLDER  the door folder (default: the current folder)\n"
    "  --json     one JSON document instead of text\n"
    "  --help     this text; qubix-sysop COMMAND --help tells about one command\n"
    "commands:\n";

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    size_t space = text.find(' ', at);
    if (space == std::string::npos) space = text.size();
    words.push_back(text.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

// The value of an option that takes one: the next argument.
std::string optionValue(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
  return args[++i];
}

// The form whose words begin the command line, the one of most words when
// several do ("wall delete" before "wall").
const CommandForm* formOf(const std::vector<std::string>& words, size_t& used) {
  const CommandForm* best = nullptr;
  for (const CommandForm& form : kForms) {
    std::vector<std::string> formWords = wordsOf(form.words);
    if (words.size() < formWords.size() || formWords.size() <= used) continue;
    if (!std::equal(formWords.begin(), formWords.end(), words.begin())) continue;
    used = formWords.size();
    best = &form;
  }
  return best;
}

constexpr const char* kNotes =
    "Texts the door stores with colour codes are shown as callers see them: in\n"
    "colour when standard output is a terminal, without the codes otherwise,\n"
    "in Unicode. With --json each such text also comes as stored, in a field\n"
    "named with \"Raw\" after it. An ALIAS is matched as the door matches\n"
    "aliases: colour codes and case do not matter.\n"
    "Safe while doors play: every change is one locked step, as the door's own.\n"
    "Exit status: 0 done; 1 refused or failed (the reason on standard error,\n"
    "nothing changed); 2 a command line that is not understood.\n";

}  // namespace

std::string usageText() {
  std::string text = kUsageHead;
  for (const CommandForm& form : kForms) text += std::string("  ") + form.synopsis + "\n";
  return text;
}

std::string helpText() {
  std::string text = usageText() + "\n";
  for (const CommandHelp& help : kHelp) text += help.text;
  return text + "\n" + kNotes;
}

std::string commandHelp(const std::string& command) {
  std::string first = command.substr(0, command.find(' '));
  for (const CommandHelp& help : kHelp)
    if (first == help.word) return help.text;
  return usageText();
}

Invocation parseCommandLine(const std::vector<std::string>& args) {
  Invocation out;
  std::vector<std::string> words;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-d" || arg == "--folder")) {
      out.folder = optionValue(args, i);
    } else if (options && arg == "-o") {
      out.output = optionValue(args, i);
    } else if (options && arg == "--json") {
      out.json = true;
    } else if (options && arg == "--all") {
      out.all = true;
    } else if (options && (arg == "--help" || arg == "-h")) {
      out.help = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) {
    if (out.help) return out;
    throw UsageError("no command given");
  }
  size_t used = 0;
  const CommandForm* form = formOf(words, used);
  if (!form) throw UsageError("unknown command " + words[0]);
  out.command = form->words;
  out.operands.assign(words.begin() + static_cast<long>(used), words.end());
  if (out.help) return out;
  auto count = static_cast<int>(out.operands.size());
  if (count < form->leastOperands || count > form->mostOperands)
    throw UsageError(std::string("usage: qubix-sysop ") + form->synopsis);
  if (out.all && out.command != "players") throw UsageError("--all is for players only");
  if (out.output && out.command != "bulletin") throw UsageError("-o is for bulletin only");
  if (out.json && out.command == "bulletin") throw UsageError("bulletin json is the JSON bulletin");
  return out;
}

}  // namespace qubix::sysop
