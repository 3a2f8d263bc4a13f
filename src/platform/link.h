#pragma once
// The caller's connection: the modem link operations over a terminal device
// or the door's standard input and output.

#include <cstdint>
#include <string>

#include "platform/hot.h"

namespace qubix {

struct LinkSettings {
  int port = 0;           // below 1: no modem link, nothing opened
  int irq = 0;            // the IRQ, or the FOSSIL driver's answer
  int dataBits = 8;
  int parity = 0;         // 0 none, 1 odd, 2 even
  int stopBits = 1;
  std::int32_t speed = 0; // 0: keep the device's speed and format
  bool utf8 = false;      // the caller's terminal speaks UTF-8, not code page 437
  int flowControl = 0;    // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
  bool xonXoff = false;   // the flow control the code means on this line
  bool rtsCts = false;
  int fossil = 0;
  std::string device;     // path, "STDIO", or "" for /dev/ttyS<port-1>
  // A descriptor inherited from the BBS that is the caller's line (a socket
  // or a terminal), in place of the device; -1 for none.
  int handle = -1;
  bool telnet = false;    // the line speaks telnet
  bool terminal = false;  // out: the line came up as a terminal set to raw
};

// A path that names a descriptor the door inherited.
inline std::string descriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// How a carrier question is answered.
enum class CarrierCheck {
  // What the link already knows, without asking the line: a read or write
  // that failed, a hang-up signal, the last answer the line gave. The check
  // made for every character.
  Known,
  // The line is asked (hang-up or error on the descriptors, the
  // carrier-detect line, a hang-up signal) and the link keeps what it finds.
  // Made once per wait, not per character.
  Ask,
  // Made before a wait that watches inputFd(): the line is asked unless its
  // hang-up wakes that wait by itself (its descriptor reports it) and nothing
  // else tells of a lost carrier; then what the link already knows.
  AskUnlessWaitWakes,
};

class Link {
 public:
  virtual ~Link() = default;
  // Opens the link; says in settings.terminal whether the line is a
  // terminal it set to raw. Returns false when the line cannot be opened.
  virtual bool openLink(LinkSettings& settings) = 0;
  virtual void closeLink() = 0;
  virtual void purgeInput() = 0;
  virtual bool dataWaiting() = 0;
  virtual std::uint8_t readByte() = 0;  // 0 when none
  // Input read from the line already and not yet taken: what dataWaiting()
  // would find without asking the line.
  virtual bool inputBuffered() const { return false; }
  // One send: the bytes go to the line in as few writes as it takes.
  virtual void sendString(const std::string& bytes) = 0;
  // Whether the carrier is lost, found as the check allows (see CarrierCheck).
  virtual bool carrierLost(CarrierCheck check) = 0;
  virtual void setAbortMode(int mode) = 0;
  // Descriptor to sleep on for input; -1 when closed.
  virtual int inputFd() const = 0;
  // The device is the door's standard input and output: the word STDIO (any
  // case), or the very terminal that standard input or output is.
  virtual bool onStandardIo(const std::string& device) const = 0;
};

// A link laid over another, the line: every operation is the line's own
// until a link over it overrides it (telnet, the caller's character set).
class LinkOver : public Link {
 public:
  explicit LinkOver(Link& line) : line_(line) {}
  bool openLink(LinkSettings& settings) override { return line_.openLink(settings); }
  void closeLink() override { line_.closeLink(); }
  void purgeInput() override { line_.purgeInput(); }
  QUBIX_HOT bool dataWaiting() override { return line_.dataWaiting(); }
  std::uint8_t readByte() override { return line_.readByte(); }
  bool inputBuffered() const override { return line_.inputBuffered(); }
  void sendString(const std::string& bytes) override { line_.sendString(bytes); }
  QUBIX_HOT bool carrierLost(CarrierCheck check) override { return line_.carrierLost(check); }
  void setAbortMode(int mode) override { line_.setAbortMode(mode); }
  QUBIX_HOT int inputFd() const override { return line_.inputFd(); }
  bool onStandardIo(const std::string& device) const override { return line_.onStandardIo(device); }

 protected:
  Link& line_;
};

}  // namespace qubix
