#pragma once
// Time of day, date and the one way the door sleeps.

#include <string>
#include <vector>

namespace qubix {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string date() = 0;        // mm-dd-yyyy, local time
  virtual double timeOfDay() = 0;        // seconds since local midnight
  virtual double monotonic() = 0;        // seconds, never goes back
  // Sleeps until one of the descriptors is readable or the monotonic clock
  // reaches the deadline, whichever comes first. Negative descriptors are
  // skipped. Returns at once when the deadline has passed.
  virtual void waitUntil(const std::vector<int>& fds, double deadline) = 0;
  // Gives the rest of the time slice away (the multitasker release).
  virtual void yield() = 0;
};

}  // namespace qubix
