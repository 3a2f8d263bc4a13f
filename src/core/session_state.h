#pragma once
// The state of the door session: the command line, the caller's line and
// time limit from the node configuration and drop file, the zone sets, the
// tick and the error context. Written by the visit's start-up and by the
// terminal's tick and exits. Run holds it apart (core/run.h): only the code
// that reads it includes this header.

#include <cstdint>
#include <string>
#include <vector>

#include "core/zone_set_names.h"
#include "platform/link.h"

namespace qubix {

enum class TickState { Held, Running, Off };

// Door session and modem link.
struct SessionState {
  std::string commandLine;
  int localIndicator = 0;   // position of "LOC", 0 when absent
  int node = 0;
  int sliceFlag = 0;
  int statusReady = 0;
  std::vector<ZoneSet> zoneSets;  // at most 24

  // From the session link.
  std::string bbsName;
  int port = 0;
  bool linkInUse = false;
  int limitMinutes = 0, limitSeconds = 0;
  int graphics = 0;
  LinkSettings serial;
  std::int32_t reportedSpeed = 0;

  // Time limit and exits.
  std::string errorContext;
  std::int32_t sessionEnd = 0;
  int leftMinutes = 0, leftSeconds = 0;  // hold the time limit until a tick
  TickState tick = TickState::Off;
  bool tickDue = false;
  double nextTick = 0;  // monotonic deadline of the next tick
  bool inFileOperation = false;

  // Idle waits give the time slice back every tenth turn when SLICE was given.
  int sliceCounter = 0;

  bool localSession() const { return localIndicator != 0; }
  bool localMode() const { return localIndicator == 1; }
};

}  // namespace qubix
