#pragma once
// The start of a run: the command line, the node number, SLICE, the tick
// held.

#include <string>
#include <vector>

#include "core/run.h"

namespace qubix {

// The command tail: arguments joined by single blanks.
std::string commandTail(const std::vector<std::string>& args);
// Ends the run (status 1, "Must us a node num") when neither LOC nor any N is
// on the command line.
void parseCommandLine(Run& run, const std::string& tail);

}  // namespace qubix
