#include "platform/system_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/hot.h"

namespace qubix {
namespace {

// A signal handler can reach nothing but these.
volatile sig_atomic_t gHangUp = 0, gTerminate = 0, gInterrupt = 0, gHungUp = 0;
// Raised by the handler before it writes the wake pipe: the pipe is read only
// when a signal came, so a safe point without one makes no system call.
volatile sig_atomic_t gWoken = 0;
int gWakeRead = -1, gWakeWrite = -1;
bool gInstalled = false;

constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGINT};
struct sigaction gPrevious[3];

extern "C" void onSignal(int sig) {
  int saved = errno;
  switch (sig) {
    case SIGHUP:
      gHangUp = 1;
      gHungUp = 1;
      break;
    case SIGTERM:
      gTerminate = 1;
      break;
    default:
      gInterrupt = 1;
  }
  gWoken = 1;
  if (gWakeWrite >= 0) {
    char byte = 1;
    // A full pipe is readable already; the byte is not needed then.
    [[maybe_unused]] ssize_t ignored = ::write(gWakeWrite, &byte, 1);
  }
  errno = saved;
}

}  // namespace

SystemSignals::SystemSignals() {
  if (gInstalled) throw std::logic_error("signal handlers installed twice");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make a pipe");
  gWakeRead = fds[0];
  gWakeWrite = fds[1];
  gHangUp = 0;
  gTerminate = 0;
  gInterrupt = 0;
  gHungUp = 0;
  gWoken = 0;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  // Restarted system calls keep the rest of the program simple; a wait is
  // interrupted all the same, and the pipe wakes a wait that had not begun.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &gPrevious[i]);
  gInstalled = true;
}

SystemSignals::~SystemSignals() {
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
  int r = gWakeRead, w = gWakeWrite;
  gWakeRead = gWakeWrite = -1;
  ::close(r);
  ::close(w);
  gInstalled = false;
}

QUBIX_HOT Signal SystemSignals::pending() {
  if (gWoken) {
    // Lowered before the pipe is emptied: a signal that comes meanwhile
    // raises it again and its byte is read at the next safe point.
    gWoken = 0;
    char buf[64];
    while (::read(gWakeRead, buf, sizeof buf) > 0) {
    }
  }
  if (gHangUp) {
    gHangUp = 0;
    return Signal::HangUp;
  }
  if (gTerminate) {
    gTerminate = 0;
    return Signal::Terminate;
  }
  if (gInterrupt) {
    gInterrupt = 0;
    return Signal::Interrupt;
  }
  return Signal::None;
}

QUBIX_HOT int SystemSignals::wakeFd() const { return gWakeRead; }

QUBIX_HOT bool SystemSignals::hungUp() const { return gHungUp != 0; }

bool SystemSignals::anyPending() const { return gHangUp || gTerminate || gInterrupt; }

}  // namespace qubix
