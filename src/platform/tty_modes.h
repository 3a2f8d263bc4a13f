#pragma once
// A terminal's modes as the kernel holds them, speeds of any value included.
// The C library's termios knows only the fixed speed constants; these use the
// kernel's own form so that a modem speed such as 28800 can be set and a port
// is given back exactly as it was found.

#include <array>
#include <cstdint>

namespace qubix::tty {

struct KernelModes {
  alignas(8) std::array<unsigned char, 64> bytes{};
  bool valid = false;
};

bool save(int fd, KernelModes& modes);
// Puts the modes back; with keepLineUp the hang-up-on-close flag is cleared,
// so closing the device leaves DTR raised.
bool restore(int fd, const KernelModes& modes, bool keepLineUp);
// Sets input and output speed to any number of bits a second.
bool setSpeed(int fd, std::uint32_t speed);
// The output speed in bits a second, or -1.
long speed(int fd);

}  // namespace qubix::tty
