// Signals as flags for the safe points, with the pipe that wakes a wait.

#include "platform/system_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <thread>

#include "platform/system_clock.h"

namespace qubix {
namespace {

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

TEST(SystemSignals, MostSeriousFirstEachReportedOnce) {
  SystemSignals signals;
  EXPECT_EQ(signals.pending(), Signal::None);
  ::raise(SIGINT);
  ::raise(SIGTERM);
  ::raise(SIGHUP);
  EXPECT_TRUE(signals.anyPending());
  EXPECT_TRUE(readable(signals.wakeFd()));
  EXPECT_EQ(signals.pending(), Signal::HangUp);
  EXPECT_EQ(signals.pending(), Signal::Terminate);
  EXPECT_EQ(signals.pending(), Signal::Interrupt);
  EXPECT_EQ(signals.pending(), Signal::None);
  EXPECT_FALSE(signals.anyPending());
  // The pipe is drained, or every later wait would wake at once.
  EXPECT_FALSE(readable(signals.wakeFd()));
  EXPECT_TRUE(signals.hungUp()) << "the hang-up stays known to the link";
}

TEST(SystemSignals, TerminateAloneDoesNotHangUpTheLine) {
  SystemSignals signals;
  ::raise(SIGTERM);
  EXPECT_FALSE(signals.hungUp());
  EXPECT_EQ(signals.pending(), Signal::Terminate);
}

TEST(SystemSignals, ASignalWakesASleepingWait) {
  SystemSignals signals;
  SystemClock clock;
  pthread_t sleeper = ::pthread_self();
  std::thread sender([sleeper] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::pthread_kill(sleeper, SIGTERM);
  });
  double start = clock.monotonic();
  clock.waitUntil({signals.wakeFd()}, start + 60);
  sender.join();
  EXPECT_LT(clock.monotonic() - start, 30);
  EXPECT_EQ(signals.pending(), Signal::Terminate);
}

TEST(SystemSignals, HandlersAreGivenBackAndOnlyOneSetExists) {
  struct sigaction before {};
  ::sigaction(SIGTERM, nullptr, &before);
  {
    SystemSignals signals;
    EXPECT_THROW(SystemSignals second, std::logic_error);
    struct sigaction during {};
    ::sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  SystemSignals again;  // a later run of the door can install them anew
  ::raise(SIGINT);
  EXPECT_EQ(again.pending(), Signal::Interrupt);
}

}  // namespace
}  // namespace qubix
