#pragma once
// The daily event: once a day the absence count of every player entry rises
// by one, and players away for sixteen events are retired, their entries and
// progress records freed for reuse.

#include "core/run.h"

namespace qubix {

// Runs the event unless another node has already run it today (decided
// under the lock of TheDate.Dat), then shows the closing message and waits
// for a key. When TheDate.Dat already holds today's date on entry, nothing
// is shown.
void dailyMaintenance(Run& run);

}  // namespace qubix
