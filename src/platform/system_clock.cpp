/*
 * Reads the wall clock for the date and the time of day, and sleeps until a deadline taken from
 * the monotonic clock or until a descriptor wakes it. waitUntil reduces its list to distinct open
 * descriptors, lets watchOnly bring the epoll set in line with them, and falls back to pollOn when
 * epoll cannot serve. Both ways answer with a mask in which bit i stands for the i-th descriptor
 * of the caller's list, or with kAnyReady when they cannot tell.
 */
#include "platform/system_clock.h"

#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/hot.h"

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
  // tm_mon counts from 0 and tm_year from 1900, so month 1, day 3, year 124 gives "02-03-2024".
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", now.tm.tm_mon + 1, now.tm.tm_mday,
                now.tm.tm_year + 1900);
  return buf;
}

QUBIX_HOT double LocalDay::secondsSinceMidnight(std::time_t seconds, long nanoseconds) {
  // The initial range, from 1 until 0, holds no instant, so the first call always consults the
  // zone.
  if (seconds < from_ || seconds >= until_) {
    constexpr std::time_t kQuarter = 15 * 60;
    std::tm tm{};
    ::localtime_r(&seconds, &tm);
    midnight_ = seconds - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    // The second modulo keeps the remainder positive before 1970: -100 leaves 800, so the quarter
    // starts at -900, not at 0.
    from_ = seconds - ((seconds % kQuarter) + kQuarter) % kQuarter;
    until_ = from_ + kQuarter;
  }
  return static_cast<double>(seconds - midnight_) + nanoseconds / 1e9;
}

QUBIX_HOT double SystemClock::timeOfDay() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return day_.secondsSinceMidnight(ts.tv_sec, ts.tv_nsec);
}

QUBIX_HOT double SystemClock::monotonic() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// A failed creation leaves -1, and waitUntil then uses poll.
SystemClock::SystemClock() : epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}

SystemClock::~SystemClock() {
  if (epoll_ >= 0) ::close(epoll_);
}

// The descriptors wanted must be distinct and at most kMostWatched: only then do the kept and the
// added entries fit in watched_.
QUBIX_HOT bool SystemClock::watchOnly(const int* wanted, std::size_t count) {
  // The door's waits ask for the same descriptors in the same order, again
  // and again.
  bool same = count == watchedCount_;
  for (std::size_t k = 0; same && k < count; ++k) same = watched_[k].fd == wanted[k] && watched_[k].inSet;
  if (same) return true;
  auto isWanted = [&](int fd) { return std::find(wanted, wanted + count, fd) != wanted + count; };
  std::size_t kept = 0;
  for (std::size_t k = 0; k < watchedCount_; ++k) {
    Watched w = watched_[k];
    if (isWanted(w.fd))
      watched_[kept++] = w;
    else if (w.inSet)
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, w.fd, nullptr);  // fails if closed meanwhile: gone anyway
  }
  watchedCount_ = kept;
  bool all = true;
  for (std::size_t k = 0; k < count; ++k) {
    int fd = wanted[k];
    Watched* found = nullptr;
    for (std::size_t j = 0; j < watchedCount_; ++j)
      if (watched_[j].fd == fd) found = &watched_[j];
    if (!found) {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.fd = fd;
      bool in = ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0 ||
                (errno == EEXIST && ::epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &event) == 0);
      // A refused descriptor is recorded too, so it is not offered to epoll again while it stays
      // wanted.
      watched_[watchedCount_++] = Watched{fd, in};
      found = &watched_[watchedCount_ - 1];
    }
    all = all && found->inSet;
  }
  return all;
}

unsigned SystemClock::pollOn(std::initializer_list<int> fds, int timeout) {
  pollfd polled[kMostWatched];
  std::size_t index[kMostWatched];
  std::size_t count = 0;
  std::size_t i = 0;
  for (int fd : fds) {
    if (fd >= 0 && count < kMostWatched) {
      polled[count] = pollfd{fd, POLLIN, 0};
      // Skipped descriptors still use up a position: with {-1, 7, 9} and 9 ready, the mask is 1 <<
      // 2.
      index[count++] = i;
    }
    ++i;
  }
  int ready = ::poll(polled, count, timeout);
  // A failed or interrupted poll, or a list longer than the mask has bits, cannot be told apart by
  // descriptor.
  if (ready < 0 || fds.size() > kMostWatched) return kAnyReady;
  unsigned mask = 0;
  for (std::size_t k = 0; k < count; ++k)
    if (polled[k].revents != 0) mask |= 1u << index[k];
  return mask;
}

QUBIX_HOT unsigned SystemClock::waitUntil(std::initializer_list<int> fds, double deadline) {
  double left = deadline - monotonic();
  // Written so that a NaN also returns at once; a passed deadline returns 0 without looking at the
  // descriptors.
  if (!(left > 0)) return 0;
  // Rounded up to whole milliseconds: neither wait wakes early, so the
  // caller finds its deadline passed and does not come back for a zero wait.
  int timeout = left * 1000.0 >= INT_MAX ? -1 : static_cast<int>(std::ceil(left * 1000.0));
  if (std::isinf(deadline)) timeout = -1;
  // An interrupted wait returns: the signal is acted on at the next safe
  // point.
  int wanted[kMostWatched];
  std::size_t count = 0;
  for (int fd : fds)
    if (fd >= 0 && std::find(wanted, wanted + count, fd) == wanted + count) {
      if (count == kMostWatched) return pollOn(fds, timeout);
      wanted[count++] = fd;
    }
  // watchOnly comes last because it changes the set; an empty list must not reach epoll_wait,
  // which rejects room for zero events.
  if (count == 0 || epoll_ < 0 || fds.size() > kMostWatched || !watchOnly(wanted, count))
    return pollOn(fds, timeout);
  epoll_event events[kMostWatched];
  int ready = ::epoll_wait(epoll_, events, static_cast<int>(count), timeout);
  if (ready < 0) return kAnyReady;
  unsigned mask = 0;
  for (int e = 0; e < ready; ++e) {
    std::size_t i = 0;
    for (int fd : fds) {
      // No break: a descriptor listed twice was watched once but sets both its bits, so {5, -1, 5}
      // gives 1 | 4.
      if (fd == events[e].data.fd) mask |= 1u << i;
      ++i;
    }
  }
  return mask;
}

void SystemClock::yield() { ::sched_yield(); }

}  // namespace qubix
