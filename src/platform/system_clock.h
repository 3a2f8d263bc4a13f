#pragma once
// The machine's clocks: local wall time for the date and the time of day, the
// monotonic clock for deadlines, and poll() for sleeping.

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
  std::string date() override;
  double timeOfDay() override;
  double monotonic() override;
  // poll() on the descriptors until one is readable or hung up, a signal
  // interrupts, or the deadline comes. Never returns before the deadline
  // without a reason, so a wait loop cannot spin on it.
  unsigned waitUntil(std::initializer_list<int> fds, double deadline) override;
  void yield() override;

 private:
  LocalDay day_;
};

}  // namespace qubix
