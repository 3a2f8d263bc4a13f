// The session link over a real connection: a pseudo-terminal named on line 7
// of the node configuration, or the door's standard input and output on one.
// The caller sits on the master side.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dir_files.h"
#include "platform/serial_link.h"
#include "platform/system_clock.h"
#include "support/fakes.h"
#include "support/test_door.h"
#include "terminal/exits.h"
#include "terminal/keys.h"
#include "terminal/output.h"
#include "visit/session_link.h"

namespace qubix {
namespace {

using test::TempDir;

// Bound on how long the caller side waits for the door's bytes: it only
// keeps a broken door from hanging the test.
constexpr int kPatienceMs = 60000;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUBIX_SOURCE_DIR) + "/tests/data/dropfiles/" + name, std::ios::binary);
  std::stringstream text;
  for (std::string line; std::getline(in, line);) text << line << "\r\n";
  return text.str();
}

// A pseudo-terminal; the test keeps the door's side open too, to read its
// modes.
struct Pty {
  int master = -1, slave = -1;
  std::string slavePath;

  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slavePath = ::ptsname(master);
    slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A device as a BBS leaves it: cooked, echoing, hang-up on close.
    termios modes{};
    ::tcgetattr(slave, &modes);
    modes.c_cflag |= HUPCL;
    modes.c_lflag |= ICANON | ECHO;
    ::cfsetspeed(&modes, B2400);
    ::tcsetattr(slave, TCSANOW, &modes);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }

  termios modes() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }

  void send(const std::string& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads from the caller's side until want has come in full.
  std::string receive(const std::string& want) const {
    std::string got;
    while (got.find(want) == std::string::npos) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, kPatienceMs) <= 0) break;
      char buf[512];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
};

bool sameModes(const termios& a, const termios& b, tcflag_t ignoreControl = 0) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         (a.c_cflag & ~ignoreControl) == (b.c_cflag & ~ignoreControl) && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

bool isRaw(const termios& t) { return (t.c_lflag & (ICANON | ECHO)) == 0; }

// The door over the real link and clock; the console is the in-memory model.
struct RealDoor {
  explicit RealDoor(const TempDir& dir) : files(dir.path()) { run.session.node = 1; }
  test::FakeClock keyClock;
  test::FakeConsole console{keyClock};
  SerialLink link;
  SystemClock clock;
  DirFiles files;
  test::FakeSignals signals;
  Run run{Machine{console, link, clock, files, signals}};
};

const std::string kGreeting = "`%Welcome to Qubix" + kLineEnd;

std::string greetingBytes() { return colourSequence(15, 0) + "Welcome to Qubix\r\n"; }

void writeNode(const TempDir& dir, const std::string& fossil, const std::string& device) {
  dir.write("DOOR.SYS", fixture("DOOR.SYS"));
  dir.write("QUBIX.1", "DOOR.SYS\r\nN81\r\n0\r\n0\r\n0\r\n" + fossil + "\r\n" + device + "\r\n");
}

TEST(SessionLinkPty, RemoteSessionOnTheDeviceOfLineSeven) {
  for (const char* fossil : {"0", "1"}) {
    SCOPED_TRACE(std::string("FOSSIL flag ") + fossil);
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    const termios found = pty.modes();
    TempDir dir;
    writeNode(dir, fossil, pty.slavePath);
    RealDoor door(dir);

    std::string key;
    RunEnd end = runGuarded(door.run, [&] {
      openSession(door.run);
      ASSERT_TRUE(door.run.session.linkInUse);
      ASSERT_EQ(door.link.device(), pty.slavePath);
      termios during = pty.modes();
      EXPECT_TRUE(isRaw(during));
      EXPECT_EQ(cfgetospeed(&during), B19200);  // the speed of the drop file

      sendText(door.run, kGreeting);
      flushOutput(door.run);  // as the next wait would
      EXPECT_EQ(test::visible(pty.receive(greetingBytes())), test::visible(greetingBytes()));
      pty.send("Q");
      key = waitKey(door.run);
      flushOutput(door.run);
      EXPECT_EQ(pty.receive("Q"), "Q");  // the echo
      hangUp(door.run);
    });
    EXPECT_EQ(end.reason, EndReason::HangUp) << end.message;
    EXPECT_EQ(key, "Q");
    EXPECT_FALSE(door.link.isOpen());

    std::string report = dir.read("MODEM.1");
    EXPECT_EQ(report, std::string("JOHN DOE\r\n2\r\n") + (fossil[0] == '1' ? "6484" : "0") +
                          "\r\n8\r\n0\r\n1\r\n19200\r\n0\r\n" + fossil + "\r\n19200\r\n");

    // Given back as found, except that hang-up on close is off: closing the
    // device leaves DTR raised and the BBS keeps the call.
    termios after = pty.modes();
    EXPECT_TRUE(sameModes(after, found, HUPCL));
    EXPECT_EQ(after.c_cflag & HUPCL, 0u);
    EXPECT_NE(found.c_cflag & HUPCL, 0u);
  }
}

TEST(SessionLinkPty, DeviceThatCannotBeOpenedTakesTheErrorPath) {
  TempDir dir;
  const std::string missing = dir.file("no-such-tty");
  writeNode(dir, "0", missing);
  RealDoor door(dir);
  RunEnd end = runGuarded(door.run, [&] { openSession(door.run); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, "Cannot open " + missing);
  EXPECT_FALSE(door.link.isOpen());
}

TEST(SessionLinkPty, FossilOnAFileThatIsNoTerminalDoesNotInitialise) {
  TempDir dir;
  dir.write("not-a-tty", "");
  writeNode(dir, "1", dir.file("not-a-tty"));
  RealDoor door(dir);
  RunEnd end = runGuarded(door.run, [&] { openSession(door.run); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.message, " SYSOP: Fossil was not initialized correctly.");
  EXPECT_FALSE(door.link.isOpen());
  EXPECT_FALSE(dir.has("MODEM.1"));
}

// What the door in the child process found wrong; 0 when nothing.
enum ChildFault {
  kFine = 0,
  kNotReturned = 10,
  kNotDetached,
  kNoLink,
  kWrongKey,
  kNotHungUp,
  kStillOpen,
};

TEST(SessionLinkPty, RemoteSessionOnStandardIo) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  const termios found = pty.modes();
  TempDir dir;
  writeNode(dir, "0", "stdio");

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The BBS's way: the caller's line is the door's standard input and
    // output.
    ::dup2(pty.slave, 0);
    ::dup2(pty.slave, 1);
    ::close(pty.master);
    RealDoor door(dir);
    int fault = kFine;
    std::string key;
    RunEnd end = runGuarded(door.run, [&] {
      openSession(door.run);
      if (!door.console.detached) fault = kNotDetached;
      if (!door.run.session.linkInUse || !door.link.isOpen()) fault = kNoLink;
      sendText(door.run, kGreeting);
      key = waitKey(door.run);
      if (key != "Q") fault = kWrongKey;
      hangUp(door.run);
    });
    if (fault == kFine && end.reason == EndReason::Returned) fault = kNotReturned;
    if (fault == kFine && end.reason != EndReason::HangUp) fault = kNotHungUp;
    if (fault == kFine && door.link.isOpen()) fault = kStillOpen;
    ::_exit(fault);
  }

  std::string greeting = pty.receive(greetingBytes());
  EXPECT_EQ(test::visible(greeting), test::visible(greetingBytes()));
  EXPECT_TRUE(isRaw(pty.modes()));
  pty.send("Q");
  EXPECT_EQ(pty.receive("Q"), "Q");

  int status = 0;
  pid_t done = 0;
  for (int waited = 0; waited < kPatienceMs && done == 0; waited += 10) {
    done = ::waitpid(child, &status, WNOHANG);
    if (done == 0) ::usleep(10000);
  }
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the door on standard I/O did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kFine);
  // The BBS's line is given back exactly, hang-up on close included.
  EXPECT_TRUE(sameModes(pty.modes(), found));
  EXPECT_EQ(dir.read("MODEM.1"),
            "JOHN DOE\r\n2\r\n0\r\n8\r\n0\r\n1\r\n19200\r\n0\r\n0\r\n19200\r\n");
}

}  // namespace
}  // namespace qubix
