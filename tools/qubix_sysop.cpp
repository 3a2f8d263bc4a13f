// qubix-sysop: the sysop's tool for a door folder, safe while doors play in
// it: players, their progress, the wall and the high scores kept by hand,
// and bulletins of the board for the BBS and its web page.
//
//   qubix-sysop [-d FOLDER] COMMAND [ARGUMENTS] [--json]
//
// Exit status: 0 done, 1 bad input or a file that cannot be read or
// written (nothing has been changed then), 2 a usage error.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/dir_files.h"
#include "platform/files.h"
#include "sysop_bulletin.h"
#include "sysop_command_line.h"
#include "sysop_commands.h"
#include "sysop_folder.h"

namespace {

using namespace qubix;
using namespace qubix::sysop;

// The bulletin to standard output or into FILE, replaced at once: a new
// file in FILE's folder renamed over it, as the door replaces its files.
void writeBulletin(const Invocation& call, DoorFolder& folder) {
  std::optional<BulletinFormat> format = bulletinFormat(call.operands[0]);
  if (!format) throw UsageError("no bulletin format " + call.operands[0] + " (ans, txt, html or json)");
  std::string bytes = renderBulletin(readSummary(folder), *format);
  if (!call.output) {
    std::cout << bytes << std::flush;
    return;
  }
  const std::string& path = *call.output;
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) throw SysopError("-o " + path + " names a folder, not a file");
  DirFiles(dir).writeFile(name, bytes);
}

int run(const std::vector<std::string>& args) {
  Invocation call = parseCommandLine(args);
  if (call.help) {
    std::cout << (call.command.empty() ? helpText() : commandHelp(call.command));
    return 0;
  }
  DoorFolder folder(call.folder);
  if (call.command == "bulletin") {
    writeBulletin(call, folder);
    return 0;
  }
  Shown shown = !call.json && ::isatty(1) ? Shown::Terminal : Shown::Plain;
  std::cout << runCommand(call, folder, shown) << std::flush;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << "qubix-sysop: " << e.what() << "\n" << usageText();
    return 2;
  } catch (const SysopError& e) {
    std::cerr << "qubix-sysop: " << e.what() << "\n";
    return 1;
  } catch (const FileError& e) {
    std::cerr << "qubix-sysop: " << e.what() << "\n";
    return 1;
  }
}
