#pragma once
// Time of day, date and the one way the door sleeps.

#include <initializer_list>
#include <string>

namespace qubix {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string date() = 0;        // mm-dd-yyyy, local time
  virtual double timeOfDay() = 0;        // seconds since local midnight
  virtual double monotonic() = 0;        // seconds, never goes back
  // Sleeps until one of the descriptors is readable or the monotonic clock
  // reaches the deadline, whichever comes first. Negative descriptors are
  // skipped. Returns at once when the deadline has passed. The result has
  // bit i set when fds[i] may have input (readable or hung up); every bit
  // when it cannot tell (a signal interrupted the sleep, a descriptor past
  // the bits).
  virtual unsigned waitUntil(std::initializer_list<int> fds, double deadline) = 0;
  static constexpr unsigned kAnyReady = ~0u;
  // Gives the rest of the time slice away (the multitasker release).
  virtual void yield() = 0;
};

}  // namespace qubix
