#pragma once
// The caller's connection over a terminal device (a serial port, a USB serial
// adapter, a pseudo-terminal) driven with termios, or over the door's standard
// input and output when the device is "STDIO".

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/hot.h"
#include "platform/link.h"
#include "platform/tty_modes.h"

namespace qubix {

class SerialLink : public Link {
 public:
  // hungUp reports a SIGHUP received by the process: it counts as a lost
  // carrier. ending reports that the run is being ended (a signal waits for
  // the next safe point): a send held by flow control gives up. Either may be
  // empty.
  explicit SerialLink(std::function<bool()> hungUp = {}, std::function<bool()> ending = {});
  ~SerialLink() override;
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  bool openLink(LinkSettings& settings) override;
  void closeLink() override;
  void purgeInput() override;
  bool dataWaiting() override;
  bool inputBuffered() const override { return buffered() > 0; }
  std::uint8_t readByte() override;
  void sendString(const std::string& bytes) override;
  // Asking polls the descriptors for a hang-up and reads the carrier-detect
  // line; what is known is a failed read or write, a SIGHUP, or what the
  // last question found. A hang-up wakes a wait on the one descriptor used
  // both ways when there is no carrier-detect line to read.
  QUBIX_HOT bool carrierLost(CarrierCheck check) override;
  void setAbortMode(int mode) override { abortMode_ = mode; }
  QUBIX_HOT int inputFd() const override { return inFd_; }
  bool onStandardIo(const std::string& device) const override;

  bool isOpen() const { return inFd_ >= 0; }
  // The device path in use ("STDIO" for standard input and output).
  const std::string& device() const { return path_; }
  // Received bytes held in memory, not yet read.
  std::size_t buffered() const { return input_.size() - inputHead_; }

  // A send held (by the caller's XOFF or a line that takes nothing) for this
  // long, in seconds, counts as a dropped line: otherwise a caller could
  // hold the node past every limit. The default is the idle limit.
  void setHoldLimit(double seconds) { holdLimit_ = seconds; }

  // Received bytes kept in memory at most; past it they wait in the line's
  // own buffer, where its flow control holds the caller back.
  static constexpr std::size_t kInputLimit = 64 * 1024;

 private:
  bool askCarrier();
  QUBIX_HOT bool carrierKnownLost();
  QUBIX_HOT bool hangUpWakesInputWait() const { return inFd_ >= 0 && in_.fd == out_.fd && !modemLines_; }
  double holdLimit_ = 120.0;
  struct End {
    int fd = -1;
    bool own = false;           // a description of our own, closed on close
    bool socket = false;        // read and written with recv and send
    int sharedFlags = -1;       // flags to put back on a shared description
  };
  bool openDevice(LinkSettings& settings);
  bool openStdio(const LinkSettings& settings);
  bool openHandle(const LinkSettings& settings);
  bool takeTerminal(int fd, const LinkSettings& settings, bool setFormat);
  static bool openEnd(End& end, int stdFd, int access);
  void pull();
  bool waitForRoom();
  void drainOutput();

  std::function<bool()> hungUp_, ending_;
  std::string path_;
  End in_, out_;
  int inFd_ = -1;              // in_.fd while open
  int modesFd_ = -1;           // the terminal whose modes were changed
  termios foundModes_{};
  tty::KernelModes foundKernelModes_;
  bool modemLines_ = false;    // the device reports DCD
  bool stdio_ = false;
  bool lost_ = false;
  int abortMode_ = 0;
  std::string input_;          // received, not yet read, from inputHead_ on
  std::size_t inputHead_ = 0;
};

// Pure parts of the link, exposed for tests.
namespace serial {

// The device for the settings: the given path, or /dev/ttyS<port-1>.
std::string devicePath(const LinkSettings& settings);
// The device names standard input and output ("STDIO" in any case).
bool isStdio(const std::string& device);
// The device at path is the terminal that fd is on (/dev/tty: fd's terminal
// is the door's controlling terminal).
bool isTerminalOf(const std::string& path, int fd);
// The terminal modes of an open link, made from the modes the device had.
// setFormat: speed, data bits, parity and stop bits from the settings; the
// flow control is the settings' xonXoff and rtsCts.
termios linkModes(const termios& found, const LinkSettings& settings, bool setFormat);

}  // namespace serial
}  // namespace qubix
