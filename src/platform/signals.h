#pragma once
// Signals the door acts on at its safe points.

namespace qubix {

enum class Signal { None, HangUp, Terminate, Interrupt };

class Signals {
 public:
  virtual ~Signals() = default;
  // The signal received since the last call, most serious first.
  virtual Signal pending() = 0;
  // Raised by a signal; a readable descriptor wakes a sleeping wait (-1: none).
  virtual int wakeFd() const = 0;
};

}  // namespace qubix
