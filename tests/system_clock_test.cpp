// The machine's clock: the sleeping wait and the local date and time.

#include "platform/system_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>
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

// Sets TZ for one test and puts the old one back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(LocalDay, FollowsLocalTimeAcrossMidnightAndOffsetChanges) {
  // Zones in the POSIX form, which needs no time zone files on the machine.
  struct Case {
    const char* zone;
    std::time_t around;  // a UTC instant where the local day or offset turns
  };
  const Case cases[] = {
      {"EST5EDT,M3.2.0,M11.1.0", 1772953200},   // 2026-03-08 07:00 UTC: 02:00 EST becomes 03:00 EDT
      {"EST5EDT,M3.2.0,M11.1.0", 1793512800},   // 2026-11-01 06:00 UTC: 02:00 EDT becomes 01:00 EST
      {"EST5EDT,M3.2.0,M11.1.0", 1781841600},   // 2026-06-19 04:00 UTC: local midnight
      {"<+0545>-5:45", 1781806500},  // 2026-06-18 18:15 UTC: midnight at +05:45
      {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1775314800},  // 2026-04-04 15:00 UTC: 02:00 +11 becomes 01:30 +10:30
      {"UTC0", 1781827200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    TimeZone zone(c.zone);
    LocalDay day;
    // Forward in steps that land on every second of a quarter hour, then a
    // clock set back.
    std::time_t from = c.around - 3 * 3600, to = c.around + 3 * 3600;
    auto check = [&](std::time_t t) {
      std::tm tm{};
      ::localtime_r(&t, &tm);
      double expected = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + 0.25;
      ASSERT_EQ(day.secondsSinceMidnight(t, 250000000), expected) << "at " << t;
    };
    for (std::time_t t = from; t < to; t += 37) check(t);
    for (std::time_t t = to; t > from; t -= 601) check(t);
    check(c.around - 1);
    check(c.around);
  }
}

}  // namespace
}  // namespace qubix
