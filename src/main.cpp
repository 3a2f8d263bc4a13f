// The door's entry point: the machine is wired here, and here alone the
// process ends. Every end of a run arrives as a RunEnd.

#include <signal.h>
#include <unistd.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/dir_files.h"
#include "platform/serial_link.h"
#include "platform/system_clock.h"
#include "platform/system_signals.h"
#include "platform/terminal_console.h"
#include "terminal/exits.h"
#include "terminal/output.h"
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

  // The signal handlers come first: the terminal view leaves signals that
  // already have a handler alone.
  SystemSignals signals;
  SystemClock clock;
  // Nothing is drawn on standard output before the node configuration tells
  // whether it is the caller's line.
  TerminalConsole console(0, 1, TerminalConsole::ViewStart::OnAttach);
  SerialLink link([&signals] { return signals.hungUp(); },
                  [&signals] { return signals.anyPending(); });
  DirFiles files(".", [&signals] { return signals.anyPending(); });
  Run run(Machine{console, link, clock, files, signals});

  std::vector<std::string> args(argv + 1, argv + argc);
  RunEnd end{1, "error", ""};
  try {
    end = runGuarded(run, [&] { runDoor(run, commandTail(args)); });
    if (end.status < 0) end = RunEnd{0, "end", ""};
  } catch (const std::exception& e) {
    // Nothing should get here; the caller's line is still given back.
    end = RunEnd{1, "error", std::string("Qubix stopped: ") + e.what()};
  } catch (const RunEnd& e) {
    end = e;
  }
  try {
    flushOutput(run);
    if (run.session.linkInUse) link.closeLink();
    run.session.linkInUse = false;
    console.refresh();
  } catch (...) {
  }
  console.restore();
  if (!end.message.empty()) writeError(end.message);
  return end.status;
}
