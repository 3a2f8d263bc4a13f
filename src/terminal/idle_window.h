#pragma once
// The idle limit of the key waits. The limit is judged on the time of day,
// so that a clock of the day jumping back at midnight never hangs a caller
// up; the wait sleeps until a monotonic deadline at which the limit is due.

#include <cmath>

#include "core/run.h"

namespace qubix {

class IdleWindow {
 public:
  static constexpr double kLimit = 120;  // seconds without a key
  static constexpr double kJump = 300;   // a difference this large is a clock jump

  // inclusive: the window is [120, 300] (line editor); otherwise (120, 300).
  IdleWindow(Run& run, bool inclusive)
      : clock_(run.io.clock), inclusive_(inclusive), start_(std::round(clock_.timeOfDay())) {}

  // The caller has idled too long.
  bool expired() const {
    double d = elapsed();
    return inclusive_ ? d >= kLimit && d <= kJump : d > kLimit && d < kJump;
  }

  // Monotonic time to sleep until: just past the moment the limit is due, or
  // a second from now when the clock of the day has left the window.
  double deadline() const {
    double d = elapsed();
    double now = clock_.monotonic();
    if (d <= kLimit) return now + (kLimit - d) + kMargin;
    return now + 1.0;
  }

 private:
  static constexpr double kMargin = 0.001;
  double elapsed() const { return std::fabs(clock_.timeOfDay() - start_); }
  Clock& clock_;
  bool inclusive_;
  double start_;
};

}  // namespace qubix
