#pragma once
// Reading the chosen zone set's room file (its layout in core/room_data.h).
// The door only ever reads it.

#include <string>

#include "core/room_data.h"
#include "core/run.h"

namespace qubix {

// The level count from the header of the chosen zone set's room file.
void readLevelCount(Run& run);
// Reads records 2n and 2n + 1 into the board and phase texts.
void loadRoom(Run& run, int roomNumber);

}  // namespace qubix
