#pragma once
// The machine's clocks: local wall time for the date and the time of day, the
// monotonic clock for deadlines, and poll() for sleeping.

#include "platform/clock.h"

namespace qubix {

class SystemClock : public Clock {
 public:
  std::string date() override;
  double timeOfDay() override;
  double monotonic() override;
  // poll() on the descriptors until one is readable or hung up, a signal
  // interrupts, or the deadline comes. Never returns before the deadline
  // without a reason, so a wait loop cannot spin on it.
  unsigned waitUntil(const std::vector<int>& fds, double deadline) override;
  void yield() override;
};

}  // namespace qubix
