#pragma once
// The caller's progress through the zone set as the game sees it: which
// rooms of a level are solved, and a solved room saved to the progress file.

#include "core/run.h"

namespace qubix {

// The room of that level is marked solved in the caller's progress; false
// for a level or room outside the zone set's shape.
bool roomSolved(const Run& run, int level, int room);
// Marks the room in play solved in the current level's progress string and
// writes the caller's progress record.
void saveSolvedRoom(Run& run);

}  // namespace qubix
