#pragma once
// SIGHUP, SIGTERM and SIGINT as flags for the safe points, with a self-pipe
// that wakes a sleeping wait. The handlers only set a flag and write one byte.

#include "platform/signals.h"

namespace qubix {

class SystemSignals : public Signals {
 public:
  // Installs the handlers; the previous ones come back when destroyed. Only
  // one may exist at a time (the handlers have one set of flags).
  SystemSignals();
  ~SystemSignals() override;
  SystemSignals(const SystemSignals&) = delete;
  SystemSignals& operator=(const SystemSignals&) = delete;

  // The most serious signal received and not yet reported: HangUp, then
  // Terminate, then Interrupt. Reporting clears it; the others stay.
  Signal pending() override;
  int wakeFd() const override;

  // A SIGHUP has arrived since start, reported or not: the line is gone.
  bool hungUp() const;
  // A signal is waiting to be reported.
  bool anyPending() const;
};

}  // namespace qubix
