#pragma once
// The daily event: once a day the absence count of every player entry rises
// by one, and players away for sixteen events are retired, their entries and
// progress records freed for reuse.

#include "core/run.h"

namespace qubix {

// Runs the event unless another node has already run it today: under the
// lock of TheDate.Dat the date is tested and rewritten before anything is
// shown, so a node that finds today's date there shows nothing. The node
// that runs it shows its header (sent at once), makes the event's pass
// (records/daily_event.h), then shows the closing message and waits for a
// key.
void dailyMaintenance(Run& run);

}  // namespace qubix
