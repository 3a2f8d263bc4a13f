// Kept apart from every file that includes <termios.h>: the kernel's
// <asm/termbits.h> defines a struct termios of its own.
#include "platform/tty_modes.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cstring>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace qubix::tty {

static_assert(sizeof(termios2) <= sizeof(KernelModes{}.bytes));

bool save(int fd, KernelModes& modes) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return modes.valid = false;
  std::memcpy(modes.bytes.data(), &t, sizeof t);
  return modes.valid = true;
}

bool restore(int fd, const KernelModes& modes, bool keepLineUp) {
  if (!modes.valid) return false;
  termios2 t{};
  std::memcpy(&t, modes.bytes.data(), sizeof t);
  if (keepLineUp) t.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  return ::ioctl(fd, TCSETS2, &t) == 0;
}

bool setSpeed(int fd, std::uint32_t bits) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = bits;
  t.c_ospeed = bits;
  return ::ioctl(fd, TCSETS2, &t) == 0;
}

long speed(int fd) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return -1;
  return static_cast<long>(t.c_ospeed);
}

}  // namespace qubix::tty
