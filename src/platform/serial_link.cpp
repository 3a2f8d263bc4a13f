#include "platform/serial_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/ascii.h"
#include "platform/hot.h"

namespace qubix {
namespace serial {
namespace {

struct SpeedCode {
  std::int32_t bits;
  speed_t code;
};

constexpr SpeedCode kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

// The fixed speed constant of a speed, or B0 when it has none.
speed_t speedCode(std::int32_t bits) {
  for (const SpeedCode& s : kSpeeds)
    if (s.bits == bits) return s.code;
  return B0;
}

}  // namespace

bool isTerminalOf(const std::string& path, int fd) {
  if (path.empty() || path.find('\0') != std::string::npos || ::isatty(fd) != 1) return false;
  struct stat named {}, actual {};
  if (::stat(path.c_str(), &named) != 0 || !S_ISCHR(named.st_mode)) return false;
  // /dev/tty stands for the controlling terminal, whichever that is.
  if (named.st_rdev == makedev(5, 0)) return ::tcgetsid(fd) != -1;
  return ::fstat(fd, &actual) == 0 && S_ISCHR(actual.st_mode) && actual.st_rdev == named.st_rdev;
}

std::string devicePath(const LinkSettings& settings) {
  std::string device = trimmedDevice(settings.device);
  if (!device.empty()) return device;
  return "/dev/ttyS" + std::to_string(std::max(settings.port, 1) - 1);
}

bool isStdio(const std::string& device) {
  return upperCase(trimmedDevice(device)) == "STDIO";
}

termios linkModes(const termios& found, const LinkSettings& settings, bool setFormat) {
  termios t = found;
  // Raw: every byte passes both ways unchanged, no signals, no echo. The line
  // format (size, parity, stop bits) stays as found unless it is set.
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                      ICRNL | IXON | IXOFF | IXANY | IMAXBEL | IUCLC);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ECHOE | ECHOK | ECHOCTL | ECHOKE |
                                      ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD;
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  if (setFormat) {
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= settings.dataBits == 7 ? CS7 : CS8;
    if (settings.parity == 1) t.c_cflag |= PARENB | PARODD;
    if (settings.parity == 2) t.c_cflag |= PARENB;
    if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
    speed_t code = speedCode(settings.speed);
    if (code != B0) {
      ::cfsetispeed(&t, code);
      ::cfsetospeed(&t, code);
    }
  }
  if (settings.xonXoff) {
    // The line itself obeys the caller's XON and XOFF and keeps them out of
    // the input, and holds the caller back when its input buffer fills.
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 17;
    t.c_cc[VSTOP] = 19;
  }
  if (settings.rtsCts) t.c_cflag |= CRTSCTS;
  // A read returns what is there: no data is EAGAIN on the non-blocking
  // descriptor, so a read of 0 bytes means the line has hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace serial

namespace {

double monotonicNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

bool isSocket(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// A socket that carries a caller: a stream connected to its other end. A
// listening socket, a datagram socket or one never connected has no caller.
bool isConnectedStream(int fd) {
  int type = 0, listening = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
  size = sizeof listening;
  if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening != 0)
    return false;
  sockaddr_storage peer{};
  size = sizeof peer;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0;
}

}  // namespace

SerialLink::SerialLink(std::function<bool()> hungUp, std::function<bool()> ending)
    : hungUp_(std::move(hungUp)), ending_(std::move(ending)) {}

SerialLink::~SerialLink() { closeLink(); }

bool SerialLink::openLink(LinkSettings& settings) {
  closeLink();
  lost_ = false;
  abortMode_ = 0;
  input_.clear();
  inputHead_ = 0;
  settings.terminal = false;
  // No modem link below port 1: nothing is opened and every other operation
  // does nothing.
  if (settings.port <= 0) return true;
  bool opened = settings.handle >= 0                 ? openHandle(settings)
                : onStandardIo(settings.device) ? openStdio(settings)
                                                     : openDevice(settings);
  settings.terminal = opened && modesFd_ >= 0;
  return opened;
}

bool SerialLink::onStandardIo(const std::string& device) const {
  std::string path = trimmedDevice(device);
  return serial::isStdio(path) || serial::isTerminalOf(path, 0) || serial::isTerminalOf(path, 1);
}

bool SerialLink::openDevice(LinkSettings& settings) {
  path_ = serial::devicePath(settings);
  int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios found{};
  if (::tcgetattr(fd, &found) != 0) {
    ::close(fd);
    return false;
  }
  in_ = End{fd, true, false, -1};
  out_ = End{fd, false, false, -1};
  inFd_ = fd;
  if (!takeTerminal(fd, settings, settings.speed != 0)) {
    closeLink();
    return false;
  }
  int lines = 0;
  modemLines_ = ::ioctl(fd, TIOCMGET, &lines) == 0;
  int raise = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &raise);  // a pseudo-terminal has no modem lines
  return true;
}

bool SerialLink::takeTerminal(int fd, const LinkSettings& settings, bool setFormat) {
  if (::tcgetattr(fd, &foundModes_) != 0) return false;
  tty::save(fd, foundKernelModes_);
  modesFd_ = fd;
  termios modes = serial::linkModes(foundModes_, settings, setFormat);
  if (::tcsetattr(fd, TCSANOW, &modes) != 0) return false;
  if (setFormat && settings.speed > 0) {
    // A speed without a fixed constant (a modem speed such as 28800) is set
    // as a number, the way a UART divisor would give it.
    if (tty::speed(fd) != settings.speed) tty::setSpeed(fd, static_cast<std::uint32_t>(settings.speed));
  }
  return true;
}

bool SerialLink::openEnd(End& end, int stdFd, int access) {
  int flags = ::fcntl(stdFd, F_GETFL);
  if (flags < 0) return false;
  // A description of our own, so that non-blocking mode does not reach the
  // BBS's; a socket cannot be opened again and is used with MSG_DONTWAIT.
  if (isSocket(stdFd)) {
    end = End{stdFd, false, true, -1};
    return true;
  }
  std::string path = "/proc/self/fd/" + std::to_string(stdFd);
  int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    end = End{fd, true, false, -1};
    return true;
  }
  end = End{stdFd, false, false, flags};
  if (!(flags & O_NONBLOCK)) ::fcntl(stdFd, F_SETFL, flags | O_NONBLOCK);
  return true;
}

bool SerialLink::openStdio(const LinkSettings& settings) {
  path_ = "STDIO";
  stdio_ = true;
  if (!openEnd(in_, 0, O_RDONLY) || !openEnd(out_, 1, O_WRONLY)) {
    closeLink();
    return false;
  }
  inFd_ = in_.fd;
  // The caller's terminal in raw mode; its speed and format are the BBS's.
  if (::isatty(in_.fd)) takeTerminal(in_.fd, settings, false);
  return true;
}

bool SerialLink::openHandle(const LinkSettings& settings) {
  int fd = settings.handle;
  if (isSocket(fd) ? !isConnectedStream(fd) : ::isatty(fd) != 1) return false;
  path_ = descriptorPath(fd);
  // The BBS's, as standard I/O is: given back as found, never closed.
  stdio_ = true;
  if (!openEnd(in_, fd, O_RDWR)) {
    closeLink();
    return false;
  }
  out_ = in_;
  out_.own = false;
  out_.sharedFlags = -1;
  inFd_ = in_.fd;
  if (!in_.socket) takeTerminal(in_.fd, settings, false);
  return true;
}

void SerialLink::drainOutput() {
  if (modesFd_ < 0 || stdio_) return;
  if (askCarrier()) {
    // Nobody is there to read it, and the close would wait for it.
    ::tcflush(modesFd_, TCOFLUSH);
    return;
  }
  // The farewell goes out before the port's speed and format change back;
  // a line held by flow control is not waited for long.
  double giveUp = monotonicNow() + 2.0;
  int queued = 0;
  while (::ioctl(modesFd_, TIOCOUTQ, &queued) == 0 && queued > 0 && monotonicNow() < giveUp &&
         !askCarrier())
    ::poll(nullptr, 0, 10);
  // Only what is still stuck is dropped: on a pseudo-terminal a flush would
  // also throw away what the other side has not read yet.
  if (queued > 0) ::tcflush(modesFd_, TCOFLUSH);
}

void SerialLink::closeLink() {
  if (in_.fd < 0 && out_.fd < 0) return;
  drainOutput();
  if (modesFd_ >= 0) {
    // Given back as found, except that a device keeps DTR raised when it is
    // closed, so the BBS keeps the call.
    if (!tty::restore(modesFd_, foundKernelModes_, !stdio_)) {
      if (!stdio_) foundModes_.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
      ::tcsetattr(modesFd_, TCSANOW, &foundModes_);
    }
  }
  for (End* end : {&out_, &in_}) {
    if (end->sharedFlags >= 0) ::fcntl(end->fd, F_SETFL, end->sharedFlags);
    if (end->own) ::close(end->fd);
    *end = End{};
  }
  inFd_ = -1;
  modesFd_ = -1;
  foundKernelModes_ = tty::KernelModes{};
  modemLines_ = false;
  stdio_ = false;
  input_.clear();
  inputHead_ = 0;
}

QUBIX_HOT void SerialLink::pull() {
  if (in_.fd < 0 || lost_) return;
  char buf[4096];
  while (buffered() < kInputLimit) {
    size_t room = std::min(sizeof buf, kInputLimit - buffered());
    ssize_t got = in_.socket ? ::recv(in_.fd, buf, room, MSG_DONTWAIT) : ::read(in_.fd, buf, room);
    if (got > 0) {
      if (inputHead_ > 0 && inputHead_ >= input_.size() / 2) {
        input_.erase(0, inputHead_);
        inputHead_ = 0;
      }
      input_.append(buf, static_cast<size_t>(got));
      if (static_cast<size_t>(got) < room) return;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    lost_ = true;  // end of file, hang-up or an I/O error: the caller is gone
    return;
  }
}

void SerialLink::purgeInput() {
  if (in_.fd < 0) return;
  input_.clear();
  inputHead_ = 0;
  if (modesFd_ == in_.fd) ::tcflush(in_.fd, TCIFLUSH);
  // What else is waiting is read and dropped; a flood is not chased for ever.
  for (int turn = 0; turn < 16 && !lost_; ++turn) {
    pull();
    bool more = buffered() == kInputLimit;
    input_.clear();
    inputHead_ = 0;
    if (!more) break;
  }
}

QUBIX_HOT bool SerialLink::dataWaiting() {
  if (in_.fd < 0) return false;
  if (abortMode_ == 2 && carrierKnownLost()) return false;
  if (buffered() == 0) pull();
  return buffered() > 0;
}

std::uint8_t SerialLink::readByte() {
  if (!dataWaiting()) return 0;
  auto byte = static_cast<std::uint8_t>(input_[inputHead_++]);
  if (inputHead_ == input_.size()) {
    input_.clear();
    inputHead_ = 0;
  }
  return byte;
}

QUBIX_HOT bool SerialLink::carrierKnownLost() {
  if (in_.fd < 0) return false;
  if (!lost_ && hungUp_ && hungUp_()) lost_ = true;
  return lost_;
}

QUBIX_HOT bool SerialLink::carrierLost(CarrierCheck check) {
  if (check == CarrierCheck::Known || (check == CarrierCheck::AskUnlessWaitWakes && hangUpWakesInputWait()))
    return carrierKnownLost();
  return askCarrier();
}

bool SerialLink::askCarrier() {
  if (carrierKnownLost() || in_.fd < 0) return lost_;
  pollfd fds[2] = {{in_.fd, 0, 0}, {out_.fd, 0, 0}};
  int count = out_.fd == in_.fd ? 1 : 2;
  if (::poll(fds, count, 0) > 0) {
    for (int i = 0; i < count; ++i)
      if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) lost_ = true;
  }
  int lines = 0;
  if (!lost_ && modemLines_ && ::ioctl(modesFd_, TIOCMGET, &lines) == 0 && !(lines & TIOCM_CAR))
    lost_ = true;
  return lost_;
}

bool SerialLink::waitForRoom() {
  if (askCarrier() || (ending_ && ending_())) return false;
  pollfd fds[2] = {{out_.fd, POLLOUT, 0}, {in_.fd, POLLIN, 0}};
  // While the caller's side cannot take more, what the caller sends is taken
  // in, so none of it is lost; not when the buffer is full, or the wait would
  // never sleep.
  bool readToo = buffered() < kInputLimit;
  int count = 1;
  if (readToo && in_.fd == out_.fd)
    fds[0].events |= POLLIN;
  else if (readToo)
    count = 2;
  // Bounded, so a carrier that drops without a hang-up (DCD low) is seen.
  int ready = ::poll(fds, count, 100);
  if (ready > 0) {
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents & POLLIN) pull();
      if (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL)) lost_ = true;
    }
  }
  return !askCarrier();
}

void SerialLink::sendString(const std::string& bytes) {
  if (out_.fd < 0 || bytes.empty()) return;
  if (abortMode_ == 2 && carrierKnownLost()) return;
  size_t done = 0;
  double heldSince = -1;
  while (done < bytes.size()) {
    const char* from = bytes.data() + done;
    size_t size = bytes.size() - done;
    ssize_t put = out_.socket ? ::send(out_.fd, from, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                              : ::write(out_.fd, from, size);
    if (put > 0) {
      done += static_cast<size_t>(put);
      heldSince = -1;
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Held by a full line or by flow control: wait, but never for a caller
      // who is gone.
      if (heldSince < 0) heldSince = monotonicNow();
      if (monotonicNow() - heldSince >= holdLimit_) {
        lost_ = true;  // held as long as the idle limit: the line is gone
        return;
      }
      if (!waitForRoom()) return;
      continue;
    }
    lost_ = true;  // EIO, EPIPE: the other side has hung up
    return;
  }
}

}  // namespace qubix
