#pragma once
// The machine's clocks: local wall time for the date and the time of day, the
// monotonic clock for deadlines, and epoll for sleeping.

#include <array>
#include <climits>
#include <cstddef>
#include <ctime>

#include "platform/clock.h"

namespace qubix {

// Seconds since local midnight of wall-clock instants, with the time zone
// consulted (localtime_r) at most once a quarter of an hour. Time zones are
// whole quarter hours from UTC and change their offset at a whole local hour
// or half hour, so local midnight and the offset hold from one UTC quarter
// hour to the next; the tick asks every second, and the zone's rules are
// the coldest memory it would touch.
class LocalDay {
 public:
  double secondsSinceMidnight(std::time_t seconds, long nanoseconds);

 private:
  std::time_t from_ = 1, until_ = 0;  // the quarter hour the midnight holds for
  std::time_t midnight_ = 0;
};

class SystemClock : public Clock {
 public:
  SystemClock();
  ~SystemClock() override;
  SystemClock(const SystemClock&) = delete;
  SystemClock& operator=(const SystemClock&) = delete;

  std::string date() override;
  double timeOfDay() override;
  double monotonic() override;
  // Sleeps until a descriptor is readable or hung up, a signal interrupts,
  // or the deadline comes. Never returns before the deadline without a
  // reason, so a wait loop cannot spin on it.
  //
  // The descriptors are watched through an epoll set that keeps them from
  // one wait to the next: the door waits on the same two or three all visit
  // long, and a timed-out poll() asks every one of them again on its way
  // back (in this door, most of an idle second's time in the kernel). A
  // descriptor is dropped from the set by the first wait on descriptors
  // that leaves it out (a sleep on none, like the pause after an echo,
  // changes nothing), so one that is closed and whose number is opened anew
  // must be left out of such a wait in between, as the link and the console
  // are (their inputFd is -1 once closed, and the waits still watch the
  // signal pipe). A descriptor epoll cannot watch (a regular file,
  // /dev/null) makes the wait a poll().
  unsigned waitUntil(std::initializer_list<int> fds, double deadline) override;
  void yield() override;

 private:
  static constexpr std::size_t kMostWatched = sizeof(unsigned) * CHAR_BIT;  // a bit each
  unsigned pollOn(std::initializer_list<int> fds, int timeout);
  // Brings the epoll set to the descriptors wanted; false when one of them
  // cannot be watched there.
  bool watchOnly(const int* wanted, std::size_t count);

  LocalDay day_;
  int epoll_ = -1;
  struct Watched {
    int fd = -1;
    bool inSet = false;  // false: epoll refused it
  };
  std::array<Watched, kMostWatched> watched_{};
  std::size_t watchedCount_ = 0;
};

}  // namespace qubix
