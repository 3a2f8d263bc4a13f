// The machine's clock: the sleeping wait and the local date and time.

#include "platform/system_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <regex>
#include <thread>

namespace qubix {
namespace {

using namespace std::chrono_literals;

class Pipe {
 public:
  Pipe() {
    if (::pipe(fds_) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  int readEnd() const { return fds_[0]; }
  void put() { (void)!::write(fds_[1], "x", 1); }
  void closeWriteEnd() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2];
};

TEST(SystemClock, WaitEndsWhenADescriptorBecomesReadable) {
  SystemClock clock;
  Pipe pipe;
  std::thread writer([&] {
    std::this_thread::sleep_for(50ms);
    pipe.put();
  });
  double start = clock.monotonic();
  clock.waitUntil({-1, pipe.readEnd()}, start + 60);
  writer.join();
  EXPECT_LT(clock.monotonic() - start, 30) << "slept through the input";
}

TEST(SystemClock, WaitEndsWhenTheOtherSideHangsUp) {
  SystemClock clock;
  Pipe pipe;
  pipe.closeWriteEnd();
  double start = clock.monotonic();
  clock.waitUntil({pipe.readEnd()}, start + 60);
  EXPECT_LT(clock.monotonic() - start, 30);
}

TEST(SystemClock, WaitWithoutInputLastsUntilTheDeadline) {
  // Never early: a wait loop that woke before its deadline would find nothing
  // to do and wait again for no time at all, over and over.
  SystemClock clock;
  Pipe pipe;
  for (double wait : {0.0004, 0.003, 0.05}) {
    double deadline = clock.monotonic() + wait;
    clock.waitUntil({pipe.readEnd(), -1}, deadline);
    EXPECT_GE(clock.monotonic(), deadline) << wait;
  }
}

TEST(SystemClock, WaitForAPassedDeadlineReturnsAtOnce) {
  SystemClock clock;
  Pipe pipe;
  double start = clock.monotonic();
  clock.waitUntil({pipe.readEnd()}, start - 5);
  clock.waitUntil({}, start);
  EXPECT_LT(clock.monotonic() - start, 30);
}

TEST(SystemClock, DateAndTimeOfDayAreLocal) {
  SystemClock clock;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::string date = clock.date();
  ASSERT_TRUE(std::regex_match(date, std::regex("[01][0-9]-[0-3][0-9]-[0-9]{4}"))) << date;
  char expected[16];
  std::strftime(expected, sizeof expected, "%m-%d-%Y", &local);
  // Around midnight the day may turn between the two readings.
  if (local.tm_hour != 23 || local.tm_min != 59) {
    EXPECT_EQ(date, expected);
  }
  double since = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  double tod = clock.timeOfDay();
  EXPECT_GE(tod, 0);
  EXPECT_LT(tod, 86400);
  if (since < 86000) {
    EXPECT_NEAR(tod, since, 5.0);
  }
  double a = clock.monotonic(), b = clock.monotonic();
  EXPECT_LE(a, b);
}

}  // namespace
}  // namespace qubix
