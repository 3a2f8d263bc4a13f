#include "platform/system_clock.h"

#include <poll.h>
#include <sched.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace qubix {
namespace {

struct LocalNow {
  std::tm tm{};
  long nanoseconds = 0;
};

LocalNow localNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  LocalNow now;
  time_t seconds = ts.tv_sec;
  ::localtime_r(&seconds, &now.tm);
  now.nanoseconds = ts.tv_nsec;
  return now;
}

}  // namespace

std::string SystemClock::date() {
  LocalNow now = localNow();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", now.tm.tm_mon + 1, now.tm.tm_mday,
                now.tm.tm_year + 1900);
  return buf;
}

double LocalDay::secondsSinceMidnight(std::time_t seconds, long nanoseconds) {
  if (seconds < from_ || seconds >= until_) {
    constexpr std::time_t kQuarter = 15 * 60;
    std::tm tm{};
    ::localtime_r(&seconds, &tm);
    midnight_ = seconds - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    from_ = seconds - ((seconds % kQuarter) + kQuarter) % kQuarter;
    until_ = from_ + kQuarter;
  }
  return static_cast<double>(seconds - midnight_) + nanoseconds / 1e9;
}

double SystemClock::timeOfDay() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return day_.secondsSinceMidnight(ts.tv_sec, ts.tv_nsec);
}

double SystemClock::monotonic() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

unsigned SystemClock::waitUntil(std::initializer_list<int> fds, double deadline) {
  double left = deadline - monotonic();
  if (!(left > 0)) return 0;
  // Rounded up to whole milliseconds: poll never wakes early, so the caller
  // finds its deadline passed and does not come back for a zero wait.
  int timeout = left * 1000.0 >= INT_MAX ? -1 : static_cast<int>(std::ceil(left * 1000.0));
  if (std::isinf(deadline)) timeout = -1;
  constexpr size_t kBits = sizeof(unsigned) * CHAR_BIT;
  pollfd polled[kBits];
  size_t index[kBits];
  size_t count = 0;
  size_t i = 0;
  for (int fd : fds) {
    if (fd >= 0 && count < kBits) {
      polled[count] = pollfd{fd, POLLIN, 0};
      index[count++] = i;
    }
    ++i;
  }
  // An interrupted poll returns: the signal is acted on at the next safe point.
  int ready = ::poll(polled, count, timeout);
  if (ready < 0 || fds.size() > kBits) return kAnyReady;
  unsigned mask = 0;
  for (size_t k = 0; k < count; ++k)
    if (polled[k].revents != 0) mask |= 1u << index[k];
  return mask;
}

void SystemClock::yield() { ::sched_yield(); }

}  // namespace qubix
