#pragma once
// What the kernel reports of a process's scheduling, for the tests of the
// door's request for short time slices.

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace qubix::test {

// The process's time slice in nanoseconds (se.slice in /proc/PID/sched), or
// -1 where the kernel does not show it.
inline long sliceOf(pid_t pid) {
  std::ifstream sched("/proc/" + std::to_string(pid) + "/sched");
  std::string line;
  while (std::getline(sched, line)) {
    if (line.rfind("se.slice", 0) != 0) continue;
    size_t colon = line.find(':');
    return colon == std::string::npos ? -1 : std::stol(line.substr(colon + 1));
  }
  return -1;
}

// Linux 6.12 and later keep a slice a normal process asks for.
inline bool kernelKeepsCustomSlices() {
  utsname name{};
  int major = 0, minor = 0;
  if (::uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return false;
  return (major > 6 || (major == 6 && minor >= 12)) && sliceOf(::getpid()) >= 0;
}

}  // namespace qubix::test
