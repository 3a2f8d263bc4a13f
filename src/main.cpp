// The door's entry point: the machine is wired here, and here alone the
// process ends. Every end of a run arrives as a RunEnd.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dir_files.h"
#include "platform/scheduling.h"
#include "platform/serial_link.h"
#include "platform/system_clock.h"
#include "platform/system_signals.h"
#include "platform/terminal_console.h"
#include "terminal/exits.h"
#include "terminal/telnet_link.h"
#include "terminal/utf8_link.h"
#include "visit/command_line.h"
#include "visit/main_flow.h"

namespace {

void writeError(const std::string& message) {
  std::string line = message + "\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t put = ::write(2, line.data() + done, line.size() - done);
    if (put > 0)
      done += static_cast<size_t>(put);
    else if (!(put < 0 && errno == EINTR))
      return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qubix;
  // A failed write to a closed connection is a lost carrier, not a death.
  ::signal(SIGPIPE, SIG_IGN);
  // Each key is answered in a few microseconds of work: short slices let the
  // scheduler run the door at once and leave it be until it sleeps again.
  askForShortTimeSlices();

  // The signal handlers come first: the terminal view leaves signals that
  // already have a handler alone.
  SystemSignals signals;
  SystemClock clock;
  // Nothing is drawn on standard output before the node configuration tells
  // whether it is the caller's line.
  TerminalConsole console(0, 1, TerminalConsole::ViewStart::OnAttach);
  SerialLink line([&signals] { return signals.hungUp(); },
                  [&signals] { return signals.anyPending(); });
  // Telnet on the line when it is the caller's socket, and over it the
  // caller's character set as the node configuration names it.
  TelnetLink link(line);
  Utf8Link callerLine(link);
  DirFiles files(".", [&signals] { return signals.anyPending(); });
  Run run(Machine{console, callerLine, clock, files, signals});

  std::vector<std::string> args(argv + 1, argv + argc);
  return runToEnd(run, [&] { runDoor(run, commandTail(args)); }, writeError);
}
