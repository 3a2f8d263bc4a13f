#pragma once
// How the tests start a program of the build (the door, a tool): directly in
// a native build, under the emulator in a cross build. The test run names the
// emulator and its arguments in QUBIX_EMULATOR, words parted by spaces, so the
// same test runs native or emulated.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace qubix::test {

// The argument list that runs program: the emulator's words, then program.
inline std::vector<std::string> programCommand(const std::string& program) {
  std::vector<std::string> words;
  if (const char* emulator = std::getenv("QUBIX_EMULATOR")) {
    std::istringstream in(emulator);
    for (std::string word; in >> word;) words.push_back(word);
  }
  words.push_back(program);
  return words;
}

// The same as the start of a shell command line (for popen and system), each
// word quoted.
inline std::string programShellCommand(const std::string& program) {
  std::string line;
  for (const std::string& word : programCommand(program)) {
    if (!line.empty()) line += ' ';
    line += '\'';
    for (char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += '\'';
  }
  return line;
}

// Runs program with args (words for the shell) and leaves what it wrote to
// standard output and standard error in out; returns its exit status, or -1
// when it could not be run or did not exit.
inline int runProgram(const std::string& program, const std::string& args, std::string& out) {
  std::string command = programShellCommand(program) + " " + args + " 2>&1";
  out.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qubix::test
