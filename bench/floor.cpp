// Reference processes for the whole-process figures, the least a process
// can do for the same service on this machine:
//   floor echo DEVICE   echoes every byte read from a terminal device
//   floor echo-short DEVICE  the same, with the short time slices the door
//                       asks for
//   floor tick SECONDS  wakes once a second and does nothing else
//   floor view SECONDS  wakes once a second and writes a clock's few bytes
//                       to standard output (a view of a ticking clock)
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/scheduling.h"

int main(int argc, char** argv) {
  bool shortSlices = argc == 3 && std::strcmp(argv[1], "echo-short") == 0;
  if (shortSlices) qubix::askForShortTimeSlices();
  if (argc == 3 && (shortSlices || std::strcmp(argv[1], "echo") == 0)) {
    int fd = ::open(argv[2], O_RDWR | O_NOCTTY);
    if (fd < 0) return 1;
    termios modes{};
    ::tcgetattr(fd, &modes);
    ::cfmakeraw(&modes);
    ::tcsetattr(fd, TCSANOW, &modes);
    char buf[256];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, -1) < 0) continue;
      if (p.revents & POLLIN) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got <= 0) return 0;
        if (::write(fd, buf, static_cast<size_t>(got)) < 0) return 0;
      } else if (p.revents & (POLLHUP | POLLERR)) {
        return 0;
      }
    }
  }
  if (argc == 3 && std::strcmp(argv[1], "tick") == 0) {
    for (int i = 0, n = std::atoi(argv[2]); i < n; ++i) ::poll(nullptr, 0, 1000);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "view") == 0) {
    char clock[] = "\x1b[25;67H0:00\x1b[24;1H";
    for (int i = 0, n = std::atoi(argv[2]); i < n; ++i) {
      ::poll(nullptr, 0, 1000);
      clock[11] = static_cast<char>('0' + i % 6);
      clock[12] = static_cast<char>('0' + i % 10);
      if (::write(1, clock, sizeof clock - 1) < 0) return 0;
    }
    return 0;
  }
  return 2;
}
