#pragma once
// The door's entry: start-up, the session, the opening screens and the main
// loop. Never returns: every end is a RunEnd.

#include <string>
#include <vector>

#include "session/run.h"

namespace qubix {

// Steps 1 to 8 of start-up: the command line, the node number, SLICE, the
// tick held. Ends the run (status 1) when neither LOC nor N is given.
void parseCommandLine(Run& run, const std::string& tail);
// The command tail: arguments joined by single blanks.
std::string commandTail(const std::vector<std::string>& args);
void readZoneSetList(Run& run);
[[noreturn]] void runDoor(Run& run, const std::string& tail);

}  // namespace qubix
