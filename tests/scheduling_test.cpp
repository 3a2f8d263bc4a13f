// The door's request for short time slices: it keeps the policy and the nice
// value the BBS gave the door, and leaves a process that is not a normal one
// alone. Each case runs in a child process, since a nice value once raised
// cannot be lowered again.

#include "platform/scheduling.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "support/scheduling_probe.h"

namespace qubix {
namespace {

struct Case {
  const char* name;
  int policy;
  int nice;
  bool taken;  // the request is made and granted
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

struct Seen {
  bool taken = false;
  int policy = -1;
  int nice = -100;
  long sliceBefore = -1;
  long sliceAfter = -1;
};

// Starts a child with the case's policy and nice value, has it ask for short
// slices, and reports what it saw.
Seen askInChild(const Case& c) {
  int report[2];
  if (::pipe(report) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    Seen seen;
    sched_param param{};
    if (::sched_setscheduler(0, c.policy, &param) != 0 ||
        ::setpriority(PRIO_PROCESS, 0, c.nice) != 0)
      ::_exit(2);
    seen.sliceBefore = test::sliceOf(::getpid());
    seen.taken = askForShortTimeSlices();
    seen.policy = ::sched_getscheduler(0);
    seen.nice = ::getpriority(PRIO_PROCESS, 0);
    seen.sliceAfter = test::sliceOf(::getpid());
    ssize_t put = ::write(report[1], &seen, sizeof seen);
    ::_exit(put == sizeof seen ? 0 : 3);
  }
  ::close(report[1]);
  Seen seen;
  ssize_t got = ::read(report[0], &seen, sizeof seen);
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(got, static_cast<ssize_t>(sizeof seen)) << "the child reported nothing";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  return seen;
}

class ShortSlices : public ::testing::TestWithParam<Case> {};

TEST_P(ShortSlices, KeepPolicyAndNice) {
  const Case& c = GetParam();
  Seen seen = askInChild(c);
  EXPECT_EQ(seen.taken, c.taken);
  EXPECT_EQ(seen.policy, c.policy);
  EXPECT_EQ(seen.nice, c.nice);
  if (!test::kernelKeepsCustomSlices()) GTEST_SKIP() << "this kernel keeps no custom slices";
  if (c.taken)
    EXPECT_EQ(seen.sliceAfter, static_cast<long>(kShortSliceNs));
  else
    EXPECT_EQ(seen.sliceAfter, seen.sliceBefore);
}

INSTANTIATE_TEST_SUITE_P(Policies, ShortSlices,
                         ::testing::Values(Case{"Normal", SCHED_OTHER, 0, true},
                                           Case{"NormalWithNice", SCHED_OTHER, 7, true},
                                           Case{"Batch", SCHED_BATCH, 0, false},
                                           Case{"Idle", SCHED_IDLE, 0, false}),
                         [](const testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace qubix
