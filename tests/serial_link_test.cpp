// The serial link against a real pseudo-terminal: the test holds the master
// side as the caller's modem, the link opens the slave by its path.

#include "platform/serial_link.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "core/fossil.h"
#include "platform/system_clock.h"
#include "platform/tty_modes.h"
#include "platform_pty.h"
#include "support/test_door.h"

namespace qubix {
namespace {

using test::Pty;
using namespace std::chrono_literals;

LinkSettings onDevice(const std::string& path, int flow = 0, std::int32_t speed = 0) {
  LinkSettings s;
  s.port = 1;
  s.device = path;
  s.flowControl = flow;
  LineFlow lineFlow = flowFor(flow, 0);
  s.xonXoff = lineFlow.xonXoff;
  s.rtsCts = lineFlow.rtsCts;
  s.speed = speed;
  return s;
}

// Everything the link has received, waiting on its descriptor until want
// bytes are there or the time is up.
std::string receive(SerialLink& link, size_t want, int timeoutMs = 60000) {
  std::string got;
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.size() < want && std::chrono::steady_clock::now() < giveUp) {
    while (link.dataWaiting()) got += static_cast<char>(link.readByte());
    if (got.size() >= want) break;
    pollfd fd{link.inputFd(), POLLIN, 0};
    ::poll(&fd, 1, 50);
  }
  return got;
}

// One received byte, waiting for it as a wait loop of the door would.
std::string receiveOne(SerialLink& link, int timeoutMs = 60000) {
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!link.dataWaiting() && std::chrono::steady_clock::now() < giveUp) {
    pollfd fd{link.inputFd(), POLLIN, 0};
    ::poll(&fd, 1, 50);
  }
  if (!link.dataWaiting()) return "";
  return std::string(1, static_cast<char>(link.readByte()));
}

// Reads, as the door's waits would, until a read finds the line gone (or a
// minute passes).
bool readsUntilLost(SerialLink& link) {
  auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (!link.carrierLost(CarrierCheck::Known) && std::chrono::steady_clock::now() < giveUp) {
    while (link.dataWaiting()) link.readByte();
    pollfd fd{link.inputFd(), POLLIN, 0};
    ::poll(&fd, 1, 50);
  }
  return link.carrierLost(CarrierCheck::Known);
}

// Runs a send on its own thread; the test fails instead of hanging when the
// send never returns.
template <typename F>
bool finishes(F&& body, std::chrono::seconds limit = 60s) {
  auto done = std::async(std::launch::async, std::forward<F>(body));
  return done.wait_for(limit) == std::future_status::ready;
}

TEST(SerialLink, CarriesBytesBothWaysUnchanged) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path());
  ASSERT_TRUE(link.openLink(s));
  EXPECT_EQ(link.device(), pty.path());
  // Raw both ways: CR, LF, Ctrl+C, DEL and high bytes pass untouched.
  const std::string in = std::string("ab\r\n\x03\x7f\xe9\xff", 8);
  pty.type(in);
  EXPECT_EQ(receive(link, in.size()), in);
  const std::string out = std::string("x\ny\r\n\x1b[2J\x00\xdb", 11);
  link.sendString(out);
  EXPECT_EQ(pty.readMaster(out.size()), out);
  EXPECT_FALSE(link.carrierLost(CarrierCheck::Ask));
}

TEST(SerialLink, ReadByteGivesZeroWhenNothingWaits) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path());
  ASSERT_TRUE(link.openLink(s));
  EXPECT_FALSE(link.dataWaiting());
  EXPECT_EQ(link.readByte(), 0);
  pty.type("Q");
  EXPECT_EQ(receive(link, 1), "Q");
  EXPECT_EQ(link.readByte(), 0);
}

// What the link has read from the line and not yet given out is known
// without a further read; what is still in the line is not counted.
TEST(SerialLink, BufferedInputIsWhatWasReadAndNotYetTaken) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path());
  ASSERT_TRUE(link.openLink(s));
  pty.type("ab");
  std::this_thread::sleep_for(50ms);  // both bytes are in the line
  EXPECT_FALSE(link.inputBuffered()) << "not read yet";
  ASSERT_TRUE(link.dataWaiting());
  EXPECT_TRUE(link.inputBuffered());
  EXPECT_EQ(link.readByte(), 'a');
  EXPECT_TRUE(link.inputBuffered()) << "b came with a";
  EXPECT_EQ(link.readByte(), 'b');
  EXPECT_FALSE(link.inputBuffered());
}

struct FlowCase {
  int code;
  int fossil;
  bool xonXoff;
  bool rtsCts;
};

class FlowControl : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowControl, CodeMapsToTheLineAndKeepsXonXoffOutOfTheInput) {
  const FlowCase& c = GetParam();
  LineFlow flow = flowFor(c.code, c.fossil);
  EXPECT_EQ(flow.xonXoff, c.xonXoff);
  EXPECT_EQ(flow.rtsCts, c.rtsCts);

  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path(), c.code);
  s.fossil = c.fossil;
  s.xonXoff = flow.xonXoff;
  s.rtsCts = flow.rtsCts;
  ASSERT_TRUE(link.openLink(s));
  termios open = test::modesOf(pty.slave());
  EXPECT_EQ((open.c_cflag & CRTSCTS) != 0, c.rtsCts);
  pty.type("a\x13" "b\x11" "c");
  std::string want = c.xonXoff ? "abc" : "a\x13" "b\x11" "c";
  EXPECT_EQ(receive(link, want.size()), want);
}

INSTANTIATE_TEST_SUITE_P(Codes, FlowControl,
                         ::testing::Values(FlowCase{0, 0, false, false},
                                           FlowCase{1, 0, true, false},
                                           FlowCase{2, 0, false, true},
                                           FlowCase{3, 0, true, true},
                                           FlowCase{7, 0, true, true},  // direct: both
                                           FlowCase{0, 1, false, false},
                                           FlowCase{1, 1, true, false},
                                           FlowCase{2, 1, false, true},
                                           FlowCase{3, 1, true, true},
                                           FlowCase{7, 1, false, false}),  // FOSSIL: none
                         [](const testing::TestParamInfo<FlowCase>& p) {
                           return "Code" + std::to_string(p.param.code) +
                                  (p.param.fossil ? "Fossil" : "Direct");
                         });

TEST(SerialLink, XoffHoldsTheOutputUntilXon) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path(), 1);
  ASSERT_TRUE(link.openLink(s));
  pty.type("\x13");
  // Let the line take the XOFF in before the send.
  ASSERT_EQ(receive(link, 1, 200), "");
  auto send = std::async(std::launch::async, [&] { link.sendString("held back"); });
  EXPECT_EQ(pty.readMaster(1, 300), "") << "sent through an XOFF";
  pty.type("\x11");
  EXPECT_EQ(pty.readMaster(9), "held back");
  EXPECT_EQ(send.wait_for(60s), std::future_status::ready);
}

TEST(SerialLink, SendHeldPastTheHoldLimitDropsTheLine) {
  Pty pty;
  SerialLink link;
  link.setHoldLimit(0.3);
  LinkSettings s = onDevice(pty.path(), 1);
  ASSERT_TRUE(link.openLink(s));
  pty.type("\x13");
  ASSERT_EQ(receive(link, 1, 200), "");
  // The caller never sends XON: the send gives up and the carrier is lost.
  auto send = std::async(std::launch::async, [&] { link.sendString(std::string(5000, 'z')); });
  bool gaveUp = send.wait_for(60s) == std::future_status::ready;
  if (!gaveUp) pty.closeMaster();  // let the held send end either way
  EXPECT_TRUE(gaveUp);
  EXPECT_TRUE(link.carrierLost(CarrierCheck::Ask));
}

TEST(SerialLink, CarrierIsLostWhenTheOtherEndCloses) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path());
  ASSERT_TRUE(link.openLink(s));
  EXPECT_FALSE(link.carrierLost(CarrierCheck::Ask));
  pty.closeMaster();
  EXPECT_TRUE(link.carrierLost(CarrierCheck::Ask));
  EXPECT_TRUE(finishes([&] { link.sendString(std::string(100000, 'x')); }));
  EXPECT_FALSE(link.dataWaiting());
  EXPECT_TRUE(link.carrierLost(CarrierCheck::Ask));  // it stays lost
}

// On a terminal used both ways a hang-up wakes a wait on the link's own
// descriptor, so the door's waits need not ask the line first; the read
// after it finds the carrier gone.
TEST(SerialLink, AHangUpWakesAWaitOnItsDescriptor) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path());
  ASSERT_TRUE(link.openLink(s));
  SystemClock clock;
  std::thread hangUp([&] {
    std::this_thread::sleep_for(50ms);
    pty.closeMaster();
  });
  double start = clock.monotonic();
  unsigned ready = clock.waitUntil({link.inputFd()}, start + 60);
  hangUp.join();
  EXPECT_LT(clock.monotonic() - start, 30) << "slept through the hang-up";
  EXPECT_EQ(ready, 1u);
  EXPECT_FALSE(link.carrierLost(CarrierCheck::AskUnlessWaitWakes)) << "asked the line before such a wait";
  EXPECT_FALSE(link.dataWaiting());
  EXPECT_TRUE(link.carrierLost(CarrierCheck::Known));
}

// The state the per-character checks read changes only when the link sees
// the loss: a write or read that fails, a SIGHUP, or a question to the line.
TEST(SerialLink, KnownCarrierStateFollowsWhatTheLinkSaw) {
  struct Case {
    const char* how;
    void (*see)(SerialLink&);
  };
  const Case cases[] = {
      {"a send fails", [](SerialLink& l) { l.sendString("x"); }},
      {"a read fails", [](SerialLink& l) { l.dataWaiting(); }},
      {"the line is asked", [](SerialLink& l) { l.carrierLost(CarrierCheck::Ask); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Pty pty;
    SerialLink link;
    LinkSettings s = onDevice(pty.path());
    ASSERT_TRUE(link.openLink(s));
    pty.closeMaster();
    EXPECT_FALSE(link.carrierLost(CarrierCheck::Known)) << "the link has not looked yet";
    c.see(link);
    EXPECT_TRUE(link.carrierLost(CarrierCheck::Known));
  }
  Pty pty;
  bool hungUp = false;
  SerialLink link([&] { return hungUp; });
  LinkSettings s = onDevice(pty.path());
  ASSERT_TRUE(link.openLink(s));
  EXPECT_FALSE(link.carrierLost(CarrierCheck::Known));
  hungUp = true;
  EXPECT_TRUE(link.carrierLost(CarrierCheck::Known)) << "a SIGHUP is known at once";
}

TEST(SerialLink, HeldSendGivesUpWhenTheCarrierGoes) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path(), 1);
  ASSERT_TRUE(link.openLink(s));
  pty.type("\x13");
  ASSERT_EQ(receive(link, 1, 200), "");
  auto send = std::async(std::launch::async, [&] { link.sendString(std::string(5000, 'y')); });
  EXPECT_EQ(send.wait_for(300ms), std::future_status::timeout) << "XOFF did not hold the send";
  pty.closeMaster();
  EXPECT_EQ(send.wait_for(60s), std::future_status::ready);
  EXPECT_TRUE(link.carrierLost(CarrierCheck::Ask));
}

TEST(SerialLink, HeldSendGivesUpWhenTheRunIsEnding) {
  Pty pty;
  std::atomic<bool> ending{false};
  SerialLink link({}, [&] { return ending.load(); });
  LinkSettings s = onDevice(pty.path(), 1);
  ASSERT_TRUE(link.openLink(s));
  pty.type("\x13");
  ASSERT_EQ(receive(link, 1, 200), "");
  auto send = std::async(std::launch::async, [&] { link.sendString(std::string(5000, 'y')); });
  EXPECT_EQ(send.wait_for(300ms), std::future_status::timeout);
  ending = true;
  EXPECT_EQ(send.wait_for(60s), std::future_status::ready);
}

TEST(SerialLink, HangUpSignalCountsAsLostCarrier) {
  Pty pty;
  bool hungUp = false;
  SerialLink link([&] { return hungUp; });
  LinkSettings s = onDevice(pty.path());
  ASSERT_TRUE(link.openLink(s));
  EXPECT_FALSE(link.carrierLost(CarrierCheck::Ask));
  hungUp = true;
  EXPECT_TRUE(link.carrierLost(CarrierCheck::Ask));
}

TEST(SerialLink, AbortModeTwoStopsReadingAfterTheCarrierIsLost) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path());
  ASSERT_TRUE(link.openLink(s));
  pty.type("xyz");
  ASSERT_EQ(receiveOne(link), "x");
  pty.closeMaster();
  ASSERT_TRUE(link.carrierLost(CarrierCheck::Ask));
  EXPECT_TRUE(link.dataWaiting()) << "mode 0 still hands out what arrived";
  link.setAbortMode(2);
  EXPECT_FALSE(link.dataWaiting());
  EXPECT_EQ(link.readByte(), 0);
}

TEST(SerialLink, GivesTheDeviceItsModesBackWithHangUpOnCloseOff) {
  Pty pty;
  termios found = test::modesOf(pty.slave());
  found.c_cflag |= HUPCL;
  found.c_lflag |= ICANON | ECHO | ISIG;
  found.c_iflag |= ICRNL;
  found.c_oflag |= OPOST | ONLCR;
  ::cfsetispeed(&found, B2400);
  ::cfsetospeed(&found, B2400);
  ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &found), 0);
  found = test::modesOf(pty.slave());

  SerialLink link;
  LinkSettings s = onDevice(pty.path(), 3, 9600);
  s.stopBits = 2;
  ASSERT_TRUE(link.openLink(s));
  // (A pseudo-terminal keeps 8 bits without parity whatever it is told.)
  termios open = test::modesOf(pty.slave());
  EXPECT_EQ(::cfgetospeed(&open), B9600);
  EXPECT_TRUE(open.c_cflag & CSTOPB);
  EXPECT_FALSE(open.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(open.c_oflag & OPOST);
  EXPECT_FALSE(open.c_iflag & ICRNL);
  EXPECT_TRUE(open.c_iflag & IXON);

  link.closeLink();
  termios after = test::modesOf(pty.slave());
  EXPECT_FALSE(after.c_cflag & HUPCL) << "closing would drop DTR";
  after.c_cflag |= HUPCL;
  EXPECT_TRUE(test::sameModes(after, found));
  link.closeLink();  // a second close does nothing
  EXPECT_FALSE(link.isOpen());
}

TEST(SerialLink, SpeedZeroKeepsTheSpeedAndFormat) {
  Pty pty;
  termios found = test::modesOf(pty.slave());
  found.c_cflag |= CSTOPB;
  ::cfsetospeed(&found, B4800);
  ::cfsetispeed(&found, B4800);
  ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &found), 0);
  SerialLink link;
  LinkSettings s = onDevice(pty.path(), 0, 0);
  s.stopBits = 1;
  ASSERT_TRUE(link.openLink(s));
  termios open = test::modesOf(pty.slave());
  EXPECT_EQ(::cfgetospeed(&open), B4800);
  EXPECT_TRUE(open.c_cflag & CSTOPB);
  EXPECT_FALSE(open.c_lflag & ICANON);
}

TEST(SerialLink, LineFormatFromTheSettings) {
  termios found{};
  found.c_cflag = CS8 | CREAD | CSTOPB | PARENB;
  ::cfsetospeed(&found, B1200);
  ::cfsetispeed(&found, B1200);
  struct Case {
    int dataBits, parity, stopBits;
    std::int32_t speed;
    tcflag_t size;
    bool parityOn, odd, twoStops;
    speed_t code;
  };
  for (const Case& c : {Case{8, 0, 1, 19200, CS8, false, false, false, B19200},
                        Case{7, 2, 1, 2400, CS7, true, false, false, B2400},
                        Case{7, 1, 2, 38400, CS7, true, true, true, B38400},
                        Case{8, 1, 1, 300, CS8, true, true, false, B300}}) {
    SCOPED_TRACE(c.speed);
    LinkSettings s;
    s.dataBits = c.dataBits;
    s.parity = c.parity;
    s.stopBits = c.stopBits;
    s.speed = c.speed;
    termios t = serial::linkModes(found, s, true);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parityOn);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
    EXPECT_EQ(::cfgetospeed(&t), c.code);
    EXPECT_EQ(::cfgetispeed(&t), c.code);
    // Kept as found when the speed is 0.
    termios kept = serial::linkModes(found, s, false);
    EXPECT_EQ(kept.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), found.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB));
    EXPECT_EQ(::cfgetospeed(&kept), B1200);
  }
}

TEST(SerialLink, ModemSpeedWithoutAConstantIsSetAsANumber) {
  Pty pty;
  // qemu-user (a cross build's test run) has no TCGETS2: it cannot tell.
  if (tty::speed(pty.slave()) < 0) GTEST_SKIP() << "this machine cannot read a line's speed (TCGETS2)";
  SerialLink link;
  LinkSettings s = onDevice(pty.path(), 0, 28800);
  ASSERT_TRUE(link.openLink(s));
  EXPECT_EQ(tty::speed(pty.slave()), 28800);
  link.closeLink();
  EXPECT_NE(tty::speed(pty.slave()), 28800);
}

struct FossilCase {
  std::int32_t speed;
  int answer;
};

class FossilInit : public ::testing::TestWithParam<FossilCase> {};

TEST_P(FossilInit, AnswersOnlyForASpeedTheDriverTakes) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path(), 0, GetParam().speed);
  s.fossil = 1;
  s.irq = 5;
  EXPECT_TRUE(link.openLink(s));
  EXPECT_TRUE(s.terminal);
  EXPECT_EQ(s.irq, 5) << "the link leaves the answer to the driver's rules";
  EXPECT_EQ(fossilAnswer(s.terminal, GetParam().speed), GetParam().answer);
  EXPECT_EQ(fossilAccepts(GetParam().speed), GetParam().answer == 0x1954);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FossilInit,
                         ::testing::Values(FossilCase{0, 0x1954}, FossilCase{300, 0x1954},
                                           FossilCase{2400, 0x1954}, FossilCase{19200, 0x1954},
                                           FossilCase{38400, 0x1954}, FossilCase{14400, 0},
                                           FossilCase{57600, 0}, FossilCase{115200, 0}),
                         [](const testing::TestParamInfo<FossilCase>& p) {
                           return "Speed" + std::to_string(p.param.speed);
                         });

TEST(SerialLink, DeviceThatCannotBeOpenedOrIsNoTerminal) {
  test::TempDir dir;
  dir.write("plain", "not a terminal");
  for (const std::string& path : {dir.file("missing"), dir.file("plain")}) {
    SCOPED_TRACE(path);
    SerialLink direct;
    LinkSettings s = onDevice(path);
    s.irq = 4;
    EXPECT_FALSE(direct.openLink(s));
    EXPECT_EQ(s.irq, 4) << "direct driving passes the IRQ back unchanged";
    SerialLink fossil;
    s.fossil = 1;
    EXPECT_FALSE(fossil.openLink(s));
    EXPECT_FALSE(s.terminal);
    EXPECT_EQ(fossilAnswer(s.terminal, s.speed), 0);
    EXPECT_FALSE(fossil.isOpen());
  }
}

TEST(SerialLink, PortZeroOpensNothing) {
  SerialLink link;
  LinkSettings s;
  s.device = "/nonexistent/device";
  EXPECT_TRUE(link.openLink(s));
  EXPECT_FALSE(link.isOpen());
  EXPECT_FALSE(link.dataWaiting());
  EXPECT_EQ(link.readByte(), 0);
  EXPECT_FALSE(link.carrierLost(CarrierCheck::Ask));
  EXPECT_EQ(link.inputFd(), -1);
  link.sendString("nowhere");
  link.purgeInput();
  link.closeLink();
}

TEST(SerialLink, PortBelowOneLeavesTheNamedDeviceAlone) {
  for (int port : {0, -1, -2, -32768}) {
    for (int fossil : {0, 1}) {
      SCOPED_TRACE("port " + std::to_string(port) + ", FOSSIL flag " + std::to_string(fossil));
      Pty pty;
      termios found = test::modesOf(pty.slave());
      SerialLink link;
      LinkSettings s = onDevice(pty.path());
      s.port = port;
      s.fossil = fossil;
      EXPECT_TRUE(link.openLink(s));
      EXPECT_FALSE(link.isOpen());
      EXPECT_EQ(link.inputFd(), -1);
      EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), found)) << "the device was taken";
      link.sendString("nowhere");
      EXPECT_EQ(pty.readMaster(1, 50), "");
    }
  }
}

TEST(SerialLink, DevicePathComesFromTheSettingsOrThePortNumber) {
  struct Case {
    int port;
    std::string device, path;
  };
  for (const Case& c : {Case{1, "", "/dev/ttyS0"}, Case{4, "", "/dev/ttyS3"},
                        Case{2, "  /dev/ttyUSB0 ", "/dev/ttyUSB0"}, Case{3, "/dev/pts/7", "/dev/pts/7"}}) {
    LinkSettings s;
    s.port = c.port;
    s.device = c.device;
    EXPECT_EQ(serial::devicePath(s), c.path) << c.port << " " << c.device;
  }
  for (const char* word : {"STDIO", "stdio", "StdIO", " STDIO "}) EXPECT_TRUE(serial::isStdio(word));
  for (const char* word : {"", "STDIN", "/dev/stdio", "STDIO1"}) EXPECT_FALSE(serial::isStdio(word));
}

TEST(SerialLink, FloodIsHeldInBoundedMemoryAndNoneIsLost) {
  Pty pty;
  SerialLink link;
  LinkSettings s = onDevice(pty.path());
  ASSERT_TRUE(link.openLink(s));
  const size_t total = SerialLink::kInputLimit * 4;
  std::string sent(total, '\0');
  for (size_t i = 0; i < total; ++i) sent[i] = static_cast<char>('a' + (i * 7) % 26);
  std::atomic<bool> wrote{false};
  std::thread writer([&] {
    pty.type(sent);
    wrote = true;
  });
  // The door draws for a while and reads nothing: the link takes in what it
  // may, and the rest stays in the line.
  for (int i = 0; i < 200; ++i) {
    link.dataWaiting();
    link.sendString("");
    EXPECT_LE(link.buffered(), SerialLink::kInputLimit);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_FALSE(wrote) << "the whole flood was taken in";
  std::string got = receive(link, total);
  writer.join();
  EXPECT_EQ(got.size(), total);
  EXPECT_TRUE(got == sent) << "bytes lost or out of order";
}

// Standard input and output replaced for one test by the given descriptors.
class StdioSwap {
 public:
  StdioSwap(int in, int out) : savedIn_(::dup(0)), savedOut_(::dup(1)) {
    std::fflush(stdout);
    ::dup2(in, 0);
    ::dup2(out, 1);
  }
  ~StdioSwap() {
    std::fflush(stdout);
    ::dup2(savedIn_, 0);
    ::dup2(savedOut_, 1);
    ::close(savedIn_);
    ::close(savedOut_);
  }

 private:
  int savedIn_, savedOut_;
};

TEST(SerialLink, StdioOverPipesUsesStandardInputAndOutput) {
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(::pipe(toDoor), 0);
  ASSERT_EQ(::pipe(fromDoor), 0);
  std::string got, arrived;
  int inFlags = 0, outFlags = 0;
  bool lostAtEof = false, stillOpen = false;
  {
    StdioSwap swap(toDoor[0], fromDoor[1]);
    SerialLink link;
    LinkSettings s = onDevice("stdio");
    ASSERT_TRUE(link.openLink(s));
    EXPECT_EQ(link.device(), "STDIO");
    (void)!::write(toDoor[1], "hi\r", 3);
    got = receive(link, 3);
    link.sendString("there\r\n");
    link.closeLink();
    // The BBS's descriptors stay open and blocking.
    stillOpen = ::fcntl(0, F_GETFD) >= 0 && ::fcntl(1, F_GETFD) >= 0;
    inFlags = ::fcntl(0, F_GETFL);
    outFlags = ::fcntl(1, F_GETFL);
    ASSERT_TRUE(link.openLink(s));
    ::close(toDoor[1]);
    toDoor[1] = -1;
    receive(link, 1, 200);
    lostAtEof = link.carrierLost(CarrierCheck::Ask);
  }
  char buf[64];
  ssize_t n = ::read(fromDoor[0], buf, sizeof buf);
  arrived.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
  EXPECT_EQ(got, "hi\r");
  EXPECT_EQ(arrived, "there\r\n");
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(inFlags & O_NONBLOCK);
  EXPECT_FALSE(outFlags & O_NONBLOCK);
  EXPECT_TRUE(lostAtEof) << "end of standard input is a lost carrier";
  for (int fd : {toDoor[0], fromDoor[0], fromDoor[1]}) ::close(fd);
}

TEST(SerialLink, StdioOnATerminalIsRawWhileOpenAndGivenBackExactly) {
  Pty pty;
  termios found = test::modesOf(pty.slave());
  found.c_cflag |= HUPCL;
  ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &found), 0);
  found = test::modesOf(pty.slave());
  termios open{}, after{};
  std::string got;
  {
    StdioSwap swap(pty.slave(), pty.slave());
    SerialLink link;
    LinkSettings s = onDevice("STDIO", 1, 2400);
    s.fossil = 1;
    ASSERT_TRUE(link.openLink(s));
    EXPECT_TRUE(s.terminal);
    EXPECT_EQ(fossilAnswer(s.terminal, s.speed), kFossilReady);
    open = test::modesOf(pty.slave());
    pty.type("ok\x13");
    got = receive(link, 2);
    link.closeLink();
    after = test::modesOf(pty.slave());
  }
  EXPECT_EQ(got, "ok");
  EXPECT_FALSE(open.c_lflag & ICANON);
  EXPECT_EQ(::cfgetospeed(&open), ::cfgetospeed(&found)) << "the BBS's speed is kept";
  EXPECT_TRUE(test::sameModes(after, found));
}

TEST(SerialLink, DeviceThatIsTheTerminalOfStandardIoIsTheStdioCase) {
  Pty pty, other;
  test::TempDir dir;
  dir.write("plain", "");
  termios found = test::modesOf(pty.slave());
  found.c_cflag |= HUPCL;
  ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &found), 0);
  found = test::modesOf(pty.slave());
  struct Case {
    std::string device;
    bool standardIo;
  };
  const Case cases[] = {
      {pty.path(), true},
      {"  " + pty.path() + "\t", true},
      {"/dev/stdout", true},
      {"/dev/stdin", true},
      {"/proc/self/fd/" + std::to_string(pty.slave()), true},
      {"STDIO\t", true},
      {"\tstdio\r", true},
      {other.path(), false},
      {"/dev/null", false},
      {dir.file("plain"), false},
      {dir.file("missing"), false},
      {"", false},
  };
  struct Seen {
    bool standardIo = false, opened = false;
    std::string device;
    termios after{};
  };
  std::vector<Seen> seen;
  {
    StdioSwap swap(pty.slave(), pty.slave());
    for (const Case& c : cases) {
      Seen got;
      SerialLink link;
      got.standardIo = link.onStandardIo(c.device);
      if (!got.standardIo) {
        seen.push_back(got);
        continue;
      }
      LinkSettings s = onDevice(c.device, 0, 2400);
      got.opened = link.openLink(s);
      got.device = link.device();
      link.closeLink();
      got.after = test::modesOf(pty.slave());
      seen.push_back(got);
    }
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("line 7 \"" + test::visible(c.device) + "\"");
    EXPECT_EQ(seen[i].standardIo, c.standardIo);
    if (!c.standardIo) continue;
    EXPECT_TRUE(seen[i].opened);
    EXPECT_EQ(seen[i].device, "STDIO");
    // The BBS's line exactly as found: its speed and hang-up on close kept.
    EXPECT_TRUE(test::sameModes(seen[i].after, found));
  }
}

TEST(SerialLink, StandardOutputOnAPipeIsNoTerminalOfStandardIo) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  Pty pty;
  bool out = true, viaStdout = true, in = false;
  {
    StdioSwap swap(pty.slave(), pipeFds[1]);
    SerialLink link;
    out = serial::isTerminalOf(pty.path(), 1);
    viaStdout = link.onStandardIo("/dev/stdout");
    in = link.onStandardIo(pty.path());
  }
  EXPECT_FALSE(out);
  EXPECT_FALSE(viaStdout) << "a pipe is no terminal";
  EXPECT_TRUE(in) << "standard input is still that terminal";
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

// ---------------------------------------------------------------------------
// A descriptor inherited from the BBS as the caller's line.

LinkSettings onHandle(int fd) {
  LinkSettings s;
  s.port = 1;
  s.handle = fd;
  s.device = "/dev/ttyS7";  // never opened while a handle is given
  return s;
}

// A connected pair of TCP sockets over loopback: the door's end, the
// caller's end.
struct TcpPair {
  int door = -1, caller = -1;
  TcpPair() {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
      throw std::runtime_error("no loopback listener");
    caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("no loopback connection");
    door = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
  }
  ~TcpPair() {
    closeCaller();
    if (door >= 0) ::close(door);
  }
  void closeCaller() {
    if (caller >= 0) ::close(caller);
    caller = -1;
  }
  std::string readCaller(size_t want) const {
    std::string got;
    char buf[4096];
    while (got.size() < want) {
      pollfd fd{caller, POLLIN, 0};
      if (::poll(&fd, 1, 60000) <= 0) break;
      ssize_t n = ::recv(caller, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
};

TEST(SerialLink, InheritedSocketCarriesBytesAndIsLeftOpenForTheBbs) {
  TcpPair pair;
  const int flags = ::fcntl(pair.door, F_GETFL);
  SerialLink link;
  LinkSettings s = onHandle(pair.door);
  ASSERT_TRUE(link.openLink(s));
  EXPECT_EQ(link.inputFd(), pair.door);
  ASSERT_EQ(::send(pair.caller, "hi\xff\r", 4, 0), 4);
  EXPECT_EQ(receive(link, 4), "hi\xff\r");
  // The link carries bytes as they are; telnet is a layer above it.
  link.sendString(std::string("x\xffy", 3));
  EXPECT_EQ(pair.readCaller(3), std::string("x\xffy", 3));
  EXPECT_FALSE(link.carrierLost(CarrierCheck::Ask));
  link.closeLink();
  EXPECT_GE(::fcntl(pair.door, F_GETFD), 0) << "the BBS's socket stays open";
  EXPECT_EQ(::fcntl(pair.door, F_GETFL), flags);
  ASSERT_EQ(::send(pair.door, "!", 1, 0), 1);
  EXPECT_EQ(pair.readCaller(1), "!");
}

TEST(SerialLink, InheritedSocketIsLostWhenTheCallerClosesOrResets) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    TcpPair pair;
    SerialLink link;
    LinkSettings s = onHandle(pair.door);
    ASSERT_TRUE(link.openLink(s));
    if (reset) {
      linger hard{1, 0};  // close with a reset
      ::setsockopt(pair.caller, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    pair.closeCaller();
    EXPECT_TRUE(readsUntilLost(link)) << "the reads never found the caller gone";
    EXPECT_TRUE(link.carrierLost(CarrierCheck::Ask));
    // A send to the gone caller ends at once and kills nothing (no SIGPIPE).
    EXPECT_TRUE(finishes([&] {
      for (int i = 0; i < 50; ++i) link.sendString(std::string(10000, 'z'));
    }));
    EXPECT_TRUE(link.carrierLost(CarrierCheck::Ask));
  }
}

TEST(SerialLink, FailedWriteToAnInheritedSocketIsALostCarrier) {
  TcpPair pair;
  SerialLink link;
  LinkSettings s = onHandle(pair.door);
  ASSERT_TRUE(link.openLink(s));
  ::shutdown(pair.caller, SHUT_RD);
  linger hard{1, 0};
  ::setsockopt(pair.caller, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  pair.closeCaller();
  // Without reading first: the sends alone find the caller gone, once the
  // reset has come.
  auto giveUp = std::chrono::steady_clock::now() + 60s;
  EXPECT_TRUE(finishes([&] {
    while (!link.carrierLost(CarrierCheck::Ask) && std::chrono::steady_clock::now() < giveUp)
      link.sendString(std::string(1000, 'z'));
  }));
  EXPECT_TRUE(link.carrierLost(CarrierCheck::Ask));
}

TEST(SerialLink, InheritedTerminalIsRawWhileOpenAndGivenBack) {
  Pty pty;
  termios found = test::modesOf(pty.slave());
  SerialLink link;
  LinkSettings s = onHandle(pty.slave());
  ASSERT_TRUE(link.openLink(s));
  termios open = test::modesOf(pty.slave());
  EXPECT_FALSE(open.c_lflag & ICANON);
  EXPECT_FALSE(open.c_lflag & ECHO);
  pty.type("k\r");
  EXPECT_EQ(receive(link, 2), "k\r");
  link.closeLink();
  EXPECT_TRUE(test::sameModes(test::modesOf(pty.slave()), found));
  EXPECT_GE(::fcntl(pty.slave(), F_GETFD), 0);
}

TEST(SerialLink, HandleThatIsNoOpenSocketOrTerminalOpensNothing) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  int closed = ::dup(pipeFds[0]);
  ::close(closed);
  test::TempDir dir;
  dir.write("file", "x");
  int file = ::open(dir.file("file").c_str(), O_RDWR | O_CLOEXEC);
  // Sockets with no caller on them: one that listens, datagrams (connected
  // or not), and a stream never connected.
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int datagrams[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, datagrams), 0);
  int unconnected = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(udp, 0);
  ASSERT_GE(unconnected, 0);
  for (int fd : {closed, pipeFds[0], pipeFds[1], file, 100000, listener, udp, datagrams[0], unconnected}) {
    SCOPED_TRACE("handle " + std::to_string(fd));
    SerialLink link;
    LinkSettings s = onHandle(fd);
    EXPECT_FALSE(link.openLink(s));
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.dataWaiting());
    EXPECT_FALSE(link.carrierLost(CarrierCheck::Ask));
  }
  for (int fd : {file, pipeFds[0], pipeFds[1], listener, udp, datagrams[0], datagrams[1], unconnected})
    ::close(fd);
}

TEST(SerialLink, InheritedUnixStreamSocketIsACallersLine) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  SerialLink link;
  LinkSettings s = onHandle(pair[0]);
  ASSERT_TRUE(link.openLink(s));
  ASSERT_EQ(::send(pair[1], "ok", 2, 0), 2);
  EXPECT_EQ(receive(link, 2), "ok");
  link.closeLink();
  ::close(pair[0]);
  ::close(pair[1]);
}

// ---------------------------------------------------------------------------
// Each kind of caller's line the link runs on: a device named by its path
// (one descriptor both ways), standard input and output on a terminal or on
// two pipes (two descriptors), and an inherited socket.

enum class LineKind { Device, StdioTerminal, StdioPipes, Socket };

std::string nameOf(LineKind kind) {
  switch (kind) {
    case LineKind::Device: return "Device";
    case LineKind::StdioTerminal: return "StdioTerminal";
    case LineKind::StdioPipes: return "StdioPipes";
    case LineKind::Socket: return "Socket";
  }
  return "";
}
void PrintTo(LineKind kind, std::ostream* os) { *os << nameOf(kind); }

// The caller's end of a line of one kind, with the settings that open the
// door's end. While it lives, standard input and output may be the line:
// a test reports nothing until it is gone.
class CallerLine {
 public:
  explicit CallerLine(LineKind kind) {
    switch (kind) {
      case LineKind::Device:
        pty_ = std::make_unique<Pty>();
        settings_ = onDevice(pty_->path());
        in_ = out_ = pty_->master();
        break;
      case LineKind::StdioTerminal:
        pty_ = std::make_unique<Pty>();
        swap_ = std::make_unique<StdioSwap>(pty_->slave(), pty_->slave());
        settings_ = onDevice("STDIO");
        in_ = out_ = pty_->master();
        break;
      case LineKind::StdioPipes: {
        int toDoor[2], fromDoor[2];
        if (::pipe2(toDoor, O_CLOEXEC) != 0 || ::pipe2(fromDoor, O_CLOEXEC) != 0)
          throw std::runtime_error("pipe failed");
        // One page, a known size that the caller's typing fills.
        ::fcntl(toDoor[1], F_SETPIPE_SZ, kPipeSize);
        ::fcntl(fromDoor[1], F_SETPIPE_SZ, kPipeSize);
        swap_ = std::make_unique<StdioSwap>(toDoor[0], fromDoor[1]);
        ::close(toDoor[0]);
        ::close(fromDoor[1]);
        settings_ = onDevice("STDIO");
        in_ = ownIn_ = toDoor[1];
        out_ = ownOut_ = fromDoor[0];
        break;
      }
      case LineKind::Socket:
        pair_ = std::make_unique<TcpPair>();
        settings_ = onHandle(pair_->door);
        in_ = out_ = pair_->caller;
        break;
    }
    for (int fd : {in_, out_}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  ~CallerLine() {
    swap_.reset();
    for (int fd : {ownIn_, ownOut_})
      if (fd >= 0) ::close(fd);
  }
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;

  LinkSettings& settings() { return settings_; }

  // Types bytes on the caller's side, waiting while the line takes no more,
  // until all went or stop is set; returns how many went.
  size_t type(const std::string& bytes, const std::atomic<bool>& stop) const {
    size_t done = 0;
    while (done < bytes.size() && !stop) {
      ssize_t put = ::send(in_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (put < 0 && errno == ENOTSOCK) put = ::write(in_, bytes.data() + done, bytes.size() - done);
      if (put > 0) {
        done += static_cast<size_t>(put);
      } else if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd fd{in_, POLLOUT, 0};
        ::poll(&fd, 1, 20);
      } else {
        break;
      }
    }
    return done;
  }
  void type(const std::string& bytes) const {
    std::atomic<bool> never{false};
    type(bytes, never);
  }

  // What the caller receives: until want bytes came, or until the line has
  // nothing more once done is set (everything sent is in the line by then).
  std::string read(size_t want, const std::atomic<bool>& done) const {
    std::string got;
    char buf[4096];
    while (got.size() < want) {
      bool last = done;
      ssize_t n = ::read(out_, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, static_cast<size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (last) break;
        pollfd fd{out_, POLLIN, 0};
        ::poll(&fd, 1, 20);
      } else {
        break;
      }
    }
    return got;
  }

 private:
  static constexpr int kPipeSize = 4096;
  std::unique_ptr<Pty> pty_;
  std::unique_ptr<TcpPair> pair_;
  std::unique_ptr<StdioSwap> swap_;
  LinkSettings settings_;
  int in_ = -1, out_ = -1;        // the caller types on in_, reads out_
  int ownIn_ = -1, ownOut_ = -1;  // closed with the line
};

// Waits until count bytes wait unread on the door's descriptor fd.
bool pendingOn(int fd, int count) {
  auto giveUp = std::chrono::steady_clock::now() + 60s;
  int waiting = 0;
  while (::ioctl(fd, FIONREAD, &waiting) == 0 && waiting < count &&
         std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(1ms);
  return waiting >= count;
}

class EachLine : public ::testing::TestWithParam<LineKind> {};

// A purge drops what the link holds of a partial read and what still waits
// in the line.
TEST_P(EachLine, PurgeAfterAPartialReadDropsWhatWasTypedAhead) {
  std::string first, afterPurge, fresh;
  bool inLine = false, waitingAfter = true;
  {
    CallerLine line(GetParam());
    SerialLink link;
    if (!link.openLink(line.settings())) throw std::runtime_error("the link did not open");
    line.type("old");
    first = receiveOne(link);
    line.type("er");
    inLine = pendingOn(link.inputFd(), 2);
    link.purgeInput();
    waitingAfter = link.dataWaiting();
    if (waitingAfter) afterPurge = receive(link, 5, 1000);
    line.type("new");
    fresh = receive(link, 3);
  }
  EXPECT_EQ(first, "o");
  EXPECT_TRUE(inLine) << "the typed-ahead bytes never reached the line";
  EXPECT_FALSE(waitingAfter) << "kept after the purge: " << afterPurge;
  EXPECT_EQ(fresh, "new");
}

// A long screen goes out whole while the caller types more than the line
// holds: the link takes in what the caller sends while its output waits, on
// one descriptor or two. The caller reads nothing until all its keys went.
TEST_P(EachLine, LongSendArrivesWholeWhileTheCallerTypes) {
  std::string screen(300000, '\0');
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<char>(' ' + (i * 13) % 90);
  // More than a terminal or a pipe holds, less than the line and the link
  // hold together.
  const std::string typed(40000, 'k');
  std::string arrived, taken;
  size_t wentOut = 0;
  bool stuck = false;
  {
    CallerLine line(GetParam());
    std::atomic<bool> ending{false}, sent{false};
    SerialLink link({}, [&] { return ending.load(); });
    if (!link.openLink(line.settings())) throw std::runtime_error("the link did not open");
    std::thread caller([&] {
      wentOut = line.type(typed, ending);
      arrived = line.read(screen.size(), sent);
    });
    auto send = std::async(std::launch::async, [&] { link.sendString(screen); });
    // Both sides held for good: the run's end lets the send go.
    stuck = send.wait_for(60s) != std::future_status::ready;
    if (stuck) ending = true;
    send.wait();
    sent = true;
    caller.join();
    taken = stuck ? receive(link, typed.size(), 1000) : receive(link, typed.size());
  }
  EXPECT_FALSE(stuck) << "the send and the caller's typing held each other";
  EXPECT_EQ(wentOut, typed.size());
  EXPECT_TRUE(arrived == screen) << arrived.size() << " of " << screen.size() << " bytes";
  EXPECT_TRUE(taken == typed) << taken.size() << " of " << typed.size() << " typed bytes";
}

INSTANTIATE_TEST_SUITE_P(Kinds, EachLine,
                         ::testing::Values(LineKind::Device, LineKind::StdioTerminal,
                                           LineKind::StdioPipes, LineKind::Socket),
                         [](const testing::TestParamInfo<LineKind>& p) { return nameOf(p.param); });

}  // namespace
}  // namespace qubix
