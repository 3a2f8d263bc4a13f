// The machine's clock: the sleeping wait and the local date and time.

#include "platform/system_clock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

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

// The descriptors stay watched from one wait to the next; each wait still
// answers for its own list: its order, a descriptor given twice, and those
// it leaves out.
TEST(SystemClock, WaitSaysWhichOfItsDescriptorsHaveInput) {
  struct Step {
    std::vector<int> watch;  // pipes by number, -1 for no descriptor
    std::vector<int> input;  // the pipes that get a byte before the wait
    unsigned expected;
  };
  const Step steps[] = {
      {{0, 1, 2}, {1}, 0b010u},
      {{2, 1, 0}, {0}, 0b100u},       // the same set in another order
      {{0, -1, 0}, {0}, 0b101u},      // one descriptor given twice
      {{1}, {1, 2}, 0b1u},            // 0 and 2 left out; 2's byte is not asked for
      {{2, 0}, {}, 0b01u},            // 2 watched again, its byte still waiting
      {{0, 1}, {}, 0u},
  };
  SystemClock clock;
  Pipe pipes[3];
  for (const Step& step : steps) {
    for (int p : step.input) pipes[p].put();
    int fd[3];
    for (size_t k = 0; k < step.watch.size(); ++k) fd[k] = step.watch[k] < 0 ? -1 : pipes[step.watch[k]].readEnd();
    double deadline = clock.monotonic() + 0.05;
    unsigned ready = step.watch.size() == 1 ? clock.waitUntil({fd[0]}, deadline)
                     : step.watch.size() == 2 ? clock.waitUntil({fd[0], fd[1]}, deadline)
                                              : clock.waitUntil({fd[0], fd[1], fd[2]}, deadline);
    EXPECT_EQ(ready, step.expected) << "step " << (&step - steps);
    for (int p : {0, 1, 2}) {
      bool reported = false;
      for (size_t k = 0; k < step.watch.size(); ++k) reported |= step.watch[k] == p && (ready & (1u << k));
      char buf[8];
      if (reported) (void)!::read(pipes[p].readEnd(), buf, sizeof buf);
    }
  }
}

TEST(SystemClock, ADescriptorClosedAndOpenedAnewIsWatchedAnew) {
  SystemClock clock;
  auto pipe = std::make_unique<Pipe>();
  Pipe signals;
  int number = pipe->readEnd();
  clock.waitUntil({signals.readEnd(), number}, clock.monotonic() + 0.01);
  // The link closes its line: its descriptor is -1 from then on, and the
  // waits go on watching the rest.
  pipe.reset();
  clock.waitUntil({signals.readEnd(), -1}, clock.monotonic() + 0.01);
  pipe = std::make_unique<Pipe>();
  ASSERT_EQ(pipe->readEnd(), number) << "the number was not reused; the case is not shown";
  pipe->put();
  EXPECT_EQ(clock.waitUntil({pipe->readEnd()}, clock.monotonic() + 5), 1u);
}

// epoll refuses regular files and /dev/null; poll() finds them readable at
// once, and so must the wait, whatever else it watches.
TEST(SystemClock, DescriptorsEpollCannotWatchAreReadableAtOnce) {
  SystemClock clock;
  Pipe pipe;
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  double start = clock.monotonic();
  EXPECT_EQ(clock.waitUntil({pipe.readEnd(), ::fileno(file)}, start + 60), 0b10u);
  EXPECT_EQ(clock.waitUntil({null, pipe.readEnd()}, start + 60), 0b01u);
  pipe.put();
  EXPECT_EQ(clock.waitUntil({pipe.readEnd()}, start + 60), 0b1u);
  EXPECT_LT(clock.monotonic() - start, 30);
  ::close(null);
  std::fclose(file);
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
