#pragma once
// The door's entry: start-up, the session, the opening screens and the main
// loop. Never returns: every end is a RunEnd.

#include <string>

#include "core/run.h"
#include "records/zone_set_list.h"  // readZoneSetList, read at start-up

namespace qubix {

[[noreturn]] void runDoor(Run& run, const std::string& tail);

}  // namespace qubix
