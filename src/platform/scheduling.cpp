#include "platform/scheduling.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace qubix {
namespace {

// The kernel's struct sched_attr (its first version, 56 bytes); glibc has no
// wrapper for sched_getattr and sched_setattr.
struct SchedAttr {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;  // for a normal process, its slice in nanoseconds
  uint64_t deadline;
  uint64_t period;
  uint32_t utilMin;
  uint32_t utilMax;
};

constexpr uint64_t kResetOnFork = 0x01;

}  // namespace

bool askForShortTimeSlices() {
  SchedAttr attr{};
  if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return false;
  if (attr.policy != SCHED_OTHER) return false;
  attr.size = sizeof attr;
  attr.flags &= kResetOnFork;  // no utilisation clamps are touched
  attr.runtime = kShortSliceNs;
  return ::syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

}  // namespace qubix
